// The GUI commands of "Add file from web": opening the web window and its search button.
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <iostream>
#include <memory>

#include "app/Catalogue.h"
#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/Worker.h"
#include "app/corpus/WebWindow.h"
#include "corpus/Korpus.h"
#include "corpus/intake/WebImport.h"
#include "widgets/StatusBar.h"
#include "widgets/WindowPlacement.h"

namespace quillory {

namespace {

// The status_ bar's line after a harvest without failure: a stop, skipped error pages or the error
// status_ of a single page; else a blank.
QString harvestSummary(const Catalogue& catalogue, const WebRequest& request,
                       const HarvestOutcome& outcome) {
  const CrawlOutcome& pages = outcome.pages;
  if (pages.stopped)
    return catalogue.format("StatusStopped", {pages.stored, std::max(request.count, 0)});
  if (pages.skippedErrorPages > 0)
    return catalogue.format("StatusWebSkipped", {pages.stored, pages.skippedErrorPages});
  if (outcome.singlePageError != 0)
    return catalogue.format("StatusWebErrorPage", {outcome.singlePageError});
  return " ";
}

}  // namespace

WebWindow* GUI::webWindow() const { return webWindow_; }

void GUI::WebDialog() {
  if (webWindow_) {
    webWindow_->raise();
    webWindow_->activateWindow();
    webWindow_->webUrl->setFocus();
    return;
  }
  webWindow_ = new WebWindow(root_, catalogue_);
  connect(webWindow_->search, &QPushButton::clicked, this, [this] { webFiles_hinzu(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), webWindow_);
  connect(escape, &QShortcut::activated, &session_->worker(), &Worker::requestStop);
  showCentredOver(*webWindow_, *root_);
  webWindow_->webUrl->setFocus();
}

void GUI::webFiles_hinzu() {
  session_->runsExclusively([this] {
    if (!webWindow_) return;
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    const WebRequest request = webRequest(webWindow_->webUrl->text().toStdString(),
                                          webWindow_->webAnzahl->text().toStdString());
    const std::string scope = webWindow_->webBasis().toStdString();
    status_->set(catalogue_.format("StatusWeb", {request.count}));
    auto outcome = std::make_shared<HarvestOutcome>();  // filled by the job, read by `done`
    session_->runLongOperation(
        [this, request, scope, encoding = dateikodierung_.toStdString(), outcome] {
          // Commits in every case, so the pages stored before a failure stay.
          *outcome = harvestWeb(*korpus(), request, scope, encoding);
        },
        [this, request, outcome](std::exception_ptr failure) {
          if (failure) {
            try {
              std::rethrow_exception(failure);
            } catch (const std::exception& error) {
              std::cout << "Error: " << error.what() << std::endl;
            }
            status_->set(text("Error"));
            warnError(session_->failureMessage(text("ErrWeb"), failure));
          }
          try {
            zeigDateiliste();
          } catch (const std::exception&) {
          }
          status_->set(failure ? QString(" ") : harvestSummary(catalogue_, request, *outcome));
        });
  });
}

}  // namespace quillory

// The GUI commands of "Add file from web": opening the web window and its search button.
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <iostream>

#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/WebWindow.h"
#include "corpus/Korpus.h"
#include "corpus/WebImport.h"
#include "widgets/StatusBar.h"

namespace quillory {

// Keeps to one web window: a second call brings the open one forward with its fields intact. The
// early return relies on webWindow being null again once the self-deleting window has closed.
void GUI::WebDialog() {
  if (webWindow) {
    webWindow->raise();
    webWindow->activateWindow();
    webWindow->webUrl->setFocus();
    return;
  }
  webWindow = new WebWindow(root, catalogue_);
  connect(webWindow->search, &QPushButton::clicked, this, [this] { webFiles_hinzu(); });
  webWindow->show();
  webWindow->webUrl->setFocus();
}

void GUI::webFiles_hinzu() {
  runsExclusively([this] {
    if (!webWindow) return;
    if (!korpus) {
      warnError(text("ErrNoKorp"));
      return;
    }
    // The fields are read here, before the job starts, because widgets may be used only on the GUI
    // thread. The job gets copies, so later typing or closing the window does not affect it.
    const WebRequest request = webRequest(webWindow->webUrl->text().toStdString(),
                                          webWindow->webAnzahl->text().toStdString());
    const std::string scope = webWindow->webBasis().toStdString();
    status->set(catalogue_.format("StatusWeb", {request.count}));
    runLongOperation(
        [this, request, scope, encoding = dateikodierung.toStdString()] {
          // Commits in every case, so the pages stored before a failure stay.
          harvestWeb(*korpus, request, scope, encoding);
        },
        [this](std::exception_ptr failure) {
          if (failure) {
            try {
              std::rethrow_exception(failure);
            } catch (const std::exception& error) {
              std::cout << "Error: " << error.what() << std::endl;
            }
            status->set(text("Error"));
            warnError(failureMessage(text("ErrWeb"), failure));
          }
          // The file list is refreshed after a failure too, since some pages may already be
          // stored. An exception from the refresh is dropped so that the status line is still
          // cleared.
          try {
            zeigDateiliste();
          } catch (const std::exception&) {
          }
          status->set(" ");
        });
  });
}

}  // namespace quillory

// Keeping the corpus index (doc/index-format.md) of the open corpus up to date: once the corpus
// has settled after a commit, or after it was opened, the index is brought up to date on the
// worker when it is due (Korpus::indexIsDue): caught up where it can be, else built anew.
#include <QLabel>
#include <memory>

#include "app/CorpusSession.h"
#include "app/ErrorTexts.h"
#include "app/Gui.h"
#include "app/Worker.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {

void GUI::bringIndexUpToDate() {
  if (exitsWhenIdle_ || !korpus()) return;
  try {
    if (!korpus()->indexIsDue()) return;
  } catch (const std::exception&) {
    return;  // the next analysis reads the corpus and says what fails
  }
  // The message of the command before (a count of texts stored) comes back after a build,
  // unless it told of an earlier build that did not end well.
  QString before = status_->status1->text();
  if (before == indexMessage_) before.clear();
  indexMessage_.clear();
  status_->set(text("StatusIndexBuilding"));
  session_->runAnalysis(
      [](Korpus& korpus, TokenIndexCache&, Progress& progress) { korpus.updateIndex(&progress); },
      [this, before](std::exception_ptr failure) {
        if (!failure) {
          status_->set(before);
          return;
        }
        if (isStop(failure)) {
          indexMessage_ = text("StatusIndexStopped");
        } else {
          const QString reason = session_->failureMessage(QString(), failure).replace('\n', ' ');
          indexMessage_ = catalogue_.format("StatusIndexFailed", {reason.toStdString()});
        }
        status_->set(indexMessage_);
      });
}

void GUI::forgetIndexMessage() {
  if (!indexMessage_.isEmpty() && status_->status1->text() == indexMessage_) status_->set();
  indexMessage_.clear();
}

}  // namespace quillory

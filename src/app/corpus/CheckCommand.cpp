// The GUI command that checks the open corpus file with SQLite's integrity check.
#include <memory>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/ErrorTexts.h"
#include "app/Gui.h"
#include "app/Worker.h"
#include "corpus/Korpus.h"
#include "corpus/store/IntegrityCheck.h"
#include "widgets/StatusBar.h"

namespace quillory {

void GUI::checkCorpus() {
  session_->runsExclusively([this] {
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    // Filled by the job, read by `done` after the job has ended.
    auto report = std::make_shared<IntegrityReport>();
    session_->runLongOperation(
        [this, report] {
          korpus()->db_save();  // the check reads the file as last committed
          *report = checkIntegrity(*korpus()->dbFile, &session_->worker());
        },
        [this, report](std::exception_ptr failure) {
          if (isStop(failure)) {
            status_->set(text("ErrStopped"));
            return;
          }
          statusAktualisieren();
          if (failure) {
            warnError(session_->failureMessage(QString(), failure));
            return;
          }
          if (report->sound) {
            dialogs_.information(text("CheckCorpus"),
                                 catalogue_.format("CheckCorpusSound", {korpus()->getDbName()}));
            return;
          }
          QString findings = catalogue_.format("CheckCorpusDamaged", {*korpus()->dbFile}) + "\n";
          for (const std::string& problem : report->problems)
            findings += "\n" + QString::fromStdString(problem);
          dialogs_.warning(text("CheckCorpus"), findings);
        });
  });
}

}  // namespace quillory

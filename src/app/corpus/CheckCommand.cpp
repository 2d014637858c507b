// The GUI command that checks the open corpus file with SQLite's integrity check, and its index
// against the token rows.
#include <memory>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/ErrorTexts.h"
#include "app/Gui.h"
#include "app/Worker.h"
#include "corpus/Korpus.h"
#include "corpus/index/IndexCheck.h"
#include "corpus/store/IntegrityCheck.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// What the check found, filled by the job and read by `done` after the job has ended.
struct CheckOutcome {
  IntegrityReport corpus;
  IndexCheckReport index;             // of a sound corpus whose index the program keeps
  std::exception_ptr rebuildFailure;  // of a damaged index built anew; null when it was
};

QString withProblems(QString findings, const std::vector<std::string>& problems) {
  findings += "\n";
  for (const std::string& problem : problems) findings += "\n" + QString::fromStdString(problem);
  return findings;
}

}  // namespace

void GUI::checkCorpus() {
  session_->runsExclusively([this] {
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    auto outcome = std::make_shared<CheckOutcome>();
    session_->runLongOperation(
        [this, outcome] {
          Korpus& checked = *korpus();
          checked.db_save();  // the check reads the file as last committed
          outcome->corpus = checkIntegrity(*checked.dbFile, &session_->worker());
          if (!outcome->corpus.sound || !checked.hasIndex()) return;
          outcome->index = checked.checkIndex(&session_->worker());
          if (outcome->index.verdict != IndexCheckReport::Verdict::kDamaged) return;
          try {
            checked.buildIndex(&session_->worker());
          } catch (...) {
            outcome->rebuildFailure = std::current_exception();
          }
        },
        [this, outcome](std::exception_ptr failure) {
          if (isStop(failure)) {
            status_->set(text("ErrStopped"));
            return;
          }
          statusAktualisieren();
          if (failure) {
            warnError(session_->failureMessage(QString(), failure));
            return;
          }
          if (!outcome->corpus.sound) {
            dialogs_.warning(
                text("CheckCorpus"),
                withProblems(catalogue_.format("CheckCorpusDamaged", {*korpus()->dbFile}),
                             outcome->corpus.problems));
            return;
          }
          if (outcome->index.verdict == IndexCheckReport::Verdict::kDamaged) {
            if (!outcome->rebuildFailure) forgetIndexMessage();
            const QString findings =
                outcome->rebuildFailure
                    ? session_->failureMessage(
                          catalogue_.format("CheckIndexNotRebuilt", {korpus()->getDbName()}),
                          outcome->rebuildFailure)
                    : catalogue_.format("CheckIndexDamaged", {korpus()->getDbName()});
            dialogs_.warning(text("CheckCorpus"), withProblems(findings, outcome->index.problems));
            return;
          }
          // The commit above, or a corpus without an index yet: the index is built now.
          session_->announceCommit();
          dialogs_.information(text("CheckCorpus"),
                               catalogue_.format("CheckCorpusSound", {korpus()->getDbName()}));
        });
  });
}

}  // namespace quillory

// The GUI command that merges another corpus file (of this program or of version 2.x) into the
// open corpus.
#include <QFileInfo>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/Worker.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {

void GUI::korpus_import() {
  session_->runsExclusively([this] {
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    const QString path =
        dialogs_.openFileName(text("KorpusHinzu"), folderSetting("KorpDir"), QString());
    if (path.isEmpty()) return;
    settings_.set("KorpDir", QFileInfo(path).absolutePath().toStdString());
    session_->runLongOperation(
        [this, path] { korpus()->db_import(path.toStdString()); },
        [this](std::exception_ptr failure) {
          const bool stopped = session_->worker().stopRequested() && !failure;
          if (failure)
            warnError(session_->failureMessage(text("ErrKorpImp"), failure));
          else
            status_->set(text("StatusKorpImp"));
          // The texts merged before a failure or a stop were committed: the list
          // must show them.
          try {
            zeigDateiliste();
          } catch (const std::exception&) {
          }
          if (stopped)
            status_->set(catalogue_.format(
                "StatusStopped", {session_->worker().steps(), session_->worker().maximum()}));
        });
  });
}

}  // namespace quillory

// The GUI command that merges another corpus file (of this program or of version 2.x) into the
// open corpus.
#include <QFileInfo>

#include "app/Dialogs.h"
#include "app/Gui.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {

void GUI::korpus_import() {
  runsExclusively([this] {
    if (!korpus) {
      warnError(text("ErrNoKorp"));
      return;
    }
    const QString path =
        dialogs_.openFileName(text("KorpusHinzu"), folderSetting("KorpDir"), QString());
    if (path.isEmpty()) return;
    try {
      settings_.set("KorpDir", QFileInfo(path).absolutePath().toStdString());
      {
        LongOperation operation(*this);
        korpus->db_import(path.toStdString());
      }
      status->set(text("StatusKorpImp"));
      zeigDateiliste();
    } catch (const std::exception&) {
      warnError(text("ErrKorpImp"));
      // The texts merged before the failure were committed: the list must show them.
      try {
        zeigDateiliste();
      } catch (const std::exception&) {
      }
    }
  });
}

}  // namespace quillory

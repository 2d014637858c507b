// The frequency export of the GUI: the word forms tab's frequency list as a tab-separated file.
#include <QFile>
#include <string>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/TabServices.h"
#include "app/forms/FormsTab.h"
#include "base/AtomicFile.h"
#include "corpus/Korpus.h"
#include "corpus/export/ExportText.h"

namespace quillory {
void GUI::exportFreq2csv() {
  if (!korpus()) {
    warnError(text("ErrNoKorp"));
    return;
  }
  const QString path = dialogs_.saveFileName(QString(), folderSetting("KorpDir"), QString(), "csv");
  if (path.isEmpty()) return;
  std::string content;
  for (const FreqEntry& entry : formsTab_->list()) content += freqExportLine(entry) + kLineEnd;
  try {
    writeFileAtomically(QFile::encodeName(path).toStdString(), content);
  } catch (const std::exception&) {
    warnError(text("ErrFileOpen") + "\n\n" + path);
    return;
  }
  dialogs_.information("Export", text("StatusExpFreq"));
}

}  // namespace quillory

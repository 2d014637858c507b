// The concordance exports of the GUI: the concordance tab's lines as a tab-separated file with
// the source paths, or as a text file with a short header.
#include <QFile>

#include "app/ConcordanceTab.h"
#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "base/AtomicFile.h"
#include "corpus/Korpus.h"
#include "corpus/export/ExportText.h"

namespace quillory {
namespace {

#if defined(Q_OS_WIN)
const char* const kLineEnd = "\r\n";
#else
const char* const kLineEnd = "\n";
#endif

// Windows takes the name as wide characters, which keeps those outside the narrow code page;
// elsewhere Qt's own file name encoding is used, so both address the same file.
std::filesystem::path filesystemPath(const QString& path) {
#if defined(Q_OS_WIN)
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace

// The content is complete before the dialog opens. An empty path means the user cancelled, which
// ends the export without a message.
void GUI::saveExport(const char* suffix, const std::string& content, const char* doneKey) {
  const QString path =
      dialogs_.saveFileName(QString(), folderSetting("KorpDir"), QString(), suffix);
  if (path.isEmpty()) return;
  try {
    writeFileAtomically(filesystemPath(path), content);
  } catch (const std::exception&) {
    // Whatever the write throws leads to this one message, and the return keeps the success
    // message from following it.
    warnError(text("ErrFileOpen") + "\n\n" + path);
    return;
  }
  dialogs_.information("Export", text(doneKey));
}

// The last line is ended too; without lines the file is empty.
void GUI::exportLines(const char* suffix, const std::vector<std::string>& lines,
                      const char* doneKey) {
  std::string content;
  for (const std::string& line : lines) content.append(line).append(kLineEnd);
  saveExport(suffix, content, doneKey);
}

// The lambda holds format by reference, so it has to run before this method returns. Without a
// corpus, format is not called.
void GUI::exportConcordance(
    const char* suffix,
    const std::function<std::string(const std::string& markL, const std::string& markR)>& format) {
  session_->runsExclusively([this, suffix, &format] {
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    saveExport(suffix, format(settings_.get("konkMarkL"), settings_.get("konkMarkR")),
               "StatusExpKonk");
  });
}

void GUI::exportConc2csv() {
  exportConcordance("csv", [this](const std::string& markL, const std::string& markR) {
    std::string content;
    for (const ConcLine& line : concordanceTab_->lines())
      content += concExportLine(line, markL, markR) + kLineEnd;
    return content;
  });
}

void GUI::exportConc2txt() {
  exportConcordance("txt", [this](const std::string& markL, const std::string& markR) {
    // The header comes with "\n" and is converted to the platform's line end like the rest.
    std::string content = catalogue_.exportHeader().replace("\n", kLineEnd).toStdString();
    const std::vector<ConcLine>& lines = concordanceTab_->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Separates entries instead of ending them: three entries get two separators.
      if (i > 0) content += kLineEnd;
      content += concExportText(lines[i], markL, markR);
    }
    return content;
  });
}

}  // namespace quillory

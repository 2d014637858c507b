// The concordance exports of the GUI: the concordance tab's lines as a tab-separated file with
// the source paths, or as a text file with a short header.
#include <QFile>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/TabServices.h"
#include "app/concordance/ConcordanceTab.h"
#include "corpus/Korpus.h"
#include "corpus/export/ExportText.h"

namespace quillory {
void GUI::exportConcordance(
    const char* suffix,
    const std::function<std::string(const std::string& markL, const std::string& markR)>& format) {
  session_->runsExclusively([this, suffix, &format] {
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    services_->saveExport(suffix, format(settings_.get("konkMarkL"), settings_.get("konkMarkR")),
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
    std::string content = catalogue_.exportHeader().replace("\n", kLineEnd).toStdString();
    const std::vector<ConcLine>& lines = concordanceTab_->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) content += kLineEnd;
      content += concExportText(lines[i], markL, markR);
    }
    return content;
  });
}

}  // namespace quillory

#include "app/Catalogue.h"

namespace quillory {

QString Catalogue::aboutText() const {
  return QString::fromStdString(table_->fillNamed(
      "%(Titel)s %(Version)s\n(%(VersionDatum)s)\n\n%(Copyright)s\n%(eMail)s\n\n%(ProgURL)s  "
      "\n\n%(ProgInfo)s"));
}

QString Catalogue::exportHeader() const {
  return QString::fromStdString(
      table_->fillNamed("%(Titel)s %(Version)s\n%(Copyright)s\n(%(ExportHinweis)s)\n\n"));
}

}  // namespace quillory

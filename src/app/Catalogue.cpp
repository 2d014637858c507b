/*
 * Composes the about text and the export header from the active language table, with named
 * templates filled by the table and version and release date taken from build macros.
 */
#include "app/Catalogue.h"

namespace quillory {

QString Catalogue::aboutText() const {
  return QString::fromStdString(
      table_->fillNamed("%(Titel)s ") + QUILLORY_VERSION + "\n(" +
      table_->format("VersionDatum", {QUILLORY_RELEASE_DATE}) + ")\n\n" +
      table_->fillNamed("%(Copyright)s\n%(eMail)s\n\n%(ProgURL)s  \n\n%(ProgInfo)s"));
}

QString Catalogue::exportHeader() const {
  return QString::fromStdString(table_->fillNamed("%(Titel)s ") + QUILLORY_VERSION + "\n" +
                                table_->fillNamed("%(Copyright)s\n(%(ExportHinweis)s)\n\n"));
}

}  // namespace quillory

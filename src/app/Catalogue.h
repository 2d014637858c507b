// Catalogue: the active language table of the message catalogue, as the desktop program uses it.
// Chosen once at start-up from the language code of the settings; fixed for the whole run.
// Unknown keys and values that do not fit a text are programming errors (std::logic_error).
#pragma once

#include <QString>
#include <initializer_list>
#include <string>

#include "i18n/LangOpt.h"

namespace quillory {

class Catalogue {
 public:
  // Every code the language menu does not offer selects German.
  explicit Catalogue(const std::string& languageCode) : table_(&LangOpt::tableFor(languageCode)) {}

  QString text(const char* key) const { return QString::fromStdString(table_->text(key)); }
  // The text of a key with its positional placeholders (%s, %.4f) filled in order.
  QString format(const char* key, std::initializer_list<MessageArg> arguments) const {
    return QString::fromStdString(table_->format(key, arguments));
  }
  // The text of the about box: name, version and release date (both from the build), copyright,
  // contact, home page, description.
  QString aboutText() const;
  // The header of the concordance text export: name and version, the copyright notice, the hint
  // on fonts in brackets, and an empty line ("\n" ends each line).
  QString exportHeader() const;

 private:
  const LangOpt* table_;
};

}  // namespace quillory

// LangOpt: the message catalogue, one table of interface texts per language.
//
// Every table holds the same keys (short, case-sensitive ASCII words such as "KorpusNew" or
// "ErrNoKorp") with UTF-8 texts; leading and trailing blanks and line breaks belong to a text.
// The tables are built into the program, parsed on first use and live until the program ends, so
// the references handed out here never dangle. After start-up one table is the active catalogue
// and every window takes its texts from it; it is read-only and may be read from any thread.
//
// Failures: a key the table does not hold, a malformed placeholder, or values that do not fit a
// text are programming errors and throw std::logic_error naming the key or the text. No user
// action can cause them.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/MessageFormat.h"

namespace quillory {

// One entry of the Language menu.
struct Language {
  std::string_view code;   // the code stored in the settings: "de", "en", ..., "po" for Polish
  std::string_view label;  // the language's own name as the menu shows it: "Deutsch", "Polski"
};

class LangOpt {
 public:
  // The thirteen languages in the order of the Language menu, German first.
  static std::span<const Language> languages();

  // The table for a language code. Every code that is not one of languages() ("pl", "DE", "",
  // "xx") selects the German table, exactly as "de" does; German is the catalogue's fallback.
  static const LangOpt& tableFor(std::string_view code);

  // The code of this table ("de" for the German one, whatever code selected it).
  const std::string& code() const { return code_; }

  // The text for `key`. Throws std::logic_error naming the key when the table has no such key.
  const std::string& text(std::string_view key) const;

  bool contains(std::string_view key) const { return byKey_.find(key) != byKey_.end(); }

  // Every (key, text) pair in the order of the table's data file.
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

  // The text for `key` with its positional placeholders filled (see MessageFormat.h), e.g.
  // format("StatusTreffer", {12345}) gives " 12345 hits " in English.
  std::string format(std::string_view key, std::initializer_list<MessageArg> args) const {
    return formatMessage(text(key), args);
  }

  // `templ` with every named field %(Key)s replaced by this table's text for Key and every "%%"
  // made "%"; the inserted texts are not scanned again. Throws std::logic_error for an unknown
  // key and for positional placeholders in the template.
  std::string fillNamed(std::string_view templ) const;

  LangOpt(const LangOpt&) = delete;
  LangOpt& operator=(const LangOpt&) = delete;
  LangOpt(LangOpt&&) = default;

 private:
  LangOpt(std::string code, std::string_view json);

  std::string code_;
  std::vector<std::pair<std::string, std::string>> entries_;
  std::map<std::string, std::size_t, std::less<>> byKey_;  // key -> index into entries_
};

}  // namespace quillory

/*
 * Parses the embedded JSON tables into catalogues and looks texts up in them. The first tableFor
 * call builds one catalogue for each entry of kLanguages, and later calls only search the finished
 * vector. A catalogue keeps its pairs in one vector and finds them through a map from key to
 * index; text reads through that map, and fillNamed calls text for each named field.
 */
#include "i18n/LangOpt.h"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "i18n/EmbeddedTables.h"

namespace quillory {
namespace {

constexpr std::array<Language, 13> kLanguages{{
    {"de", "Deutsch"},
    {"en", "English"},
    {"nl", "Nederlands"},
    {"es", "Español"},
    {"pt", "Português"},
    {"fr", "Français"},
    {"it", "Italiano"},
    {"ca", "Català"},
    {"gl", "Galego"},
    {"fi", "Suomi"},
    {"po", "Polski"},
    {"cs", "Čeština"},
    {"tr", "Türkçe"},
}};

constexpr std::string_view kFallbackCode = "de";

}  // namespace

LangOpt::LangOpt(std::string code, std::string_view json) : code_(std::move(code)) {
  // ordered_json keeps the members in file order, which entries() promises; the plain json type
  // would sort them by key.
  nlohmann::ordered_json table;
  try {
    table = nlohmann::ordered_json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    throw std::logic_error("the built-in language table \"" + code_ +
                           "\" is not JSON: " + e.what());
  }
  if (!table.is_object()) {
    throw std::logic_error("the built-in language table \"" + code_ + "\" is not a JSON object");
  }
  for (const auto& [key, value] : table.items()) {
    if (!value.is_string()) {
      throw std::logic_error("the entry \"" + key + "\" of the built-in language table \"" + code_ +
                             "\" is not a text");
    }
    // The size before the append is the index the new pair is about to get (0 for the first key),
    // so this line must stay ahead of the emplace_back.
    byKey_.emplace(key, entries_.size());
    entries_.emplace_back(key, value.get<std::string>());
  }
}

std::span<const Language> LangOpt::languages() { return kLanguages; }

const LangOpt& LangOpt::tableFor(std::string_view code) {
  // A local static is initialised once, even when several threads make the first call together. If
  // the lambda throws, nothing is kept and the next call parses again.
  static const std::vector<LangOpt> tables = [] {
    std::vector<LangOpt> parsed;
    for (const Language& language : kLanguages) {
      const i18n_detail::EmbeddedTable* embedded = nullptr;
      for (const auto& candidate : i18n_detail::embeddedTables()) {
        if (candidate.code == language.code) embedded = &candidate;
      }
      if (embedded == nullptr) {
        throw std::logic_error("no built-in language table for \"" + std::string(language.code) +
                               "\"");
      }
      // Growth of the vector moves earlier catalogues; byKey_ stays right because it holds
      // indexes, not pointers.
      parsed.push_back(LangOpt(std::string(language.code), embedded->json));
    }
    return parsed;
  }();
  for (const LangOpt& table : tables) {
    if (table.code_ == code) return table;
  }
  for (const LangOpt& table : tables) {
    if (table.code_ == kFallbackCode) return table;
  }
  throw std::logic_error("no German language table to fall back on");
}

const std::string& LangOpt::text(std::string_view key) const {
  auto found = byKey_.find(key);
  if (found == byKey_.end()) {
    throw std::logic_error("the language table \"" + code_ + "\" has no text \"" +
                           std::string(key) + "\"");
  }
  return entries_[found->second].second;
}

std::string LangOpt::fillNamed(std::string_view templ) const {
  std::string result;
  std::size_t copied = 0;
  // copied marks the end of the template already dealt with. For "a %(K)s b" the field has offset
  // 2 and length 5: "a " is appended, then the text of K, and copied becomes 7, which leaves " b"
  // for the append after the loop.
  for (const Placeholder& placeholder : scanPlaceholders(templ)) {
    result.append(templ.substr(copied, placeholder.offset - copied));
    copied = placeholder.offset + placeholder.length;
    if (placeholder.kind == Placeholder::Kind::Percent) {
      result += '%';
    } else if (placeholder.kind == Placeholder::Kind::Named) {
      result += text(placeholder.name);
    } else {
      throw std::logic_error("a positional placeholder in the template \"" + std::string(templ) +
                             "\"");
    }
  }
  result.append(templ.substr(copied));
  return result;
}

}  // namespace quillory

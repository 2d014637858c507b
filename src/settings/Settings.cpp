/*
 * Keeps the user's settings as one JSON object, read from a file, changed in memory and written
 * back as text. Loading goes through parse, which repairs the object against the default mapping,
 * so the getters can count on each default key being there with the right type. Text that cannot
 * be used as a whole gives plain defaults instead of an error. The list of recent corpora has its
 * own methods, which bring paths to one spelling before they compare or store them.
 */
#include "settings/Settings.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/WholeNumber.h"

namespace quillory {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kRecent = "LetzteKorpora";
constexpr const char* kMemoryLimit = "memoryLimitMiB";
constexpr std::size_t kRecentKept = 5;  // older entries kept beside the newest one

// Also serves parse as the schema: a key's value here decides whether the file must hold a string
// or a list of strings. Numbers are therefore kept as strings, such as "50".
Json defaultMapping(const std::string& home) {
  Json cfg = Json::object();
  cfg["Benutzersprache"] = "en";
  cfg["KorpDir"] = home;
  cfg["FileDir"] = home;
  cfg[kRecent] = Json::array();
  cfg["freqMin"] = "0";
  cfg["freqMax"] = "0";
  cfg["konkContextL"] = "50";
  cfg["konkContextR"] = "50";
  cfg["concordanceDirection"] = "auto";
  cfg["konkMarkL"] = "";
  cfg["konkMarkR"] = "";
  cfg["zitContextL"] = "500";
  cfg["zitContextR"] = "500";
  cfg["FileKodierung"] = "utf_8";
  cfg["fenster"] = "1000x800+100+100";
  return cfg;
}

// Deeper nesting than any settings file needs; the JSON library copies, compares and writes
// values by recursion, so a file nested thousands deep would overflow the stack.
constexpr int kMaxNesting = 64;

// Whether the arrays and objects of JSON text nest deeper than kMaxNesting (brackets inside
// strings do not count). The text need not be valid JSON.
bool nestsTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      // In malformed text depth can fall below zero; the parser then stops at the unmatched
      // bracket, before any deeper nesting after it.
      --depth;
    }
  }
  return false;
}

// One element that is not a string disqualifies the whole list, because recentCorpora converts it
// to strings in one go.
bool hasDefaultType(const Json& value, const Json& fallback) {
  if (fallback.is_array()) {
    if (!value.is_array()) return false;
    for (const Json& element : value)
      if (!element.is_string()) return false;
    return true;
  }
  return value.is_string();
}

}  // namespace

Settings Settings::defaults(const std::string& home) { return Settings(defaultMapping(home)); }

Settings::Loaded Settings::load(const std::filesystem::path& file, const std::string& home) {
  std::error_code error;
  // Asked separately from opening, so a file that exists but cannot be opened gives defaults with
  // existed still true.
  const bool existed = std::filesystem::exists(file, error);
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return {defaults(home), existed};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return {parse(text, home), existed};
}

Settings Settings::parse(std::string_view text, const std::string& home) {
  // Must come before the parse, which would already build the nested value.
  if (nestsTooDeep(text)) return defaults(home);
  Json cfg = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Malformed text ends here too: without exceptions the parser returns a discarded value, which
  // is no object.
  if (!cfg.is_object()) return defaults(home);
  const Json fallbacks = defaultMapping(home);
  for (const auto& [key, fallback] : fallbacks.items()) {
    // Repairs key by key, leaving valid values and keys unknown to the defaults as the file had
    // them.
    if (!cfg.contains(key) || !hasDefaultType(cfg[key], fallback)) cfg[key] = fallback;
  }
  return Settings(std::move(cfg));
}

std::string Settings::serialise() const {
  // Invalid UTF-8 in a value, such as a path, is written as a replacement character; the library's
  // default handler would throw.
  return cfg_.dump(2, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

void Settings::save(const std::filesystem::path& file) const {
  writeFileAtomically(file, serialise());
}

std::string Settings::get(const std::string& key) const {
  const auto found = cfg_.find(key);
  // The recent list is refused here as well, being an array.
  if (found == cfg_.end() || !found->is_string())
    throw std::logic_error("not a string setting: " + key);
  return found->get<std::string>();
}

void Settings::set(const std::string& key, const std::string& value) {
  if (key == kRecent) throw std::logic_error("the recent list is changed through addRecent");
  cfg_[key] = value;
}

std::optional<std::uint64_t> Settings::memoryLimit() const {
  // This key has no default, so parse never checks it: it may be absent or of another type.
  const auto found = cfg_.find(kMemoryLimit);
  if (found == cfg_.end() || !found->is_string()) return std::nullopt;
  const std::string& text = found->get_ref<const std::string&>();
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::optional<std::int64_t> mib = readWholeNumber(text);
  // The upper bound keeps the shift below from overflowing: 2^40 MiB is 2^60 bytes. "512" gives
  // 536870912.
  if (!mib || *mib < 1 || *mib > (std::int64_t{1} << 40)) return std::nullopt;
  return static_cast<std::uint64_t>(*mib) << 20;
}

std::vector<std::string> Settings::recentCorpora() const {
  return cfg_.at(kRecent).get<std::vector<std::string>>();
}

void Settings::addRecent(const std::string& filename) {
  if (filename.empty()) return;
  const std::string path = normalisePath(filename);
  // Removing first prevents a duplicate and trims the list to make room: six entries become five,
  // then six again with the new one in front.
  removeRecent(path);
  Json& list = cfg_[kRecent];
  list.insert(list.begin(), path);
}

void Settings::removeRecent(const std::string& filename) {
  const std::string path = normalisePath(filename);
  Json& list = cfg_[kRecent];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == path) {
      list.erase(it);
      // The erase invalidates the iterator, so the loop must end here.
      break;
    }
  }
  if (list.size() > kRecentKept) list.erase(list.end() - 1);
}

std::filesystem::path settingsFile(const std::string& home) {
  return std::filesystem::path(home) / ".Quillory.ini";
}

// Works on the text alone, without touching the file system or resolving symbolic links.
// "/a/./b/../c/" gives "/a/c", and "a/.." gives ".".
std::string normalisePath(const std::string& path) {
  if (path.empty()) return "";
  // POSIX keeps exactly two leading slashes as they are; one or three and more become one.
  std::string prefix;
  if (path.starts_with("/"))
    prefix = path.starts_with("//") && !path.starts_with("///") ? "//" : "/";
  std::vector<std::string> steps;
  std::istringstream parts(path);
  for (std::string step; std::getline(parts, step, '/');) {
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // A leading ".." of a relative path has nothing to cancel and stays: "../../x" is unchanged.
      if (!steps.empty() && steps.back() != "..") {
        steps.pop_back();
        continue;
      }
      if (!prefix.empty()) continue;  // "/.." is "/"
    }
    steps.push_back(step);
  }
  std::string out = prefix;
  for (std::size_t i = 0; i < steps.size(); ++i) out += (i ? "/" : "") + steps[i];
  return out.empty() ? "." : out;
}

}  // namespace quillory

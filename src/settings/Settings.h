// Settings: the user's settings mapping `cfg` and its file "~/.Quillory.ini" (a JSON object in
// spite of the name).
//
// The mapping keeps the file's own member order and every key the program does not know. Values
// that look like numbers are kept as JSON strings. Loading never fails: a missing, unreadable or
// invalid file gives the defaults, and so does a file whose arrays and objects nest more than 64
// deep (no settings file needs that); a file that parses keeps its members, gets the program's keys
// that it lacks appended from the defaults, and has each of the program's keys whose value has the
// wrong JSON type replaced by its default, so that no settings file can break the program.
//
// Saving writes the whole mapping in one fixed layout (see serialise) to a temporary file beside
// the settings file and renames it over the old one, so that a crash never leaves half a file.
// Plain C++: no Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

class Settings {
 public:
  // The fifteen keys in their order, with their defaults; both folders are `home`.
  static Settings defaults(const std::string& home);

  struct Loaded;
  // Reads the file at `file`. Never throws.
  static Loaded load(const std::filesystem::path& file, const std::string& home);
  // The settings that a file holding `text` gives, by the rules above. Never throws.
  static Settings parse(std::string_view text, const std::string& home);

  // Writes the mapping to `file` atomically. Throws quillory::Error naming the file on failure;
  // the old file then stays as it was.
  void save(const std::filesystem::path& file) const;

  // The file's text: JSON indented by two spaces, one member per line, members in the mapping's
  // order, ": " between key and value, every character outside ASCII as a \u escape (surrogate
  // pairs beyond the basic plane), "[]" for an empty array, no line break after the last brace.
  std::string serialise() const;

  // A string setting of the program. Throws std::logic_error for a key that is not one of the
  // program's string settings.
  std::string get(const std::string& key) const;
  void set(const std::string& key, const std::string& value);

  // The memory in bytes that the results of an analysis may take at most, from the key
  // "memoryLimitMiB": a whole number of MiB from 1 to 2^40, written as a JSON string like the other
  // numbers. The key is not among the defaults: a user adds it by editing the file, and the
  // program carries it along. None when the key is missing or holds anything else; the caller then
  // keeps its own default.
  std::optional<std::uint64_t> memoryLimit() const;

  // The recent-corpora list, newest first.
  std::vector<std::string> recentCorpora() const;
  // Puts a corpus path, normalised, at the front; an empty name is ignored.
  void addRecent(const std::string& filename);
  // Takes a path, normalised, out of the list; then drops the last entry if more than five stay.
  void removeRecent(const std::string& filename);

  const nlohmann::ordered_json& json() const { return cfg_; }

 private:
  explicit Settings(nlohmann::ordered_json cfg) : cfg_(std::move(cfg)) {}
  nlohmann::ordered_json cfg_;
};

struct Settings::Loaded {
  Settings settings;
  bool fileExisted = false;  // false on a first run: the caller writes the file and greets
};

// The settings file of the user whose home directory is `home`.
std::filesystem::path settingsFile(const std::string& home);

// A path normalised as the recent list stores it: redundant separators and "." steps removed,
// "dir/.." collapsed, ".." kept where nothing precedes it, "/.." at the root dropped; "" for
// an empty name, "." for a path that normalises to nothing.
std::string normalisePath(const std::string& path);

}  // namespace quillory

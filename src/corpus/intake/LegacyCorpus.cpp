#include "corpus/intake/LegacyCorpus.h"

#include <optional>

#include "base/Error.h"
#include "base/RegularFile.h"

namespace quillory {
namespace {

// The value of the text key `name` in an entry's mapping; the last one counts when a key occurs
// twice, as it would for the program that wrote the file.
std::optional<PickleValue> member(const PickleData& data, std::span<const PickleEntry> entry,
                                  std::string_view name) {
  std::optional<PickleValue> found;
  for (const auto& [key, value] : entry)
    if (key.kind == PickleKind::Text && data.string(key) == name) found = value;
  return found;
}

[[noreturn]] void brokenEntry(std::size_t i, const std::string& why) {
  throw Error("Entry " + std::to_string(i + 1) + " of the legacy corpus file " + why + ".");
}

}  // namespace

LegacyCorpus::LegacyCorpus(std::string_view bytes) : data_(readPickle(bytes)) {
  if (data_.top().kind != PickleKind::Dict)
    throw Error("The legacy corpus file does not hold a mapping of texts.");
  entries_ = data_.entries(data_.top());
}

LegacyCorpus LegacyCorpus::fromFile(const std::string& path) {
  RegularFile file(path);
  // The top value is a mapping, so the data opens with the protocol opcode (protocol 2 onwards),
  // an empty mapping, or the mark before the items of one (protocols 0 and 1). Anything else is
  // refused before the rest of what may be a very large file is read.
  std::string bytes = file.read(1);
  if (bytes.empty() || std::string_view("\x80}(").find(bytes[0]) == std::string_view::npos) {
    throw Error("The file \"" + path + "\" does not begin as a legacy corpus file does.");
  }
  bytes += file.readRest();
  return LegacyCorpus(bytes);
}

LegacyText LegacyCorpus::entry(std::size_t i) const {
  const PickleValue& value = entries_[i].second;
  if (value.kind != PickleKind::Dict) brokenEntry(i, "is not a mapping");
  if (const auto known = checked_.find(value.index); known != checked_.end()) return known->second;
  const std::span<const PickleEntry> fields = data_.entries(value);
  const std::optional<PickleValue> path = member(data_, fields, "path");
  const std::optional<PickleValue> file = member(data_, fields, "file");
  if (!path) brokenEntry(i, "has no \"path\"");
  if (!file) brokenEntry(i, "has no \"file\"");
  if (path->kind != PickleKind::Text) brokenEntry(i, "has a \"path\" that is not text");
  if (file->kind != PickleKind::Text) brokenEntry(i, "has a \"file\" that is not text");
  const LegacyText text{data_.string(*path), data_.string(*file)};
  checked_.emplace(value.index, text);
  return text;
}

}  // namespace quillory

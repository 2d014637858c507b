/*
 * Walks a folder tree once, sifting its entries by name, kind and file type, and gives back the
 * sorted paths with a count of the rest. A folder that cannot be read ends the call with an
 * exception, so no partial list comes out.
 */
#include "textimport/FolderSources.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

#include "base/Error.h"
#include "textimport/ConvertText.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void unreadable(const fs::path& folder, const std::error_code& error) {
  throw Error("The folder \"" + folder.string() + "\" could not be read: " + error.message() + ".");
}

// Web pages do have a reader but are refused here, so folderSources counts them in otherTypes.
bool isReadableType(const std::string& path) {
  const ConvertText::Reader reader = ConvertText::readerFor(path);
  return reader != ConvertText::Reader::kNone && reader != ConvertText::Reader::kWebPage;
}

}  // namespace

FolderSources folderSources(const std::string& folder, const std::string& namePattern) {
  FolderSources found;
  std::error_code error;
  fs::recursive_directory_iterator entries(folder, fs::directory_options::none, error);
  if (error) unreadable(folder, error);
  for (; entries != fs::recursive_directory_iterator(); entries.increment(error)) {
    if (error) unreadable(folder, error);
    const fs::directory_entry& entry = *entries;
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) {
      // Without this the next increment would descend into a hidden folder; for a hidden file it
      // changes nothing.
      entries.disable_recursion_pending();
      continue;
    }
    std::error_code statusError;
    if (entry.is_directory(statusError)) continue;  // a symbolic link to a folder is not entered
    if (!namePattern.empty() && fnmatch(namePattern.c_str(), name.c_str(), 0) != 0) continue;
    const std::string path = entry.path().lexically_normal().string();
    if (entry.is_regular_file(statusError) && isReadableType(path)) {
      found.files.push_back(path);
    } else {
      ++found.otherTypes;
    }
  }
  // A failed increment turns the iterator into the end iterator, so the loop simply stops; only
  // this check tells that from a finished walk.
  if (error) unreadable(folder, error);
  std::sort(found.files.begin(), found.files.end());
  return found;
}

}  // namespace quillory

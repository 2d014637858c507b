// Korpus::db_import: merging another corpus file, or a legacy corpus file, into the open corpus.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>

#include "base/Error.h"
#include "base/RegularFile.h"
#include "corpus/Korpus.h"
#include "corpus/intake/LegacyCorpus.h"
#include "corpus/store/CorpusSchema.h"
#include "corpus/store/Database.h"

namespace quillory {
namespace {

// Whether the file begins with the header of an SQLite database; a legacy corpus file never does.
bool hasDatabaseHeader(const std::string& path) {
  static constexpr char kHeader[] = "SQLite format 3";  // with its final NUL, 16 bytes
  char start[sizeof kHeader] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(start, sizeof start);
  return file.gcount() == sizeof start && std::equal(start, start + sizeof start, kHeader);
}

// A stopped merge ends after the text being stored; the texts stored before it stay.
bool stopRequested(const Korpus& korpus) { return korpus.master && korpus.master->stopRequested(); }

// Adds every text of the corpus file at path, in its row order.
void mergeDatabase(Korpus& korpus, const std::string& path) {
  // Statements are declared after the connection, so they are finalized before it closes.
  // A plain connection: none of the store's collations, functions or settings, and no way to
  // change the file. Its schema is checked (and, as on every connection, not trusted).
  const Database other(path, FileAccess::kReadOnly);
  checkCorpusSchema(other.handle(), path);
  {
    Statement count(other.handle(), "SELECT count(*) FROM texte");
    count.step();
    if (korpus.master) korpus.master->setMaximum(count.columnInt64(0));
  }
  Statement rows(other.handle(), "SELECT pfad, txt FROM texte");
  while (!stopRequested(korpus) && rows.step()) {
    std::string pfad(rows.columnText(0));
    std::string txt(rows.columnText(1));
    korpus.file_add(pfad, std::move(txt));
    if (korpus.master) korpus.master->step();
  }
}

// Adds every entry of the legacy corpus file at path, in its order.
void mergeLegacy(Korpus& korpus, const std::string& path) {
  const LegacyCorpus legacy = LegacyCorpus::fromFile(path);
  if (korpus.master) korpus.master->setMaximum(static_cast<std::int64_t>(legacy.size()));
  for (std::size_t i = 0; i < legacy.size() && !stopRequested(korpus); ++i) {
    const LegacyText entry = legacy.entry(i);
    korpus.file_add(std::string(entry.path), std::string(entry.text));
    if (korpus.master) korpus.master->step();
  }
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace

void Korpus::db_import(const std::string& filename) {
  std::error_code missing;
  if (!std::filesystem::exists(filename, missing)) return;
  connection();  // throws when no corpus is open; nothing to commit then

  std::exception_ptr failure;
  try {
    // Reading the open corpus while adding to it would read its own new rows back; refused.
    if (dbFile && sameFile(filename, *dbFile))
      throw Error("The corpus \"" + filename + "\" cannot be merged into itself.");
    // A named pipe or a device (also behind a link) would block SQLite or feed the legacy reader
    // without end.
    RegularFile{filename};
    // A file that SQLite would open is read only as a corpus: why it fails as a legacy corpus
    // file as well would say nothing.
    const bool database = hasDatabaseHeader(filename);
    try {
      if (database)
        mergeDatabase(*this, filename);
      else
        mergeLegacy(*this, filename);
    } catch (const Error& error) {
      const std::string reason =
          database ? error.what()
                   : std::string(
                         "It is not an SQLite database, and it cannot be read as a legacy corpus "
                         "file: ") +
                         error.what();
      throw Error(error.kind(), "The file \"" + filename + "\" could not be merged. " + reason);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    connection().commitIfOpen();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (master) master->reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quillory

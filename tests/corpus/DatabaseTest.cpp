// Database: how a connection opens its file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "CorpusTestSupport.h"
#include "corpus/store/Database.h"

namespace quillory {
namespace {

using test::TempDir;

// Opens a missing file once per row of a table of options and expects it to be created only with
// read-write access and creation not switched off; otherwise the constructor throws and leaves no
// file.
struct MissingFileCase {
  const char* name;
  OpenOptions options;
  bool opens;  // and creates the file
};

TEST(DatabaseTest, CreatesAMissingFileOnlyWhenAskedTo) {
  const MissingFileCase cases[] = {
      {"read-write", {}, true},
      {"read-write, not creating",
       {.access = FileAccess::kReadWrite, .createMissing = false},
       false},
      {"read-only", {.access = FileAccess::kReadOnly}, false},
      {"read-only, creating", {.access = FileAccess::kReadOnly, .createMissing = true}, false},
  };
  for (const MissingFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the file is missing again.
    const TempDir dir;
    const std::string path = dir.file("corpus.db");
    if (c.opens) {
      Database database(path, c.options);
      database.exec("CREATE TABLE t (x)");
    } else {
      try {
        const Database database(path, c.options);
        ADD_FAILURE() << "opened a missing file";
      } catch (const DatabaseError& error) {
        // The low byte of an extended SQLite result code is its primary code.
        EXPECT_EQ(error.code() & 0xff, SQLITE_CANTOPEN);
      }
    }
    EXPECT_EQ(std::filesystem::exists(path), c.opens);
  }
}

}  // namespace
}  // namespace quillory

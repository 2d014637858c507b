#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "../corpus/CorpusTestSupport.h"
#include "base/AtomicFile.h"
#include "base/Error.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  test::TempDir dir_;
  fs::path folder_ = fs::path(dir_.file(""));
};

TEST_F(AtomicFileTest, CreatesAndReplacesTheWholeFile) {
  const fs::path file = folder_ / "out.csv";
  writeFileAtomically(file, std::string("a\tb\n\0c", 6));
  EXPECT_EQ(read(file), std::string("a\tb\n\0c", 6));
  writeFileAtomically(file, "x");
  EXPECT_EQ(read(file), "x");
  writeFileAtomically(file, "");
  EXPECT_EQ(read(file), "");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AFailureLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path occupied = folder_ / "taken";
  fs::create_directories(occupied / "inside");  // a folder where the file should go
  try {
    writeFileAtomically(occupied, "new");
    FAIL() << "writing over a folder must fail";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find(occupied.string()), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(occupied / "inside"));
  EXPECT_EQ(entries(), 1u);
  EXPECT_THROW(writeFileAtomically(folder_ / "missing" / "out.txt", "new"), Error);
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace quillory

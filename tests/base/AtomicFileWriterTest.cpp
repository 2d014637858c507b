/*
 * Checks the piecewise counterpart of an atomic write: content is handed to a writer in several
 * calls and appears at the target only on commit. A writer destroyed without a commit, or whose
 * commit fails, must leave the target unchanged and no temporary file behind. The tests compare
 * the target's bytes and count the entries of a temporary folder. The target's mode and a symbolic
 * link to it must also outlast the commit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "../corpus/CorpusTestSupport.h"
#include "base/AtomicFileWriter.h"
#include "base/Error.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

class AtomicFileWriterTest : public ::testing::Test {
 protected:
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static void put(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  // Declared first because the initialiser of folder_ calls it.
  test::TempDir dir_;
  fs::path folder_ = fs::path(dir_.file(""));
};

TEST_F(AtomicFileWriterTest, CommitPutsEveryPieceInPlaceAndLeavesNoTemporaryFile) {
  const fs::path file = folder_ / "out.vrt";
  put(file, "old content");
  // 3 << 20 is 3,145,728 bytes. The small pieces before and after it show that the order is kept
  // when a piece does not fit the buffer.
  const std::string large(3 << 20, 'x');  // larger than the buffer, written past it
  {
    AtomicFileWriter writer(file);
    writer.write("a\n");
    writer.write(std::string("\0b", 2));
    writer.write(large);
    writer.write("");
    writer.write("end");
    EXPECT_EQ(read(file), "old content");  // nothing visible before the commit
    writer.commit();
  }
  EXPECT_EQ(read(file), std::string("a\n\0b", 4) + large + "end");
  EXPECT_EQ(entries(), 1u);

  // A commit without any write still creates the file, with no content.
  AtomicFileWriter empty(folder_ / "empty.vrt");
  empty.commit();
  EXPECT_TRUE(fs::exists(folder_ / "empty.vrt"));
  EXPECT_EQ(read(folder_ / "empty.vrt"), "");
}

TEST_F(AtomicFileWriterTest, WithoutACommitTheTargetStaysAsItWas) {
  const fs::path file = folder_ / "out.vrt";
  put(file, "old content");
  {
    AtomicFileWriter writer(file);
    // Two MiB, so that the abandoned writer has had more to handle than a few buffered bytes.
    writer.write(std::string(2 << 20, 'y'));
  }
  EXPECT_EQ(read(file), "old content");
  EXPECT_EQ(entries(), 1u);
  {
    // The target did not exist before, so it must not exist afterwards either; the count stays at
    // the one old file.
    AtomicFileWriter writer(folder_ / "new.vrt");
    writer.write("never committed");
  }
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileWriterTest, AFileThatCannotBeCreatedOrReplacedThrowsNamingIt) {
  const fs::path missingFolder = folder_ / "no-such-folder" / "out.vrt";
  // A missing folder is already reported by the constructor, before anything is written.
  try {
    AtomicFileWriter writer(missingFolder);
    FAIL() << "no exception";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find(missingFolder.string()), std::string::npos)
        << error.what();
  }
  // A folder in the target's place: the rename fails and nothing is left behind.
  fs::create_directory(folder_ / "taken");
  put(folder_ / "taken" / "inside", "kept");
  // Here the constructor succeeds and the error comes only from the commit.
  AtomicFileWriter writer(folder_ / "taken");
  writer.write("content");
  EXPECT_THROW(writer.commit(), Error);
  EXPECT_EQ(read(folder_ / "taken" / "inside"), "kept");
  // The writer is still alive at this point, so the failed commit itself must have removed the
  // temporary file, not the destructor.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileWriterTest, KeepsTheModeOfTheTargetAndTheSymbolicLinkToIt) {
  const fs::path real = folder_ / "real.vrt";
  put(real, "old");
  // chmod sets the mode exactly, whatever the umask is.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  const fs::path link = folder_ / "link.vrt";
  fs::create_symlink(real, link);
  AtomicFileWriter writer(link);
  writer.write("new");
  writer.commit();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(real), "new");
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  // st_mode also holds the file type; the mask 07777 leaves just the permission bits and the
  // special bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // The link and the real file, nothing else.
  EXPECT_EQ(entries(), 2u);
}

}  // namespace
}  // namespace quillory

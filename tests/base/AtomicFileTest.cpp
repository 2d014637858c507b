/*
 * Checks that writeFileAtomically either replaces a file completely or leaves the old one as it
 * was, with no temporary file beside it. Each test works in a temporary folder of its own and
 * counts the folder's entries after a write to find leftovers. Failures are provoked by a folder
 * in the target's place, a missing parent folder and a file size limit. Permissions and symbolic
 * links of an existing target must outlast the replacement.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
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

  // Must be declared before folder_: members are initialised in order of declaration, and folder_
  // is built from dir_.
  test::TempDir dir_;
  fs::path folder_ = fs::path(dir_.file(""));
};

TEST_F(AtomicFileTest, CreatesAndReplacesTheWholeFile) {
  const fs::path file = folder_ / "out.csv";
  // The explicit length of 6 takes in the zero byte and the "c" after it, where a plain literal
  // would end at the zero.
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
  // The target folder holds another one, so that it is not empty and a rename cannot replace it.
  fs::create_directories(occupied / "inside");  // a folder where the file should go
  try {
    writeFileAtomically(occupied, "new");
    FAIL() << "writing over a folder must fail";
  } catch (const Error& error) {
    // The message has to name the target that the caller passed.
    EXPECT_NE(std::string(error.what()).find(occupied.string()), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(occupied / "inside"));
  EXPECT_EQ(entries(), 1u);
  EXPECT_THROW(writeFileAtomically(folder_ / "missing" / "out.txt", "new"), Error);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, KeepsThePermissionsOfTheOldFile) {
  const fs::path file = folder_ / "private.ini";
  writeFileAtomically(file, "old");
  // Mode 0600 is narrower than a new file usually gets, so a replacement that took the default
  // mode would expose the content to others.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  writeFileAtomically(file, "new");
  EXPECT_EQ(read(file), "new");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // Mode 0740 has an execute bit, which a plainly created file lacks, so the mode must really be
  // carried over.
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read);
  writeFileAtomically(file, "newer");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_all | fs::perms::group_read);
}

TEST_F(AtomicFileTest, ANewFileGetsTheUsualPermissions) {
  // Fixes the umask, as the result depends on it: 0666 without the bits of 022 is 0644. The mask
  // belongs to the whole process and is put back right after the write.
  const mode_t previous = ::umask(022);
  writeFileAtomically(folder_ / "fresh.csv", "x");
  ::umask(previous);
  const auto usual = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                     fs::perms::others_read;
  EXPECT_EQ(fs::status(folder_ / "fresh.csv").permissions(), usual);
}

TEST_F(AtomicFileTest, WritesThroughSymbolicLinksAndKeepsThem) {
  fs::create_directories(folder_ / "dotfiles");
  const fs::path real = folder_ / "dotfiles" / "settings.ini";
  writeFileAtomically(real, "old");
  struct Case {
    fs::path link;
    fs::path pointsTo;
  };
  // The relative target counts from the link's own folder, and the chain leads over absolute.ini,
  // which the first round of the loop creates. The order of the cases therefore matters.
  const Case cases[] = {
      {folder_ / "absolute.ini", real},
      {folder_ / "relative.ini", fs::path("dotfiles") / "settings.ini"},
      {folder_ / "chain.ini", "absolute.ini"},
  };
  for (const Case& link : cases) {
    SCOPED_TRACE(link.link.string());
    fs::create_symlink(link.pointsTo, link.link);
    writeFileAtomically(link.link, "via " + link.link.filename().string());
    EXPECT_TRUE(fs::is_symlink(link.link));
    EXPECT_EQ(fs::read_symlink(link.link), link.pointsTo);
    EXPECT_EQ(read(real), "via " + link.link.filename().string());
  }
  // Counts the real file's folder too, since a temporary file could have been left there instead
  // of beside the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "dotfiles"), fs::directory_iterator()),
            1);

  // The link's target does not exist yet: the write must create it and leave the link a link.
  const fs::path dangling = folder_ / "dangling.ini";
  fs::create_symlink("dotfiles/later.ini", dangling);
  writeFileAtomically(dangling, "created");
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(read(folder_ / "dotfiles" / "later.ini"), "created");
}

TEST_F(AtomicFileTest, AWriteThatFailsHalfwayLeavesTheOldFile) {
  const fs::path file = folder_ / "big.csv";
  writeFileAtomically(file, "old");
  // A file size limit makes write() fail with EFBIG after the first bytes, as a full disk would.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without privileges.
  rlimit small = previous;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(writeFileAtomically(file, std::string(100000, 'x')), Error);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  // The limit and the signal handling apply to the whole process, so both are restored before the
  // checks and the following tests.
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(read(file), "old");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace quillory

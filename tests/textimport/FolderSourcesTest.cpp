/*
 * Builds small directory trees in the system's temporary folder and checks which paths
 * folderSources reports from them. The fixture gives each test its own tree, emptied before the
 * test and removed after it, and put fills it with files and their parent folders. One test covers
 * symbolic links, the other the error for a folder that does not exist.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/Error.h"
#include "textimport/FolderSources.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

class FolderSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quillory-folder-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string put(const std::string& name) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << "text";
    return (dir_ / name).string();
  }

  fs::path dir_;
};

TEST_F(FolderSourcesTest, LinksToFilesCountAsFilesUnderTheLinksName) {
  const std::string outside = put("outside/real.txt");
  const std::string inside = put("fold/inside.md");
  fs::create_symlink(outside, dir_ / "fold/link.txt");
  fs::create_symlink(dir_ / "fold/missing.txt", dir_ / "fold/broken.txt");
  // The linked directory holds real.txt, yet it adds nothing to files or otherTypes: the link is
  // not walked into.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "fold/elsewhere");

  const FolderSources found = folderSources((dir_ / "fold").string());
  EXPECT_EQ(found.files, std::vector<std::string>({inside, (dir_ / "fold/link.txt").string()}));
  EXPECT_EQ(found.otherTypes, 1u);  // the broken link
}

TEST_F(FolderSourcesTest, AFolderThatCannotBeReadIsAnErrorNamingIt) {
  const std::string missing = (dir_ / "nowhere").string();
  try {
    folderSources(missing);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("\"" + missing + "\""));
  }
}

}  // namespace
}  // namespace quillory

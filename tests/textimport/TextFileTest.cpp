/*
 * Checks how files are read as raw bytes and as decoded text, and how line ends are unified. Tests
 * that need files make them in a ScratchDir, and failureOf() turns the Error of a refused file
 * into its message, so that the exact wording is compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "TestFiles.h"
#include "base/Error.h"
#include "base/RegularFile.h"
#include "textimport/TextFile.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;
using testing::ScratchDir;

// Takes a callable so that the call under test runs inside the try, whichever reader it uses.
std::string failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "no failure";
}

TEST(UnifyLineEndsTest, TurnsCrLfAndLoneCrIntoLf) {
  // The rows with mixed ends show that CR LF counts as one line end but LF CR as two: "\r\r\n" and
  // "\n\r" both give two line feeds.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"no line ends", "no line ends"},
      {"a\nb\n", "a\nb\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\nb\n"},
      {"\r", "\n"},
      {"\r\r\n", "\n\n"},
      {"\n\r", "\n\n"},
      {"a\r\n\r\nb", "a\n\nb"},
      {"x\r\ny\rz\n\r\nw\r", "x\ny\nz\n\nw\n"},
      {"ä\r\n€\r😀", "ä\n€\n😀"},
  };
  for (const auto& c : cases) {
    // unifyLineEnds() works in place, so it gets a copy and the original is left for the message.
    std::string text = c.text;
    unifyLineEnds(text);
    EXPECT_EQ(text, c.expected) << ::testing::PrintToString(c.text);
  }
}

TEST(ReadFileBytesTest, ReadsEveryByte) {
  ScratchDir dir;
  std::string bytes;
  // Since 7 and 256 have no common factor, the values run through all 256 bytes, NUL and CR
  // included, before repeating.
  for (int i = 0; i < 3 * 70000; ++i) bytes += static_cast<char>(i * 7);
  EXPECT_EQ(readFileBytes(dir.write("data.bin", bytes)), bytes);
  EXPECT_EQ(readFileBytes(dir.write("empty.txt", "")), "");
}

TEST(ReadFileBytesTest, FailuresNameTheFileAndTheReason) {
  ScratchDir dir;
  const std::string missing = dir.path("missing.txt");
  EXPECT_EQ(failureOf([&] { readFileBytes(missing); }),
            "Cannot read file \"" + missing + "\": No such file or directory");
  std::filesystem::create_directory(dir.path("folder.txt"));
  EXPECT_EQ(failureOf([&] { readFileBytes(dir.path("folder.txt")); }),
            "Cannot read file \"" + dir.path("folder.txt") + "\": it is a folder, not a file");
}

TEST(ReadFileBytesTest, OnlyRegularFilesAreRead) {
  ScratchDir dir;
  const std::string pipe = dir.path("pipe.docx");
  // Opening a pipe for reading normally waits for a writer, and here there is none, so a reader
  // that did not refuse it could hang.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Reading /dev/zero would not end. The links show that the kind of the target decides, not the
  // name or the link itself.
  std::filesystem::create_symlink("/dev/zero", dir.path("zero.txt"));
  std::filesystem::create_symlink("/dev/null", dir.path("null.txt"));
  const std::pair<std::string, std::string> cases[] = {
      {pipe, "it is a named pipe (FIFO), not a regular file"},
      {dir.path("zero.txt"), "it is a device, not a regular file"},
      {dir.path("null.txt"), "it is a device, not a regular file"},
      {"/dev/zero", "it is a device, not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    EXPECT_EQ(failureOf([&] { readFileBytes(path); }),
              "Cannot read file \"" + path + "\": " + reason);
    EXPECT_EQ(failureOf([&] { readTextFile(path, "utf_8"); }),
              "Cannot read file \"" + path + "\": " + reason);
  }
  // The target is relative to the link's own folder and does not exist until the next line writes
  // it.
  std::filesystem::create_symlink("data.txt", dir.path("link.txt"));
  dir.write("data.txt", "through a link");
  EXPECT_EQ(readTextFile(dir.path("link.txt"), "utf_8"), "through a link");
}

TEST(ReadTextFileTest, AFileLargerThanACorpusCanHoldIsRefusedUnread) {
  ScratchDir dir;
  const std::string large = dir.write("large.txt", "begins as text");
  // One byte above the limit is the smallest size that must be refused.
  std::filesystem::resize_file(large, kLargestTextBytes + 1);  // sparse: takes no disk space
  EXPECT_EQ(failureOf([&] { readTextFile(large, "utf_16"); }),
            "Cannot read file \"" + large +
                "\": it is larger than the largest text a corpus can hold (1000000000 bytes)");
}

TEST(ReadFileBytesTest, UnreadableFileFailsWithTheReason) {
  ScratchDir dir;
  const std::string file = dir.write("secret.txt", "secret");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // A superuser can read the file in spite of its permissions, so the expected failure would not
  // occur.
  if (access(file.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads files without permission";
  EXPECT_EQ(failureOf([&] { readFileBytes(file); }),
            "Cannot read file \"" + file + "\": Permission denied");
}

TEST(ReadTextFileTest, DecodesStrictlyAndUnifiesLineEnds) {
  ScratchDir dir;
  // The UTF-8 byte order mark is kept as U+FEFF, whereas the UTF-16 one below only selects the
  // byte order and disappears.
  EXPECT_EQ(readTextFile(dir.write("a.txt", "\xEF\xBB\xBFone\r\ntwo\rthree"), "utf_8"),
            "\uFEFFone\ntwo\nthree");
  // The length is given because the literal contains NUL bytes, at the first of which the string
  // would otherwise end.
  EXPECT_EQ(readTextFile(dir.write("b.txt", std::string("\xFF\xFEo\0\r\0\n\0k\0", 10)), "utf_16"),
            "o\nk");
  // The literal is split because the "e" would otherwise be read as a further digit of the
  // hexadecimal escape.
  EXPECT_EQ(readTextFile(dir.write("c.txt",
                                   "Stra\xDF"
                                   "e\r"),
                         "cp1252"),
            "Straße\n");
}

TEST(ReadTextFileTest, InvalidBytesAndUnknownEncodingsFailNamingTheFile) {
  ScratchDir dir;
  const std::string file = dir.write("latin1.txt", "line\r\nK\xE4se");
  // The offset counts bytes of the file as stored: "line", CR and LF take 0 to 5 and "K" is 6, so
  // the bad byte is 7. After unifying line ends it would be 6.
  EXPECT_EQ(failureOf([&] { readTextFile(file, "utf_8"); }),
            "Cannot read file \"" + file +
                "\": byte 0xE4 at offset 7 is not valid in the encoding utf_8");
  EXPECT_EQ(failureOf([&] { readTextFile(file, "latin-1"); }),
            "Cannot read file \"" + file + "\": the encoding \"latin-1\" is unknown");
}

}  // namespace
}  // namespace quillory

/*
 * Checks that a file written in pieces appears under its name only on commit, and that an
 * abandoned write leaves the old content and no temporary file behind. Each test works in a
 * temporary folder of its own and counts the folder's entries, so a stray file shows up as a wrong
 * number. Further tests cover targets that are not plain files, which are either written in place
 * or refused with a message naming path and reason. The last one plants leftovers under the names
 * of ended and living processes and checks which of them a new write clears away.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "../corpus/CorpusTestSupport.h"
#include "base/AtomicFile.h"
#include "base/AtomicFileWriter.h"
#include "base/Error.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

// A reader still waiting at the pipe (because a faulty write replaced it instead of writing into
// it) gets an end of file through the pipe's second name, instead of waiting for ever.
void releaseReader(const std::string& fifo) {
  // With O_NONBLOCK, opening a pipe for writing fails at once if nobody reads, instead of
  // blocking. If a reader does wait, the open succeeds and the close gives it the end of file.
  const int descriptor = ::open((fifo + ".link").c_str(), O_WRONLY | O_NONBLOCK);
  if (descriptor >= 0) ::close(descriptor);
}

class AtomicFileWriterTest : public ::testing::Test {
 protected:
  // Reads to the end of file, so on a pipe it returns only when the writer has closed. A file that
  // cannot be opened gives an empty string, so an empty result alone does not prove that the file
  // exists.
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // The temporary stream is closed at the end of the statement, so the content is in the file
  // before the next line of the test runs.
  static void put(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
  }
  // Counts names in the folder itself: a link counts as one, and what lies inside a subfolder is
  // not counted.
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  // Must stay declared before folder_, whose initializer calls it.
  test::TempDir dir_;
  fs::path folder_ = fs::path(dir_.file(""));
};

TEST_F(AtomicFileWriterTest, CommitPutsEveryPieceInPlaceAndLeavesNoTemporaryFile) {
  const fs::path file = folder_ / "out.vrt";
  put(file, "old content");
  const std::string large(3 << 20, 'x');  // larger than the buffer, written past it
  {
    AtomicFileWriter writer(file);
    writer.write("a\n");
    // The explicit length keeps the NUL byte; as a plain literal the piece would end before it and
    // be empty.
    writer.write(std::string("\0b", 2));
    writer.write(large);
    writer.write("");
    writer.write("end");
    EXPECT_EQ(read(file), "old content");  // nothing visible before the commit
    writer.commit();
  }
  EXPECT_EQ(read(file), std::string("a\n\0b", 4) + large + "end");
  EXPECT_EQ(entries(), 1u);

  // A commit without a single write still has to create the file.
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
    writer.write(std::string(2 << 20, 'y'));
  }
  EXPECT_EQ(read(file), "old content");
  EXPECT_EQ(entries(), 1u);
  {
    AtomicFileWriter writer(folder_ / "new.vrt");
    writer.write("never committed");
  }
  // Still only out.vrt: a target that did not exist before is not created either.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileWriterTest, AFileThatCannotBeCreatedOrReplacedThrowsNamingIt) {
  const fs::path missingFolder = folder_ / "no-such-folder" / "out.vrt";
  try {
    // The constructor itself has to throw, before any write or commit; FAIL() is reached only if
    // it does not.
    AtomicFileWriter writer(missingFolder);
    FAIL() << "no exception";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find(missingFolder.string()), std::string::npos)
        << error.what();
  }
}

TEST_F(AtomicFileWriterTest, KeepsTheModeOfTheTargetAndTheSymbolicLinkToIt) {
  const fs::path real = folder_ / "real.vrt";
  put(real, "old");
  // chmod() sets exactly this mode, whereas the mode of a newly created file also depends on the
  // umask.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  const fs::path link = folder_ / "link.vrt";
  fs::create_symlink(real, link);
  AtomicFileWriter writer(link);
  writer.write("new");
  writer.commit();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(real), "new");
  // The keyword struct is needed because a function named stat exists as well.
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and leaves the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), 2u);
}

// A pipe or a character device is written in place; a folder, a socket, a block device or a corpus
// is refused before anything is written, and stays what it was.
TEST_F(AtomicFileWriterTest, WhatTheTargetIsDecidesHowItIsWrittenOrWhetherItIsRefused) {
  const fs::path fifo = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The second name must exist before the write: should "pipe" be replaced by a regular file, only
  // this name still leads to the pipe the reader waits at.
  fs::create_hard_link(fifo, fifo.string() + ".link");
  std::string readFromPipe;
  // Opening a pipe blocks until the other end is opened too, so reader and writer need separate
  // threads.
  std::thread reader([&] { readFromPipe = read(fifo); });
  {
    AtomicFileWriter writer(fifo);
    writer.write("through ");
    writer.write("the pipe");
    writer.commit();
  }
  // Has to come before join(), which would otherwise wait for ever if the write never reached the
  // pipe.
  releaseReader(fifo);
  reader.join();
  EXPECT_EQ(readFromPipe, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));

  const bool root = ::geteuid() == 0;  // only root makes device nodes
  const fs::path nullDevice = folder_ / "null";
  if (root) {
    ASSERT_EQ(::mknod(nullDevice.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    writeFileAtomically(nullDevice, "gone");
    EXPECT_TRUE(fs::is_character_file(nullDevice));
  }

  fs::create_directory(folder_ / "taken");
  put(folder_ / "taken" / "inside", "kept");
  const fs::path socketPath = folder_ / "socket";
  const int socketDescriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure is zeroed and its last byte is never copied to, so the path stays
  // NUL-terminated.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  // bind() creates the socket's entry in the folder.
  ASSERT_EQ(::bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const fs::path corpus = folder_ / "c.crp3";
  // The length of 16 includes the NUL byte that ends the header of an SQLite file.
  const std::string corpusBytes = std::string("SQLite format 3\0", 16) + "pages";
  put(corpus, corpusBytes);
  const fs::path linkToCorpus = folder_ / "export.tsv";
  // The link has an ordinary export name, so the refusal has to come from the file it points to.
  fs::create_symlink(corpus, linkToCorpus);
  const fs::path blockDevice = folder_ / "block";
  if (root) {
    ASSERT_EQ(::mknod(blockDevice.c_str(), S_IFBLK | 0600, ::makedev(7, 0)), 0);
  }

  struct Refused {
    fs::path target;
    std::string reason;
  };
  std::vector<Refused> refused = {{folder_ / "taken", "it is a folder"},
                                  {socketPath, "it is a socket"},
                                  {corpus, "it is a corpus"},
                                  {linkToCorpus, "it is a corpus"}};
  if (root) refused.push_back({blockDevice, "it is a block device"});
  for (const Refused& target : refused) {
    // Both ways of writing must refuse: the function for whole contents, and the writer already in
    // its constructor.
    for (const bool whole : {false, true}) {
      SCOPED_TRACE(target.target.string() + (whole ? " (whole)" : " (pieces)"));
      try {
        if (whole) {
          writeFileAtomically(target.target, "content");
        } else {
          AtomicFileWriter writer(target.target);
          FAIL() << "no exception";
        }
        FAIL() << "no exception";
      } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(target.target.string()), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(target.reason), std::string::npos) << error.what();
      }
    }
  }
  ::close(socketDescriptor);
  EXPECT_EQ(read(folder_ / "taken" / "inside"), "kept");
  EXPECT_EQ(read(corpus), corpusBytes);
  EXPECT_TRUE(fs::is_symlink(linkToCorpus));
  EXPECT_TRUE(fs::is_socket(socketPath));
  if (root) {
    EXPECT_TRUE(fs::is_block_file(blockDevice));
  }
  // Only what the test made: no temporary file anywhere.
  EXPECT_EQ(entries(), root ? 8u : 6u);
}

// A process id that no process has: that of a child that has ended and been waited for.
pid_t endedProcess() {
  const pid_t child = ::fork();
  // _exit() ends the child without running the exit handlers or flushing the buffers it inherited
  // from the test process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(AtomicFileWriterTest, AWriteRemovesTheTemporaryFilesOfEndedWritersOfTheSameFile) {
  const std::string dead = std::to_string(endedProcess());
  // The parent waits for this test program or at least outlives its start, so its id stands for a
  // running process other than this one.
  const std::string living = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> removed = {"out.vrt.tmp-" + dead + "-0",
                                            "out.vrt.tmp-" + dead + "-17"};
  const std::vector<std::string> kept = {
      "out.vrt.tmp-" + living + "-0",  // its writer may still be at work
      "out.vrt.tmp-" + own + "-5",     // this process's own
      "other.vrt.tmp-" + dead + "-0",  // beside another file
      "out.vrt.tmp-" + dead,           // not a name the writer gives
      "out.vrt.tmp-" + dead + "-x",   "out.vrt.tmp-XXXXXX"};
  for (const std::string& name : removed) put(folder_ / name, "left");
  for (const std::string& name : kept) put(folder_ / name, "left");
  // One ordinary write of out.vrt has to do the clearing; nothing else is called for it.
  writeFileAtomically(folder_ / "out.vrt", "new");
  EXPECT_EQ(read(folder_ / "out.vrt"), "new");
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(folder_ / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
}

}  // namespace
}  // namespace quillory

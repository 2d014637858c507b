#include "cli/CliSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/Error.h"
#include "textimport/Encodings.h"

namespace quillory::cli {
void silenceStoreDiagnostics() {
  static std::ostream nowhere(nullptr);
  Korpus::setDiagnostics(nowhere);
}

void expectPositional(const Arguments& args, std::size_t minimum, std::size_t maximum) {
  if (args.positional.size() < minimum) throw UsageError("missing arguments");
  if (args.positional.size() > maximum) throw UsageError("too many arguments");
}

std::string encodingOption(const Arguments& args) {
  const std::string encoding = args.value("encoding", "utf_8");
  if (!isKnownEncoding(encoding)) {
    std::string known;
    for (const std::string& name : encodingNames()) known += (known.empty() ? "" : ", ") + name;
    throw UsageError("unknown encoding \"" + encoding + "\" (known: " + known + ")");
  }
  return encoding;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

void openCorpus(Korpus& korpus, const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    throw Error("cannot open the corpus " + quoted(path) + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw Error(quoted(path) + " is a folder, not a corpus file");
  silenceStoreDiagnostics();
  korpus.db_open(path);
  if (const Error* failure = korpus.connectionFailure())
    throw Error(failure->kind(), "cannot open the corpus " + quoted(path) + ": " + failure->what());
  sqlite3_stmt* statement = nullptr;
  int tables = 0;
  if (sqlite3_prepare_v2(korpus.db,
                         "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                         "('texte','wortliste')",
                         -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    tables = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  if (tables != 2)
    throw Error(quoted(path) + " is a database but not a corpus: it lacks the tables of one");
}

namespace {

[[noreturn]] void outputFailed(int error) {
  throw Error(std::string("cannot write the output: ") +
              (error != 0 ? std::strerror(error) : "the output stream failed"));
}

}  // namespace

void writeExactly(std::string_view text) {
  errno = 0;
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!std::cout) outputFailed(errno);
}

void finishOutput() {
  errno = 0;
  std::cout.flush();
  if (!std::cout) outputFailed(errno);
}

}  // namespace quillory::cli

/*
 * Gathers the steps that the commands share: judging options, naming sources, opening a corpus and
 * writing to stdout. openForAnalysis puts the memory limit around openCorpus, which examines the
 * path, clears leftovers, silences diagnostics, connects and then looks for the tables of a
 * corpus. A wrong command line is thrown as UsageError, a failure of files or output as Error.
 */
#include "cli/CliSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "base/Error.h"
#include "base/Leftovers.h"
#include "base/WholeNumber.h"
#include "textimport/EncodingNames.h"

namespace quillory::cli {
void silenceStoreDiagnostics() {
  // A stream without a buffer drops whatever is written to it. It is static so that it still
  // exists after this function has returned.
  static std::ostream nowhere(nullptr);
  Korpus::setDiagnostics(nowhere);
}

void expectPositional(const Arguments& args, std::size_t minimum, std::size_t maximum) {
  if (args.positional.size() < minimum) throw UsageError("missing arguments");
  if (args.positional.size() > maximum) throw UsageError("too many arguments");
}

std::string encodingOption(const Arguments& args) {
  const std::string given = args.value("encoding", "utf_8");
  const std::string encoding = encodingForName(given);
  if (encoding.empty()) {
    std::string known;
    for (const EncodingAliases& entry : encodingAliases())
      known += (known.empty() ? "" : ", ") + entry.name;
    throw UsageError("unknown encoding \"" + given + "\": it is none of the encodings read (" +
                     known + "); \"--help\" lists the other names of each");
  }
  return encoding;
}

std::string encodingHelp() {
  std::string help =
      "\nENC is one of the names below, in upper or lower case: the program's own name first,\n"
      "then the labels web browsers know and the registered names and aliases of the same\n"
      "encoding. A registered name means its own encoding, also where browsers read it as\n"
      "another: iso-8859-1 and latin1 mean iso8859_1 (browsers: cp1252), iso-8859-9 and latin5\n"
      "mean iso8859_9 (browsers: cp1254); ascii and us-ascii mean cp1252, as in browsers.\n";
  for (const EncodingAliases& entry : encodingAliases()) {
    std::string line = "  " + entry.name + ":";
    for (const std::string& alias : entry.aliases) {
      // The 2 leaves room for the joining space and keeps lines to 89 characters: with 80 in the
      // line, an alias of 8 still fits and one of 9 starts a new line.
      if (line.size() + alias.size() + 2 > 90) {
        help += line + "\n";
        line = "     ";
      }
      line += " " + alias;
    }
    help += line + "\n";
  }
  return help;
}

bool isWebAddress(const std::string& source) {
  return source.starts_with("http://") || source.starts_with("https://");
}

std::string sourceName(const std::string& source) {
  if (isWebAddress(source) || source.empty()) return source;
  // Works on the text of the path alone and follows no symbolic links: in the folder /data,
  // "a/../b.txt" becomes "/data/b.txt".
  return std::filesystem::absolute(source).lexically_normal().string();
}

std::string storedName(Korpus& korpus, const std::string& given) {
  // The name as typed wins over its absolute form. When the corpus knows neither, the typed name
  // comes back, so a result is no proof that the text exists.
  if (korpus.getFileInfo(given)) return given;
  const std::string resolved = sourceName(given);
  return korpus.getFileInfo(resolved) ? resolved : given;
}

HitBounds boundsOption(const Arguments& args) {
  const bool words = args.flags.count("whole-word") > 0;
  const bool tokens = args.flags.count("token") > 0;
  if (words && tokens) throw UsageError("--whole-word and --token exclude each other");
  return tokens ? HitBounds::kWholeTokens : words ? HitBounds::kWholeWords : HitBounds::kAnywhere;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

void removeLeftoversOfNew(const std::filesystem::path& corpus) {
  // A bare file name has no parent path; its leftovers are looked for in the current folder.
  removeLeftoversOfEndedProcesses(
      corpus.has_parent_path() ? corpus.parent_path() : std::filesystem::path("."),
      corpus.filename().string() + ".new-",
      [](std::string_view rest) { return rest.empty() || rest == "-journal"; });
}

void refuseOutputThatIsAnInput(const std::filesystem::path& output,
                               const std::vector<std::filesystem::path>& inputs) {
  // Device and inode are compared instead of paths, so links and different spellings of one file
  // are recognised too. This only helps when called before the output is opened for writing.
  // Inputs that cannot be examined are passed over here.
  struct stat out {};
  if (::stat(output.c_str(), &out) != 0) return;  // a new file is no input
  for (const std::filesystem::path& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      throw UsageError("the output " + quoted(output.string()) + " is the same file as the input " +
                       quoted(input.string()));
  }
}

void openForAnalysis(Korpus& korpus, const Arguments& args) {
  // Judged before the corpus is opened but applied after it. Without the option,
  // korpus.memoryLimit keeps the value it has.
  std::optional<std::uint64_t> limit;
  if (const auto found = args.values.find("memory-limit"); found != args.values.end()) {
    const std::string& text = found->second;
    const std::optional<std::int64_t> mib = readWholeNumber(text);
    // The digit test refuses "+5" and " 5 ", which readWholeNumber accepts. The upper bound keeps
    // the shift to bytes within 64 bits: 2^40 MiB gives 2^60 bytes, and 512 gives 536870912.
    if (!mib || *mib <= 0 || *mib > (std::int64_t{1} << 40) ||
        text.find_first_not_of("0123456789") != std::string::npos)
      throw UsageError("--memory-limit is a whole number of MiB, not " + quoted(text));
    limit = static_cast<std::uint64_t>(*mib) << 20;
  }
  openCorpus(korpus, args.positional[0], FileAccess::kReadOnly);
  if (limit) korpus.memoryLimit = *limit;
}

void openCorpus(Korpus& korpus, const std::string& path, FileAccess access) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    throw Error("cannot open the corpus " + quoted(path) + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw Error(quoted(path) + " is a folder, not a corpus file");
  removeLeftoversOfNew(path);
  silenceStoreDiagnostics();
  korpus.db_open(path, access);
  // A failed connection is asked for here and thrown anew with the path added, keeping its kind
  // for callers that tell kinds apart.
  if (const Error* failure = korpus.connectionFailure())
    throw Error(failure->kind(), "cannot open the corpus " + quoted(path) + ": " + failure->what());
  sqlite3_stmt* statement = nullptr;
  // Stays 0 when the query cannot be prepared or run, so that case is refused like a database
  // without the tables. With only one of the two tables the count is 1 and refused as well.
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
  // Cleared first because a successful write need not reset errno, and an old value would then be
  // named as the cause. Success here may only mean that the text is buffered, so finishOutput must
  // follow the last write to learn of a late failure such as a full disk.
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

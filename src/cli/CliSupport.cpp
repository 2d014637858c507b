#include "cli/CliSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/Error.h"
#include "base/Utf8.h"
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

HitBounds boundsOption(const Arguments& args) {
  const bool words = args.flags.count("whole-word") > 0;
  const bool tokens = args.flags.count("token") > 0;
  if (words && tokens) throw UsageError("--whole-word and --token exclude each other");
  return tokens ? HitBounds::kWholeTokens : words ? HitBounds::kWholeWords : HitBounds::kAnywhere;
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

std::string escapedPath(std::string_view path) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(path.size());
  const auto hex = [&](std::string_view bytes) {
    for (const char byte : bytes) {
      const auto value = static_cast<unsigned char>(byte);
      escaped.append("\\x").push_back(kDigits[value >> 4]);
      escaped.push_back(kDigits[value & 0xF]);
    }
  };
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t start = pos;
    const char32_t cp = utf8::decode(path, pos);
    const std::string_view bytes = path.substr(start, pos - start);
    if (cp == U'\n') {
      escaped += "\\n";
    } else if (cp == U'\t') {
      escaped += "\\t";
    } else if (cp == U'\\') {
      escaped += "\\\\";
    } else if (cp == utf8::kInvalid || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      hex(bytes);
    } else {
      escaped.append(bytes);
    }
  }
  return escaped;
}

}  // namespace quillory::cli

// quillory-cli export-vrt: the corpus as vertical text for corpus servers, to standard output or
// into a file that is replaced only when the whole export has succeeded.
#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/AtomicFileWriter.h"
#include "base/Error.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"
#include "corpus/export/VerticalText.h"

namespace quillory::cli {
namespace {

// Passes the pieces straight to std::cout and checks the stream after each one, so a long export
// stops at the first write seen to fail instead of running to its end.
class StandardOutputSink : public VerticalTextSink {
 public:
  void write(std::string_view piece) override {
    std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!std::cout) throw Error("Standard output could not be written.");
  }
};

// Collects the export through an AtomicFileWriter. The target is replaced only by commit(), so a
// sink destroyed before that leaves the earlier file in place.
class FileSink : public VerticalTextSink {
 public:
  explicit FileSink(const std::string& path) : file_(path) {}
  void write(std::string_view piece) override { file_.write(piece); }
  void commit() { file_.commit(); }

 private:
  AtomicFileWriter file_;
};

// Picks the singular for exactly 1, so 0 takes the plural: "1 token", "0 tokens".
std::string count(std::size_t number, const char* one, const char* many) {
  return std::to_string(number) + " " + (number == 1 ? one : many);
}

// One line on standard error for each text that an engine reading the export does not get as it
// is stored.
void printNotes(const std::vector<VerticalTextNote>& notes) {
  // The tests are independent of each other, so a text with both a cut path and cut tokens gets
  // two lines.
  for (const VerticalTextNote& note : notes) {
    const std::string text =
        "quillory-cli export-vrt: text " + std::to_string(note.textId) + " " + quoted(note.path);
    if (note.withoutTokens)
      std::cerr << text << " has no tokens; corpus engines leave such a text out\n";
    if (note.pathCut)
      std::cerr << text << ": the path is cut to keep its line within " << kMaxVerticalTextLine
                << " bytes\n";
    if (note.tokensCut > 0)
      std::cerr << text << ": " << count(note.tokensCut, "token", "tokens") << " longer than "
                << kMaxVerticalTextLine << " bytes " << (note.tokensCut == 1 ? "is" : "are")
                << " cut after the last whole character within that length\n";
  }
}

int runExportVrt(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {{"out", true}});
  expectPositional(args, 1, 1);
  // Has to come before any writing: with --out naming the corpus itself, the commit would replace
  // the corpus with its own export.
  if (const auto out = args.values.find("out"); out != args.values.end())
    refuseOutputThatIsAnInput(out->second, {args.positional[0]});
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus;
  openCorpus(korpus, args.positional[0], FileAccess::kReadOnly);
  const auto out = args.values.find("out");
  std::vector<VerticalTextNote> notes;
  if (out == args.values.end()) {
    StandardOutputSink sink;
    notes = writeVerticalText(korpus.db, sink, &progress);
    // std::cout buffers, so the last pieces may fail only when they are flushed. Without this
    // second check such a loss would end with exit status 0.
    std::cout.flush();
    if (!std::cout) throw Error("Standard output could not be written.");
  } else {
    FileSink sink(out->second);
    notes = writeVerticalText(korpus.db, sink, &progress);
    // Reached only if writeVerticalText returned normally; an exception skips it, and the existing
    // file keeps its content.
    sink.commit();
  }
  korpus.db_close();
  // The notes were gathered during the export and are printed once it is complete, so a failed
  // export gives none of them. They do not change the exit status.
  printNotes(notes);
  return 0;
}

}  // namespace

// The help gives the line limit as 65534 bytes in plain text, while printNotes takes it from
// kMaxVerticalTextLine; a new limit has to be entered here by hand.
std::vector<Command> exportCommands() {
  return {
      {"export-vrt", "export-vrt CORPUS [--out FILE]",
       "Writes every text of CORPUS as vertical text (VRT), the input of corpus servers: for\n"
       "each text in the order of its id a line <text id=\"N\" path=\"...\">, its tokens one per\n"
       "line in text order, then </text>. Paths and tokens are written with the escapes of\n"
       "list (\\n, \\t, \\\\, \\xHH), then & < > and \" as &amp; &lt; &gt; &quot;: valid UTF-8,\n"
       "LF line ends, one path or token a line. A line longer than 65534 bytes is cut after\n"
       "the last whole character that fits. Standard error names each text without tokens\n"
       "(corpus engines leave such texts out) and each text with something cut. With --out\n"
       "the file is replaced only once the whole export has been written; without it the\n"
       "text goes to standard output.\n",
       runExportVrt},
  };
}

}  // namespace quillory::cli

// quillory-cli export-vrt: the corpus as vertical text for corpus servers, to standard output or
// into a file that is replaced only when the whole export has succeeded.
#include <iostream>
#include <optional>

#include "base/AtomicFileWriter.h"
#include "base/Error.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"
#include "corpus/VerticalText.h"

namespace quillory::cli {
namespace {

class StandardOutputSink : public VerticalTextSink {
 public:
  void write(std::string_view piece) override {
    std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!std::cout) throw Error("Standard output could not be written.");
  }
};

class FileSink : public VerticalTextSink {
 public:
  explicit FileSink(const std::string& path) : file_(path) {}
  void write(std::string_view piece) override { file_.write(piece); }
  void commit() { file_.commit(); }

 private:
  AtomicFileWriter file_;
};

int runExportVrt(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {{"out", true}});
  expectPositional(args, 1, 1);
  if (const auto out = args.values.find("out"); out != args.values.end())
    refuseOutputThatIsAnInput(out->second, {args.positional[0]});
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus;
  openCorpus(korpus, args.positional[0], FileAccess::kReadOnly);
  const auto out = args.values.find("out");
  if (out == args.values.end()) {
    StandardOutputSink sink;
    writeVerticalText(korpus.db, sink, &progress);
    std::cout.flush();
    if (!std::cout) throw Error("Standard output could not be written.");
  } else {
    FileSink sink(out->second);
    writeVerticalText(korpus.db, sink, &progress);
    sink.commit();
  }
  korpus.db_close();
  return 0;
}

}  // namespace

std::vector<Command> exportCommands() {
  return {
      {"export-vrt", "export-vrt CORPUS [--out FILE]",
       "Writes every text of CORPUS as vertical text (VRT), the input of corpus servers: for\n"
       "each text in the order of its id a line <text id=\"N\" path=\"...\">, its tokens one per\n"
       "line in text order, then </text>. & < > and \" are written as &amp; &lt; &gt; &quot;.\n"
       "UTF-8 with LF line ends. With --out the file is replaced only once the whole export\n"
       "has been written; without it the text goes to standard output.\n",
       runExportVrt},
  };
}

}  // namespace quillory::cli

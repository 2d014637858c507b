// quillory-cli keywords and plot: the keyword list against a reference corpus, and the dispersion
// plot of a concordance search as figures (and, asked for, as a picture).
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "base/Error.h"
#include "base/WholeNumber.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/PlotPicture.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/DispersionPlot.h"
#include "corpus/analysis/Keywords.h"

namespace quillory::cli {
namespace {

// Four decimals, rounded: 12.34567 becomes "12.3457" and 2 becomes "2.0000". snprintf gets the
// buffer's size, so a text of more than 63 characters is cut, not written past the end.
std::string fixed(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  return buffer;
}

// A whole number of at least 0 for --name, or a UsageError.
std::int64_t countOption(const Arguments& args, const std::string& name, std::int64_t fallback) {
  const auto found = args.values.find(name);
  if (found == args.values.end()) return fallback;
  const std::optional<std::int64_t> value = readWholeNumber(found->second);
  // The digit test comes on top of readWholeNumber, so that a sign is refused whatever that
  // function accepts: "+3" and "-0" are errors although their values are in range.
  if (!value || *value < 0 || found->second.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("--" + name + " takes a whole number, not \"" + found->second + "\"");
  return *value;
}

// Reads --p as a number above 0 and up to 1 inclusive. The default of 0.05 goes through the same
// parsing as a typed value.
double significanceOption(const Arguments& args) {
  const std::string text = args.value("p", "0.05");
  double p = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), p);
  // The number must use up the whole text: "0,05" stops at the comma and is refused. The range is
  // a negated condition because "nan" parses without error and fails both comparisons; a test for
  // p <= 0 || p > 1 would let it through.
  if (error != std::errc() || end != text.data() + text.size() || !(p > 0 && p <= 1))
    throw UsageError("--p takes a significance level above 0 and at most 1, not \"" + text + "\"");
  return p;
}

// Settles the options first, so that a wrong one raises a UsageError before the corpus is opened.
// CORPUS is then opened here, while REFERENCE goes to the analysis as a path.
int runKeywords(const std::vector<std::string>& raw) {
  // An option marked true takes a value and is found in args.values; one marked false is a bare
  // flag in args.flags.
  const Arguments args = parseArguments(raw, {{"fold", false},
                                              {"min", true},
                                              {"p", true},
                                              {"bonferroni", false},
                                              {"negative", false},
                                              {"sort", true},
                                              {"top", true},
                                              {"memory-limit", true},
                                              {"no-index", false}});
  expectPositional(args, 2, 2);
  KeywordOptions options;
  options.formCase = args.flags.count("fold") ? FormCase::kFolded : FormCase::kExact;
  options.minFrequency = countOption(args, "min", 3);
  options.significance = significanceOption(args);
  options.bonferroni = args.flags.count("bonferroni") > 0;
  options.direction = args.flags.count("negative") ? KeywordDirection::kPositiveAndNegative
                                                   : KeywordDirection::kPositiveOnly;
  // For "ll" nothing is assigned: the order stays at the default that KeywordOptions gives it, so
  // changing that default would change what --sort ll does.
  const std::string sort = args.value("sort", "ll");
  if (sort == "logratio")
    options.order = KeywordOrder::kLogRatio;
  else if (sort != "ll")
    throw UsageError("unknown sort order \"" + sort + "\" (known: ll, logratio)");
  // countOption refuses negative numbers, so the conversion to an unsigned type cannot turn -1
  // into a huge limit. An explicit --top 0 is the same as leaving --top out.
  options.top = static_cast<std::size_t>(countOption(args, "top", 0));

  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus;
  openForAnalysis(korpus, args);
  korpus.useIndex = args.flags.count("no-index") == 0;
  KeywordAnalysis analysis;
  const std::vector<Keyword> keywords =
      analysis.run(korpus, args.positional[1], options, &progress);
  // Output starts once the whole list is there, so an analysis that throws prints not even the
  // header.
  Output out;
  out.line("form\ta\ta_pm\tb\tb_pm\tLL\tLogRatio");
  for (const Keyword& k : keywords) {
    // The form is escaped as paths are: a tab inside it would otherwise add a column, and a line
    // break would split the row. The seven fields must keep the order of the header line.
    out.line(escapedPath(k.form) + '\t' + std::to_string(k.targetFrequency) + '\t' +
             fixed(k.targetPerMillion) + '\t' + std::to_string(k.referenceFrequency) + '\t' +
             fixed(k.referencePerMillion) + '\t' + fixed(k.logLikelihood) + '\t' +
             fixed(k.logRatio));
  }
  out.flush();
  return 0;
}

// Searches, prints the figures and only then draws: a picture that cannot be made ends the command
// with an exception, but after the figures have been written.
int runPlot(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {{"whole-word", false},
                                              {"token", false},
                                              {"ignore-case", false},
                                              {"all", false},
                                              {"svg", true},
                                              {"png", true},
                                              {"memory-limit", true},
                                              {"no-index", false}});
  expectPositional(args, 2, 2);
  PlotOptions options;
  options.expression = args.positional[1];
  options.bounds = boundsOption(args);
  options.ignoreCase = args.flags.count("ignore-case") > 0;
  options.texts = args.flags.count("all") ? PlotTexts::kAll : PlotTexts::kWithHits;
  // A picture replaces the file at its path, so one that names the corpus must be refused; this is
  // done before the search, which may be long.
  for (const char* picture : {"svg", "png"}) {
    if (const auto file = args.values.find(picture); file != args.values.end())
      refuseOutputThatIsAnInput(file->second, {args.positional[0]});
  }
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus;
  openForAnalysis(korpus, args);
  korpus.useIndex = args.flags.count("no-index") == 0;
  const std::vector<PlotStrip> strips = computeDispersionPlot(korpus, options, &progress);
  {
    Output out;
    for (const PlotStrip& strip : strips) out.line(figureLine(strip));
    out.flush();
  }
  // The SVG comes first whatever the order on the command line, and stays written if the PNG then
  // fails. With neither option the list is empty and drawPlotPictures returns at once.
  std::vector<PictureFile> pictures;
  if (const auto svg = args.values.find("svg"); svg != args.values.end())
    pictures.push_back({svg->second, PictureFormat::kSvg});
  if (const auto png = args.values.find("png"); png != args.values.end())
    pictures.push_back({png->second, PictureFormat::kPng});
  drawPlotPictures(strips, options, pictures);
  return 0;
}

}  // namespace

// The defaults named in the help, 3 for --min and 0.05 for --p, are repeated from runKeywords and
// must change with them.
std::vector<Command> keywordCommands() {
  return {
      {"keywords",
       "keywords CORPUS REFERENCE [--fold] [--min N] [--p P] [--bonferroni] [--negative] "
       "[--sort ll|logratio] [--top K] [--memory-limit MIB] [--no-index]",
       "Prints the keywords of CORPUS against the corpus file REFERENCE (read only, never\n"
       "changed): a header line \"form a a_pm b b_pm LL LogRatio\" (tab-separated), then one line\n"
       "per keyword, a and b its counts in CORPUS and REFERENCE, a_pm and b_pm per million\n"
       "tokens. Candidates are the forms counted at least N times (default 3) in CORPUS, with\n"
       "--negative also in REFERENCE; listed are those whose log-likelihood reaches the critical\n"
       "value of the significance level P (default 0.05, 1 for no filter; --bonferroni divides P\n"
       "by the number of candidates): forms more frequent in CORPUS, with --negative also forms\n"
       "rarer there (negative LL). Ordered by LL or Log Ratio, descending; --top keeps the first\n"
       "K. --fold compares lower-cased forms. The counts of both corpora keep to the memory the\n"
       "program allows itself (half of the machine's memory, or --memory-limit MiB). The counts\n"
       "of each corpus come from its corpus index (see index) when it is up to date, with the\n"
       "same output (REFERENCE's index is used, never built); --no-index reads every token row\n"
       "of both instead.\n",
       runKeywords},
      {"plot",
       "plot CORPUS EXPRESSION [--whole-word|--token] [--ignore-case] [--all] [--svg FILE] "
       "[--png FILE] [--memory-limit MIB] [--no-index]",
       "Runs the search of conc and prints one line per text with a hit (--all: per text), in\n"
       "the order of the corpus list: \"path tokens hits per_1000 positions\" (tab-separated;\n"
       "per_1000 is \"-\" for a text without tokens; positions are the hits' starting offsets in\n"
       "code points of the stored text, comma-separated). --svg and --png also draw the\n"
       "dispersion plot into FILE. The hits keep to the memory the program allows itself (half\n"
       "of the machine's memory, or --memory-limit MiB) and stop with exit status 1 where they\n"
       "would need more. Without --all, only the texts that can hold a hit are searched, found\n"
       "in the corpus index (see index) when it is up to date, with the same output;\n"
       "--no-index searches every text instead.\n",
       runPlot},
  };
}

}  // namespace quillory::cli

// quillory-cli freq, conc and cite: the three analyses of the store, printed as the exports write
// them (freq, conc) or as JSON (conc --json, cite).
#include <charconv>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>

#include "base/Error.h"
#include "base/WholeNumber.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/ConcordanceOutput.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Dispersion.h"
#include "corpus/export/ExportText.h"
#include "corpus/search/Citation.h"
#include "corpus/search/ConcordanceOptions.h"

namespace quillory::cli {
namespace {

// The order that the value of --sort names, or a UsageError naming the values there are.
template <typename Order>
Order sortOption(const Arguments& args, const std::string& fallback,
                 const std::map<std::string, Order>& names) {
  // The fallback must itself be a key of names, or every run without --sort would end in the
  // error. The map iterates in key order, so the message lists the known values alphabetically:
  // "alpha, freq, retro" for freq.
  const std::string value = args.value("sort", fallback);
  const auto found = names.find(value);
  if (found != names.end()) return found->second;
  std::string known;
  for (const auto& [name, ignored] : names) known += (known.empty() ? "" : ", ") + name;
  throw UsageError("unknown sort order \"" + value + "\" (known: " + known + ")");
}

// A width of cite: a whole number, not negative.
std::int64_t widthOption(const Arguments& args, const std::string& name) {
  // The default goes through the same reading as a typed value. readWholeNumber also takes "+5" or
  // surrounding white space and brings a huge number down to the end of the int64 range, so only
  // negative numbers and texts that are no number are refused.
  const std::string text = args.value(name, "200");
  const std::optional<std::int64_t> width = readWholeNumber(text);
  if (!width || *width < 0)
    throw UsageError("--" + name + " takes a whole number of characters, not \"" + text + "\"");
  return *width;
}

// Gives four decimals, so 0.5 becomes "0.5000". snprintf never writes past the buffer; a text
// longer than 63 characters would be cut.
std::string fixed(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  return buffer;
}

// Takes one of two ways to the same list: without --dispersion the korpus makes it from its
// counts, with --dispersion it is derived from a table that also holds the measures. Only the
// second way shows progress. Errors leave as exceptions, so a returned status is 0.
int runFreq(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {{"sort", true},
                                              {"fold", false},
                                              {"min", true},
                                              {"max", true},
                                              {"filter", true},
                                              {"dispersion", false},
                                              {"memory-limit", true},
                                              {"no-index", false}});
  expectPositional(args, 1, 1);
  FreqListOptions options;
  // Read before the corpus is opened, so that an unknown sort order is reported without touching
  // the file.
  options.order = sortOption<FreqOrder>(args, "freq",
                                        {{"freq", FreqOrder::kFrequency},
                                         {"alpha", FreqOrder::kAlphabetical},
                                         {"retro", FreqOrder::kRetrograde}});
  Korpus korpus;
  openForAnalysis(korpus, args);
  korpus.useIndex = args.flags.count("no-index") == 0;
  options.fold = args.flags.count("fold") > 0;
  // Zero stands for no bound. A text such as "---" gives no number and ends as the same 0 as a
  // missing option, so a typing error here is never a usage error, unlike the widths of cite.
  options.minFreq = readWholeNumber(args.value("min", "0")).value_or(0);
  options.maxFreq = readWholeNumber(args.value("max", "0")).value_or(0);
  options.filter = args.value("filter", "");
  Output out;
  if (!args.flags.count("dispersion")) {
    for (const FreqEntry& entry : korpus.getWordFreq(options)) out.line(freqExportLine(entry));
    out.flush();
    return 0;
  }
  // One read of the token rows gives both: the list is made from the counts of the dispersion
  // table (already folded when asked), exactly as getWordFreq makes it from the store's counts.
  TerminalProgress progress = TerminalProgress::forStderr();
  const DispersionTable table =
      computeDispersion(korpus, {options.fold ? FormCase::kFolded : FormCase::kExact}, &progress);
  // The filter and the bounds apply to the forms as the table holds them, which with --fold are
  // the folded ones. That is why options.fold is not handed on here.
  for (const FreqEntry& entry :
       frequencyListOf(table, options.order, options.filter, options.minFreq, options.maxFreq)) {
    // The result of find is dereferenced without a test. This rests on the list holding only forms
    // of this table, spelled as the table spells them; changing entry.form between the two steps
    // would break the lookup.
    const DispersionMeasures& measures = *table.find(entry.form);
    out.line(freqExportLine(entry) + '\t' + std::to_string(measures.range) + '\t' +
             fixed(measures.dp) + '\t' + fixed(measures.dpNorm) + '\t' +
             fixed(measures.perMillion));
  }
  out.flush();
  return 0;
}

// One list serves both commands, so that a conc command line stays valid for cite when an INDEX is
// added. Options that belong to one command alone are therefore refused after parsing: --before
// and --after by runConc, --count by runCite.
const std::vector<OptionSpec> kSearchOptions = {
    {"whole-word", false}, {"token", false}, {"ignore-case", false}, {"left", true},
    {"right", true},       {"sort", true},   {"mark-left", true},    {"mark-right", true},
    {"json", false},       {"before", true}, {"after", true},        {"memory-limit", true},
    {"no-index", false},   {"count", false}};

// The concordance that conc and cite share, with its corpus opened: positional[0] the corpus,
// positional[1] the expression.
ConcordanceOptions searchOptions(Korpus& korpus, const Arguments& args) {
  // The sort order and the bounds are checked before the corpus is opened, so a wrong command line
  // fails early. The caller owns korpus and must keep it for the search; this function opens it
  // and sets its limits as a side effect.
  ConcordanceOptions options;
  options.layout.order = sortOption<ConcordanceOrder>(args, "hit",
                                                      {{"hit", ConcordanceOrder::kHit},
                                                       {"right", ConcordanceOrder::kRightContext},
                                                       {"left", ConcordanceOrder::kLeftWord}});
  options.bounds = boundsOption(args);
  openForAnalysis(korpus, args);
  korpus.useIndex = args.flags.count("no-index") == 0;
  options.expression = args.positional[1];
  options.ignoreCase = args.flags.count("ignore-case") > 0;
  // Both widths are read in one call because they depend on each other: "--left 30 --right x"
  // gives 50 on both sides, not 30 and 50.
  std::tie(options.layout.widthL, options.layout.widthR) =
      concordanceWidths(args.value("left", "50"), args.value("right", "50"));
  return options;
}

// Expects progress to be the object that korpus was constructed with. It is reset here once the
// search has ended, before the callers print anything.
std::vector<ConcLine> search(Korpus& korpus, const Arguments& args, TerminalProgress& progress) {
  const ConcordanceOptions options = searchOptions(korpus, args);
  std::vector<ConcLine> lines = korpus.getWordConc(options);
  progress.reset();
  return lines;
}

// With --count only a number is asked of the korpus and no lines are made; otherwise all lines are
// collected first and then printed, as text or as JSON.
int runConc(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, kSearchOptions);
  expectPositional(args, 2, 2);
  if (args.values.count("before") || args.values.count("after"))
    throw UsageError("--before and --after belong to cite");
  // Declared before korpus, which is given its address: locals are destroyed in reverse order, so
  // progress outlives the korpus that points to it.
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus(&progress);
  if (args.flags.count("count")) {
    // This way does not pass through search(), so it has to reset the progress itself before
    // printing.
    const std::uint64_t count = korpus.countWordConc(searchOptions(korpus, args));
    progress.reset();
    Output out;
    out.line(std::to_string(count));
    out.flush();
    return 0;
  }
  const std::vector<ConcLine> lines = search(korpus, args, progress);
  const std::string markL = args.value("mark-left", ""), markR = args.value("mark-right", "");
  Output out;
  printConcordance(out, lines, markL, markR, args.flags.count("json") > 0);
  out.flush();
  return 0;
}

// Repeats the whole concordance to find one line, so INDEX means the same line as in conc only
// with the same expression, sort order and other search options. All arguments that can be judged
// without the corpus are checked before the search.
int runCite(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, kSearchOptions);
  expectPositional(args, 3, 3);
  if (args.flags.count("count")) throw UsageError("--count belongs to conc");
  const std::string& indexText = args.positional[2];
  // Stricter than readWholeNumber, which would take "+3" or " 3 ". The test for an empty text is
  // needed because find_first_not_of finds nothing in it and would let it pass.
  if (indexText.empty() || indexText.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("INDEX is the number of a concordance line from 0, not \"" + indexText + "\"");
  const std::int64_t before = widthOption(args, "before"), after = widthOption(args, "after");
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus(&progress);
  const std::vector<ConcLine> lines = search(korpus, args, progress);
  // Checked here rather than by the store, so that a number too large for any integer type is
  // named as it was typed.
  std::uint64_t line = 0;
  const auto [end, failure] =
      std::from_chars(indexText.data(), indexText.data() + indexText.size(), line);
  // from_chars leaves line at 0 when the number does not fit, so without the test of failure an
  // INDEX of thirty nines would cite the first line. end needs no look, as the text is known to be
  // digits only. An empty concordance refuses every INDEX, since even 0 >= 0 holds.
  if (failure != std::errc() || line >= lines.size()) {
    throw Error("There is no concordance line " + indexText + ": the concordance has " +
                std::to_string(lines.size()) + " lines, counted from 0.");
  }
  // The cast loses nothing, because line has just been shown to be below lines.size().
  const Citation citation = korpus.getContext(lines[static_cast<std::size_t>(line)], before, after);
  Output out;
  out.line(jsonText({{"before", citation.before},
                     {"passage", citation.passage},
                     {"after", citation.after},
                     {"path", citation.path}}));
  out.flush();
  return 0;
}

}  // namespace

// Ties each command name to its synopsis, its help text and the function that runs it. The help
// repeats defaults that stand as literals in the functions above, such as 50 for --left and 200
// for --before, so a change to one needs a change to the other.
std::vector<Command> analysisCommands() {
  return {
      {"freq",
       "freq CORPUS [--sort freq|alpha|retro] [--fold] [--min N] [--max N] [--filter GLOB] "
       "[--dispersion] [--memory-limit MIB] [--no-index]",
       "Prints the frequency list, one \"form<TAB>count\" line per word form: by frequency\n"
       "(default), alphabetical or retrograde; --fold lower-cases the forms first; --filter keeps\n"
       "the forms that match the wildcard pattern (* ? [...]); --min and --max bound the counts\n"
       "(inclusive; any text that is not a whole number, such as ---, means no bound).\n"
       "--dispersion appends \"<TAB>range<TAB>DP<TAB>DPnorm<TAB>per_million\" to every line:\n"
       "the number of texts holding the form, the deviation of proportions DP, DP normalised,\n"
       "and the count per million tokens. The counts keep to the memory the program allows\n"
       "itself (half of the machine's memory, or --memory-limit MiB) and stop with exit status 1\n"
       "where they would need more. The counts, and with --dispersion each text's counts, come\n"
       "from the corpus index (see index) when it is up to date, with the same output;\n"
       "--no-index reads every token row instead.\n",
       runFreq},
      {"conc",
       "conc CORPUS EXPRESSION [--whole-word|--token] [--ignore-case] [--left N] [--right N] "
       "[--sort hit|right|left] [--mark-left M] [--mark-right M] [--json] [--memory-limit MIB] "
       "[--count] [--no-index]",
       "Prints one line per match of the regular expression: the context with the hit, white\n"
       "space made single spaces and control characters \\xHH, a tab and the text's path\n"
       "(escaped as list writes it).\n"
       "--whole-word puts word boundaries (\\b) around the expression; --token finds it as whole\n"
       "tokens, as the tokeniser cuts them, so that a form of freq has as many lines as its count\n"
       "(\"of\" is no token inside \"end-of-file\" or \"of's\", but is one in \"'of'\").\n"
       "--left and --right give the characters of context (both 50 unless both are whole\n"
       "numbers). The lines are sorted by the hit, the right context or the word before the hit.\n"
       "--mark-left and --mark-right put texts around the hit. --json prints one object per line\n"
       "instead:\n"
       "{\"left\", \"hit\", \"right\", \"path\", \"text_id\"}.\n"
       "A concordance whose lines would take more memory than the program allows itself (half\n"
       "of the machine's memory, or --memory-limit MiB) stops early with exit status 1.\n"
       "--count prints only the number of lines, one line with a whole number, without making\n"
       "them (so without a memory limit for them).\n"
       "Only the texts that can hold a hit are searched, found in the corpus index (see index)\n"
       "when it is up to date, with the same output; --no-index searches every text instead.\n",
       runConc},
      {"cite", "cite CORPUS EXPRESSION INDEX [conc options] [--before N] [--after N]",
       "Runs the concordance as conc does and prints the citation of its line INDEX (from 0) as\n"
       "one JSON object {\"before\", \"passage\", \"after\", \"path\"}: the line's passage "
       "widened\n"
       "by N characters on each side (default 200) and on to the next space. --no-index\n"
       "searches every text, as for conc.\n",
       runCite},
  };
}

}  // namespace quillory::cli

// quillory-cli colloc and ngrams: collocates of a node and recurring word sequences, printed as
// tab-separated lines.
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "base/WholeNumber.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/ConcordanceOutput.h"
#include "cli/TerminalProgress.h"
#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/Ngrams.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/export/ExportText.h"
#include "corpus/search/ConcordanceOptions.h"
#include "corpus/store/Locale.h"
#include "corpus/store/LowerCase.h"

namespace quillory::cli {
namespace {

// A whole number from lowest to highest given as --name, or fallback when the option is absent.
std::int64_t numberOption(const Arguments& args, const std::string& name, std::int64_t fallback,
                          std::int64_t lowest, std::int64_t highest) {
  // The fallback is returned without a range check, so each caller has to pass one that its own
  // limits allow.
  const auto given = args.values.find(name);
  if (given == args.values.end()) return fallback;
  const std::string& text = given->second;
  // The digit test goes further than the parser's own verdict: any character outside 0 to 9, such
  // as the sign in "+5" or a space, is refused even if readWholeNumber could make a number of it.
  // Both limits are inclusive, so with 0 to 50 the values 0 and 50 pass and 51 throws.
  const std::optional<std::int64_t> number = readWholeNumber(text);
  if (!number || text.find_first_not_of("0123456789") != std::string::npos || *number < lowest ||
      *number > highest) {
    throw UsageError("--" + name + " takes a whole number from " + std::to_string(lowest) + " to " +
                     std::to_string(highest) + ", not \"" + text + "\"");
  }
  return *number;
}

// Maps the text of an option to the value stored under it in choices, by exact and case-sensitive
// match. The fallback goes through the same lookup, so it must be one of the keys; otherwise
// leaving the option out would throw a UsageError.
template <typename Value>
Value choiceOption(const Arguments& args, const std::string& name, const std::string& fallback,
                   const std::map<std::string, Value>& choices) {
  const std::string text = args.value(name, fallback);
  const auto found = choices.find(text);
  if (found != choices.end()) return found->second;
  std::string known;
  // The map yields its keys in sorted order, so the message lists them alphabetically and not as
  // the caller wrote them: --line-sort reports "hit, left, right".
  for (const auto& [choice, ignored] : choices) known += (known.empty() ? "" : ", ") + choice;
  throw UsageError("unknown value \"" + text + "\" of --" + name + " (known: " + known + ")");
}

// Serves as the upper limit of options without a real maximum and as the default of --top, where
// it makes the cut-off test of the printing loops fail for any list that fits in memory.
constexpr std::int64_t kNoLimit = INT64_MAX;

// The options of colloc that shape the lines of --lines.
constexpr const char* kLineOptions[] = {"context-left", "context-right", "line-sort",
                                        "mark-left",    "mark-right",    "json"};

// colloc --lines: the lines of one collocate of the list that options make, as conc prints them.
int printCollocateLines(const Arguments& args, const CollocateOptions& options) {
  // The layout's order is settled before the corpus is opened, so a wrong --line-sort ends the
  // command as a usage error without touching the file.
  ConcordanceLayout layout;
  layout.order = choiceOption<ConcordanceOrder>(args, "line-sort", "hit",
                                                {{"hit", ConcordanceOrder::kHit},
                                                 {"right", ConcordanceOrder::kRightContext},
                                                 {"left", ConcordanceOrder::kLeftWord}});
  // Declared before korpus, which is given its address: locals are destroyed in reverse order, so
  // progress outlives the corpus object that may still report to it.
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus(&progress);
  openForAnalysis(korpus, args);
  korpus.useIndex = args.flags.count("no-index") == 0;
  TokenIndexCache cache;
  // With --fold the typed collocate is lower-cased like the forms it has to equal, so "The" looks
  // for "the"; without it the text is used exactly as typed. The source is the option's own value
  // and the target a separate string.
  std::string collocate = args.values.at("lines");
  if (options.fold) lowerCase(args.values.at("lines"), collocate);
  // The widths are passed on as text and not through numberOption, so a value that is no number
  // raises no usage error here. As the help says, both then become 50: "20" with "abc" gives 50
  // and 50, not 20 and 50.
  std::tie(layout.widthL, layout.widthR) =
      concordanceWidths(args.value("context-left", "50"), args.value("context-right", "50"));
  const std::vector<ConcLine> lines =
      korpus.getCollocateConc(cache.of(korpus, &progress), options, collocate, layout);
  // Progress goes to standard error and the lines to standard output, which may be the same
  // terminal, so the display is reset before the first line is printed.
  progress.reset();
  Output out;
  printConcordance(out, lines, args.value("mark-left", ""), args.value("mark-right", ""),
                   args.flags.count("json") > 0);
  // Output has no destructor that writes, so without this call whatever is still in its buffer
  // would be lost; for a short result that is all of it.
  out.flush();
  return 0;
}

// Checks the options and reads the stop list before the corpus is opened, then either hands over
// to printCollocateLines or prints the list itself. In the table, true marks an option that takes
// a value, found later in args.values, and false a bare flag, found in args.flags; looking in the
// wrong one would make an option seem absent.
int runColloc(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {{"left", true},
                                              {"right", true},
                                              {"fold", false},
                                              {"min-o", true},
                                              {"min-f", true},
                                              {"stop", true},
                                              {"sort", true},
                                              {"top", true},
                                              {"verbose", false},
                                              {"lines", true},
                                              {"context-left", true},
                                              {"context-right", true},
                                              {"line-sort", true},
                                              {"mark-left", true},
                                              {"mark-right", true},
                                              {"json", false},
                                              {"memory-limit", true},
                                              {"no-index", false}});
  expectPositional(args, 2, 2);
  CollocateOptions options;
  options.node = args.positional[1];
  // The range of 0 to 50 is enforced before the cast, so narrowing to int cannot change the
  // number.
  options.left = static_cast<int>(numberOption(args, "left", 5, 0, 50));
  options.right = static_cast<int>(numberOption(args, "right", 5, 0, 50));
  // Each side may be 0 alone, which gives a one-sided window: --left 0 --right 1 looks only at the
  // token after the node. With both at 0 the window would hold no position at all.
  if (options.left == 0 && options.right == 0)
    throw UsageError("--left and --right cannot both be 0");
  options.fold = args.flags.count("fold") > 0;
  options.minObserved = numberOption(args, "min-o", 2, 0, kNoLimit);
  options.minFrequency = numberOption(args, "min-f", 2, 0, kNoLimit);
  options.sortBy = choiceOption<CollocateMeasure>(args, "sort", "ll",
                                                  {{"o", CollocateMeasure::kObserved},
                                                   {"mi", CollocateMeasure::kMI},
                                                   {"mi3", CollocateMeasure::kMI3},
                                                   {"t", CollocateMeasure::kT},
                                                   {"z", CollocateMeasure::kZ},
                                                   {"logdice", CollocateMeasure::kLogDice},
                                                   {"ll", CollocateMeasure::kLogLikelihood}});
  // 0 is allowed and prints the header line alone.
  const std::int64_t top = numberOption(args, "top", kNoLimit, 0, kNoLimit);
  if (args.values.count("stop")) options.stopForms = readStopList(args.values.at("stop"));

  // This branch has to stand before the loop below, which rejects the very options that --lines
  // needs. By now --sort and --top have been checked although the lines do not use them, so a bad
  // value of either is a usage error in this mode too.
  if (args.values.count("lines")) return printCollocateLines(args, options);
  // Both maps are searched because "json" is a flag while the other names take values. Without
  // this check, an option that shapes concordance lines would be ignored silently when the list is
  // printed.
  for (const char* lineOption : kLineOptions) {
    if (args.values.count(lineOption) || args.flags.count(lineOption))
      throw UsageError(std::string("--") + lineOption + " belongs to --lines");
  }

  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus(&progress);
  openForAnalysis(korpus, args);
  korpus.useIndex = args.flags.count("no-index") == 0;
  TokenIndexCache cache;
  const CollocateResult result = findCollocates(cache.of(korpus, &progress), options, &progress);
  // The three totals go to standard error, so standard output holds the same table with or without
  // --verbose.
  if (args.flags.count("verbose")) {
    std::cerr << "f_n\t" << result.nodeTokens << "\nS\t" << result.windowPositions << "\nN\t"
              << result.corpusTokens << '\n';
  }
  // A node without matches is no failure: the note goes to standard error, the header is still
  // printed and the exit status stays 0.
  if (result.nodeTokens == 0) std::cerr << "The node matches no token of the corpus.\n";
  Output out;
  out.line(collocateExportHeader());
  std::int64_t printed = 0;
  for (const Collocate& c : result.collocates) {
    // The counter is compared before it is raised. With --top 2 the test sees 0, 1 and 2, so two
    // lines are printed and the third round ends the loop.
    if (printed++ >= top) break;
    out.line(collocateExportLine(c));
  }
  out.flush();
  return 0;
}

// --size N or MIN-MAX.
void sizeOption(const Arguments& args, NgramOptions& options) {
  // Splits at the first dash. "2-4" gives "2" and "4"; the default "3" has no dash, so substr
  // takes the whole text and both ends become "3".
  const std::string text = args.value("size", "3");
  const auto bad = [&text] {
    return UsageError("--size takes a number from 2 to 8 or a range such as 2-4, not \"" + text +
                      "\"");
  };
  const std::size_t dash = text.find('-');
  const std::string low = text.substr(0, dash);
  const std::string high = dash == std::string::npos ? low : text.substr(dash + 1);
  for (const std::string* part : {&low, &high}) {
    // Each end must be exactly one digit, which also means that std::stoi below cannot throw. This
    // turns away "10", the empty end of "-4" or "2-", and "2-3-4", whose second part is "3-4".
    if (part->empty() || part->size() > 1 ||
        part->find_first_not_of("0123456789") != std::string::npos)
      throw bad();
  }
  options.minSize = std::stoi(low);
  options.maxSize = std::stoi(high);
  // Catches what is well formed but out of bounds: "1" and "9" for the limits, "4-2" for a range
  // that runs backwards.
  if (options.minSize < 2 || options.maxSize > 8 || options.minSize > options.maxSize) throw bad();
}

// Follows the same course as runColloc: all options are checked first, then the corpus is opened,
// its tokens are counted and the list is printed. Unlike that list, this one has no header line,
// so an empty result prints nothing.
int runNgrams(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {{"size", true},
                                              {"anchor", true},
                                              {"anchor-pos", true},
                                              {"fold", false},
                                              {"min-freq", true},
                                              {"min-range", true},
                                              {"sort", true},
                                              {"top", true},
                                              {"memory-limit", true},
                                              {"no-index", false}});
  expectPositional(args, 1, 1);
  NgramOptions options;
  sizeOption(args, options);
  // An empty text stands for no anchor, so --anchor "" counts as leaving the option out, also for
  // the check of --anchor-pos below.
  options.anchor = args.value("anchor", "");
  const std::string position = args.value("anchor-pos", "any");
  // Tests whether the option was given and not what it says, so even an explicit --anchor-pos any
  // is refused without an anchor.
  if (args.values.count("anchor-pos") && options.anchor.empty())
    throw UsageError("--anchor-pos needs --anchor");
  if (position == "first") {
    options.anchorAt = AnchorPosition::kFirst;
  } else if (position == "last") {
    options.anchorAt = AnchorPosition::kLast;
  } else if (position == "any") {
    options.anchorAt = AnchorPosition::kAny;
  } else {
    options.anchorAt = AnchorPosition::kNumbered;
    // Reached only when --anchor-pos was given, since its default "any" is handled above; the
    // fallback of 1 therefore never applies. Any other word, such as "middle", fails in
    // numberOption. The upper limit of 8 equals the largest size that sizeOption accepts.
    options.anchorNumber = static_cast<int>(numberOption(args, "anchor-pos", 1, 1, 8));
  }
  options.fold = args.flags.count("fold") > 0;
  options.minFrequency = numberOption(args, "min-freq", 2, 0, kNoLimit);
  options.minRange = numberOption(args, "min-range", 1, 0, kNoLimit);
  options.order = choiceOption<NgramOrder>(args, "sort", "freq",
                                           {{"freq", NgramOrder::kFrequency},
                                            {"range", NgramOrder::kRange},
                                            {"alpha", NgramOrder::kAlphabetical}});
  const std::int64_t top = numberOption(args, "top", kNoLimit, 0, kNoLimit);

  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus(&progress);
  openForAnalysis(korpus, args);
  korpus.useIndex = args.flags.count("no-index") == 0;
  TokenIndexCache cache;
  // No option sets the collation locale; it is taken from the environment, so the same command may
  // order its lines differently under another locale setting.
  const NgramList ngrams = countNgrams(cache.of(korpus, &progress), options,
                                       collationLocaleFromEnvironment(), &progress);
  Output out;
  std::int64_t printed = 0;
  for (const Ngram& ngram : ngrams) {
    // Same cut as in runColloc: --top 0 prints no line at all here.
    if (printed++ >= top) break;
    out.line(ngramExportLine(ngram));
  }
  out.flush();
  return 0;
}

}  // namespace

// These entries are how the rest of the program reaches runColloc and runNgrams, which are local
// to this file. The help texts repeat defaults and limits that are set in the code above, such as
// 5 for --left and --right, 2 for --min-o and 3 for --size, so a change there has to be made here
// as well.
std::vector<Command> collocationCommands() {
  return {
      {"colloc",
       "colloc CORPUS NODE [--left L] [--right R] [--fold] [--min-o N] [--min-f N] [--stop FILE] "
       "[--sort o|mi|mi3|t|z|logdice|ll] [--top K] [--verbose] [--memory-limit MIB] [--no-index] "
       "[--lines COLLOCATE [--context-left N] [--context-right N] [--line-sort hit|right|left] "
       "[--mark-left M] [--mark-right M] [--json]]",
       "Prints the collocates of the tokens that the expression NODE matches wholly: a header\n"
       "line, then \"form O O_L O_R f_c E MI MI3 T z logDice LL\" per form (tab-separated) that\n"
       "occurs within L tokens before (default 5) or R after (default 5) a node token in its\n"
       "text. --fold groups forms by lower case; --stop names a UTF-8 file of forms (one per\n"
       "line) never listed; --min-o and --min-f (default 2) bound O and f_c; the list is sorted\n"
       "by the measure of --sort (default ll) and cut after K lines by --top. --verbose puts\n"
       "f_n, S and N on standard error. The token index and the count keep to the memory the\n"
       "program allows itself (half of the machine's memory, or --memory-limit MiB) and stop\n"
       "with exit status 1 where they would need more. The tokens come from the corpus index\n"
       "(see index) when it is up to date, with the same output; --no-index reads every token\n"
       "row instead.\n"
       "--lines COLLOCATE prints instead the concordance lines of one collocate (lower-cased\n"
       "with --fold), one for each pair of a node token and a token of it that O counts:\n"
       "exactly O lines, whatever the minimums; none for a form of the stop list. The hit\n"
       "reaches from the first of node and collocate to the end of the other. The lines are\n"
       "printed as conc prints them, with N characters of context before and after the hit\n"
       "(both 50 unless both are whole numbers), sorted by --line-sort (default hit);\n"
       "--mark-left, --mark-right, --json and --memory-limit as there, --no-index as for the\n"
       "list. --sort, --top and --verbose concern the list only.\n",
       runColloc},
      {"ngrams",
       "ngrams CORPUS [--size N|MIN-MAX] [--anchor EXPR] [--anchor-pos first|last|any|K] [--fold] "
       "[--min-freq N] [--min-range N] [--sort freq|range|alpha] [--top K] [--memory-limit MIB] "
       "[--no-index]",
       "Prints \"ngram<TAB>freq<TAB>range\" per sequence of N consecutive tokens of one text\n"
       "(default 3; a range such as 2-4 lists every size in it), its tokens joined by a space.\n"
       "--anchor keeps the n-grams with a token that the expression matches wholly at\n"
       "--anchor-pos (default any); --fold lower-cases the tokens; --min-freq (default 2) and\n"
       "--min-range (default 1) bound frequency and the number of texts; sorted by frequency\n"
       "(default), range or alphabetically, cut after K lines by --top. The token index and the\n"
       "count keep to the memory the program allows itself (half of the machine's memory, or\n"
       "--memory-limit MiB): the n-grams of one size whose positions would take more than\n"
       "256 MiB, or half the memory still allowed, are counted from a temporary file in the\n"
       "system's folder for them ($TMPDIR, else /tmp), removed at the end, with the same output;\n"
       "where even that would need more, they stop with exit status 1. The tokens come from the\n"
       "corpus index (see index) when it is up to date, with the same output; --no-index reads\n"
       "every token row instead.\n",
       runNgrams},
  };
}

}  // namespace quillory::cli

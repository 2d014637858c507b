// Throughput of the normaliser and the tokeniser on about 32 MB of text.
//
// The text is the file named by the environment variable QUILLORY_BENCH_TEXT (repeated up to
// that size when it is shorter), or else a synthetic mix: mostly English, German and French prose
// with typographic quotes and dashes, some Greek, Russian and Chinese, numbers and punctuation.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/store/Normaliser.h"
#include "corpus/store/Tokeniser.h"

namespace {

// Lower bound rather than exact length: both text sources append whole sentences or whole copies
// of the file until they reach 33,554,432 bytes, so the benchmarks compute throughput from the
// text's real size.
constexpr std::size_t kTextSize = 32 * 1024 * 1024;

// The views point at string literals, which live as long as the program, so copies of an entry
// stay valid.
struct Language {
  std::vector<std::string_view> words;
  std::string_view open, close;  // quotation marks
  bool spaces;                   // Chinese runs words together
  // Share of sentences, not of bytes, relative to the sum of all weights. The sum is 100 at
  // present, so 40 means 40 % of the sentences; a new entry needs no rebalancing.
  int weight;
};

// Each word list must have at least one entry, because synthesiseText() draws an index up to
// size() - 1, which would wrap round for an empty list.
const std::array<Language, 6> kLanguages = {{
    {{"the",        "house",      "stood", "near", "river", "and",   "nobody",
      "knew",       "why",        "it",    "was",  "built", "there", "don\u2019t",
      "well-known", "twenty-one", "of",    "a",    "to",    "in"},
     "\u201C",
     "\u201D",
     true,
     40},
    {{"das",
      "Haus",
      "stand",
      "nahe",
      "am",
      "Fluss",
      "und",
      "niemand",
      "wusste",
      "warum",
      "Stra\u00DFe",
      "gr\u00F6\u00DFer",
      "M\u00FCller",
      "\u00C4rger",
      "f\u00FCr",
      "\u00FCber",
      "Bahnhofsgeb\u00E4ude",
      "wei\u00DF",
      "der",
      "die"},
     "\u201E",
     "\u201C",
     true,
     22},
    {{"la",
      "maison",
      "\u00E9tait",
      "pr\u00E8s",
      "de",
      "rivi\u00E8re",
      "et",
      "personne",
      "ne",
      "savait",
      "pourquoi",
      "c\u2019est",
      "d\u00E9j\u00E0",
      "fen\u00EAtre",
      "gar\u00E7on",
      "o\u00F9",
      "na\u00EFve",
      "l\u2019\u00E9t\u00E9",
      "aujourd\u2019hui",
      "les"},
     "\u00AB\u00A0",
     "\u00A0\u00BB",
     true,
     18},
    {{"\u03C4\u03BF", "\u03C3\u03C0\u03AF\u03C4\u03B9", "\u03AE\u03C4\u03B1\u03BD",
      "\u03BA\u03BF\u03BD\u03C4\u03AC", "\u03C3\u03C4\u03BF",
      "\u03C0\u03BF\u03C4\u03AC\u03BC\u03B9", "\u03BA\u03B1\u03B9",
      "\u03BA\u03B1\u03BD\u03B5\u03AF\u03C2", "\u03B4\u03B5\u03BD",
      "\u03AE\u03BE\u03B5\u03C1\u03B5"},
     "\u00AB",
     "\u00BB",
     true,
     6},
    {{"\u0434\u043E\u043C", "\u0441\u0442\u043E\u044F\u043B", "\u0443", "\u0440\u0435\u043A\u0438",
      "\u0438", "\u043D\u0438\u043A\u0442\u043E", "\u043D\u0435", "\u0437\u043D\u0430\u043B",
      "\u043F\u043E\u0447\u0435\u043C\u0443", "\u0431\u043E\u043B\u044C\u0448\u043E\u0439"},
     "\u00AB",
     "\u00BB",
     true,
     8},
    {{"\u623F\u5B50", "\u5728", "\u6CB3\u8FB9", "\u6CA1\u6709\u4EBA", "\u77E5\u9053",
      "\u4E3A\u4EC0\u4E48", "\u5EFA", "\u5F88", "\u4E2D\u6587", "\u4E09"},
     "\u300C",
     "\u300D",
     false,
     6},
}};

std::string synthesiseText() {
  // The fixed seed gives the same text on each run, so timings can be compared. The standard
  // leaves the distributions' algorithms open, so another standard library may produce a different
  // text.
  std::mt19937 random(1234);
  std::vector<int> weights;
  for (const auto& language : kLanguages) weights.push_back(language.weight);
  std::discrete_distribution<std::size_t> pickLanguage(weights.begin(), weights.end());
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> sentenceLength(4, 18);
  std::uniform_int_distribution<int> number(0, 99999);
  std::string text;
  // The loop may start its last sentence one byte short of the limit. The longest possible one, 18
  // words of 16 bytes with 17 dashes of 5 bytes, quotes and a paragraph break, stays under 400
  // bytes, so the slack avoids a reallocation.
  text.reserve(kTextSize + 1024);
  while (text.size() < kTextSize) {
    const Language& language = kLanguages[pickLanguage(random)];
    std::uniform_int_distribution<std::size_t> pickWord(0, language.words.size() - 1);
    const bool quoted = percent(random) < 10;
    if (quoted) text += language.open;
    for (int n = sentenceLength(random); n > 0; --n) {
      // Of 100 rolls, 0 to 3 give a whole number, 4 and 5 a decimal and the other 94 a word.
      const int roll = percent(random);
      if (roll < 4)
        text += std::to_string(number(random));
      else if (roll < 6)
        text += "3.14";
      else
        text += language.words[pickWord(random)];
      // The last word gets no gap, so the closing quote or full stop follows it directly.
      if (n == 1) break;
      // 6 % commas and 2 % dashes; otherwise a space, or nothing in a language that runs its words
      // together.
      const int gap = percent(random);
      if (gap < 6)
        text += language.spaces ? ", " : "\uFF0C";
      else if (gap < 8)
        text += " \u2014 ";
      else if (language.spaces)
        text += ' ';
    }
    if (quoted) text += language.close;
    text += language.spaces ? ". " : "\u3002";
    if (percent(random) < 8) text += "\n\n";
  }
  return text;
}

// Ends the process on failure instead of falling back to the synthetic mix, so that figures are
// never taken from a text other than the one asked for.
std::string readTextFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  // The check for emptiness also protects the loop below, which would never end if it appended
  // nothing.
  if (!in || contents.str().empty()) {
    std::fprintf(stderr, "tokeniser_bench: cannot read QUILLORY_BENCH_TEXT=%s\n", path);
    std::exit(2);
  }
  // Only whole copies are added: a file of 10 MiB is taken four times, giving 40 MiB, and one of
  // 32 MiB or more is taken once, uncut.
  std::string text;
  while (text.size() < kTextSize) text += contents.str();
  return text;
}

// Built on the first call and then shared by the benchmarks, which fetch it before their timed
// loops. A variable that is set but empty counts as unset.
const std::string& rawText() {
  static const std::string text = [] {
    const char* path = std::getenv("QUILLORY_BENCH_TEXT");
    return path != nullptr && *path != '\0' ? readTextFile(path) : synthesiseText();
  }();
  return text;
}

const std::string& normalisedText() {
  static const std::string text = quillory::normalise(rawText());
  return text;
}

void BM_Normalise(benchmark::State& state) {
  const std::string& text = rawText();
  // Each pass also times the allocation and release of the result string.
  for (auto _ : state) {
    std::string normalised = quillory::normalise(text);
    benchmark::DoNotOptimize(normalised.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Normalise)->Unit(benchmark::kMillisecond);

void BM_Tokenise(benchmark::State& state) {
  const std::string& text = normalisedText();
  quillory::isWordChar(U'a');  // builds the classification outside the timed loop
  std::size_t tokens = 0;
  for (auto _ : state) {
    // A new tokeniser for each pass, since the previous one has been run to its end.
    quillory::Tokeniser tokeniser(text);
    std::string_view token;
    // Reset per pass, so the reported counter is the number of tokens in one pass, not the total
    // over all iterations.
    tokens = 0;
    while (tokeniser.next(token)) {
      benchmark::DoNotOptimize(token.data());
      ++tokens;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_Tokenise)->Unit(benchmark::kMillisecond);

// Same input as BM_Tokenise, so the gap between the two results shows what collecting the tokens
// in a vector costs.
void BM_TokeniseIntoVector(benchmark::State& state) {
  const std::string& text = normalisedText();
  quillory::isWordChar(U'a');
  for (auto _ : state) {
    std::vector<std::string_view> tokens = quillory::tokenise(text);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TokeniseIntoVector)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

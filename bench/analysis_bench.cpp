// Analysis benchmark: frequency lists, concordances, a citation, collocates and n-grams on a real
// corpus, side by side
// with the limits of the file format on the same corpus (one read of every token row; one read of
// every text, scanned with the same compiled pattern).
//
//   analysis_bench CORPUS [--benchmark_filter=...]
//
// Every case opens CORPUS anew and reports its wall time (manual time: preparation such as
// filling the word counts before a "further" list is left out), process_cpu_ms, the user and
// system time of all its threads in the timed part (the time a loaded machine does not inflate
// as much), and peak_MiB, the peak resident memory of the process so far; run one case per process
// (--benchmark_filter) for its own peak.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "TimedCase.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/Ngrams.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/search/Citation.h"
#include "corpus/search/Concordance.h"
#include "corpus/search/ConcordanceOptions.h"
#include "corpus/search/SearchPattern.h"
#include "corpus/store/Locale.h"

namespace {

using quillory::ConcLine;
using quillory::ConcordanceOrder;
using quillory::FreqOrder;
using quillory::HitBounds;
using quillory::Korpus;

std::string corpusPath;

// Times body on a freshly opened CORPUS (TimedCase.h).
template <typename Prepare, typename Body>
void timed(benchmark::State& state, Prepare prepare, Body body) {
  quillory::bench::timed(state, corpusPath, prepare, body);
}

using quillory::bench::nothing;

// --- Limits of the file format -------------------------------------------------------------

void ReadTokenRows(benchmark::State& state) {
  std::int64_t bytes = 0;
  timed(state, nothing, [&](Korpus& k) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(k.db, "SELECT wort FROM wortliste", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
      bytes += sqlite3_column_bytes(stmt, 0);
    }
    sqlite3_finalize(stmt);
  });
  state.counters["bytes"] = static_cast<double>(bytes);
}

void ReadAndScanTexts(benchmark::State& state, const std::string& pattern) {
  std::int64_t hits = 0;
  timed(state, nothing, [&](Korpus& k) {
    const quillory::CompiledPattern code = quillory::compileSearchPattern(pattern);
    quillory::PatternSearcher searcher(code.get());
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(k.db, "SELECT txt FROM texte", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                  sqlite3_column_bytes(stmt, 0));
      bool checked = false;
      for (std::size_t start = 0; start <= text.size();) {
        const auto hit = searcher.find(text, start, checked);
        checked = true;
        if (!hit) break;
        ++hits;
        start = hit->second > hit->first ? hit->second : hit->first + 1;
      }
    }
    sqlite3_finalize(stmt);
  });
  state.counters["hits"] = static_cast<double>(hits);
}

// --- Frequency lists -----------------------------------------------------------------------

void FirstFreqList(benchmark::State& state) {
  std::size_t entries = 0;
  timed(state, nothing, [&](Korpus& k) { entries = k.getWordFreq({}).size(); });
  state.counters["entries"] = static_cast<double>(entries);
}

// A list of the unchanged corpus after another one: the word counts are there, this order and
// folding are computed for the first time.
void FurtherFreqList(benchmark::State& state, FreqOrder order, bool fold,
                     const std::string& filter) {
  std::size_t entries = 0;
  timed(
      state,
      [](Korpus& k) {
        k.getWordFreq({FreqOrder::kFrequency, false, "x", 0, 0});
      },
      [&](Korpus& k) {
        entries = k.getWordFreq({order, fold, filter, 0, 0}).size();
      });
  state.counters["entries"] = static_cast<double>(entries);
}

// The same order and folding again, with other bounds and another filter.
void RepeatedFreqList(benchmark::State& state) {
  std::size_t entries = 0;
  timed(
      state,
      [](Korpus& k) {
        k.getWordFreq({FreqOrder::kAlphabetical, true, "", 0, 0});
      },
      [&](Korpus& k) {
        entries = k.getWordFreq({FreqOrder::kAlphabetical, true, "*ung", 2, 100}).size();
      });
  state.counters["entries"] = static_cast<double>(entries);
}

// --- Concordances and a citation -----------------------------------------------------------

void Concordance(benchmark::State& state, const std::string& such, HitBounds bounds,
                 bool ignoreCase, ConcordanceOrder order) {
  std::size_t lines = 0;
  timed(state, nothing, [&](Korpus& k) {
    lines = k.getWordConc({such, bounds, ignoreCase, {50, 50, order}}).size();
  });
  state.counters["lines"] = static_cast<double>(lines);
}

void Citation(benchmark::State& state) {
  std::vector<ConcLine> lines;
  timed(
      state,
      [&](Korpus& k) {
        lines = k.getWordConc({"Jerusalem", HitBounds::kWholeWords, false, {}});
      },
      [&](Korpus& k) {
        if (lines.empty()) return;
        benchmark::DoNotOptimize(k.getContext(lines[lines.size() / 2], 500, 500));
      });
}

// --- Collocates and n-grams, the first after opening (the tokens are read in the case) ---------

void Collocates(benchmark::State& state, const std::string& node) {
  std::size_t collocates = 0;
  std::int64_t nodeTokens = 0;
  timed(state, nothing, [&](Korpus& k) {
    quillory::TokenIndexCache cache;
    quillory::CollocateOptions options;
    options.node = node;
    const quillory::CollocateResult result =
        quillory::findCollocates(cache.of(k, nullptr), options, nullptr);
    collocates = result.collocates.size();
    nodeTokens = result.nodeTokens;
  });
  state.counters["collocates"] = static_cast<double>(collocates);
  state.counters["node_tokens"] = static_cast<double>(nodeTokens);
}

void Ngrams(benchmark::State& state, int minSize, int maxSize) {
  std::size_t ngrams = 0;
  timed(state, nothing, [&](Korpus& k) {
    quillory::TokenIndexCache cache;
    quillory::NgramOptions options;
    options.minSize = minSize;
    options.maxSize = maxSize;
    ngrams = quillory::countNgrams(cache.of(k, nullptr), options,
                                   quillory::collationLocaleFromEnvironment(), nullptr)
                 .size();
  });
  state.counters["ngrams"] = static_cast<double>(ngrams);
}

void registerAll() {
  const auto once = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  };
  once(benchmark::RegisterBenchmark("limit/read_token_rows", ReadTokenRows));
  const std::pair<const char*, const char*> scans[] = {{"the", "\\bthe\\b"},
                                                       {"rare", "\\bJerusalem\\b"},
                                                       {"gott", "(?i)\\bgott\\b"},
                                                       {"ung", "\\b\\w+ung\\b"}};
  for (const auto& [name, pattern] : scans) {
    once(benchmark::RegisterBenchmark((std::string("limit/read_and_scan_texts/") + name).c_str(),
                                      ReadAndScanTexts, std::string(pattern)));
  }
  once(benchmark::RegisterBenchmark("freq/first_after_open", FirstFreqList));
  for (const char* sort : {"freq", "alpha", "retro"}) {
    for (const int fold : {0, 1}) {
      once(benchmark::RegisterBenchmark(
          ("freq/further/" + std::string(sort) + "/fold" + std::to_string(fold)).c_str(),
          FurtherFreqList, quillory::freqOrderOf(sort), fold == 1, std::string()));
    }
  }
  once(benchmark::RegisterBenchmark("freq/further/alpha/fold1/filter_ge*", FurtherFreqList,
                                    FreqOrder::kAlphabetical, true, std::string("ge*")));
  once(benchmark::RegisterBenchmark("freq/repeated/alpha/fold1/bounds_filter", RepeatedFreqList));
  once(benchmark::RegisterBenchmark("conc/frequent/the", Concordance, std::string("the"),
                                    HitBounds::kWholeWords, false, ConcordanceOrder::kHit));
  once(benchmark::RegisterBenchmark("conc/rare/Jerusalem", Concordance, std::string("Jerusalem"),
                                    HitBounds::kAnywhere, false, ConcordanceOrder::kHit));
  once(benchmark::RegisterBenchmark("conc/ignore_case_whole_word/gott", Concordance,
                                    std::string("gott"), HitBounds::kWholeWords, true,
                                    ConcordanceOrder::kHit));
  once(benchmark::RegisterBenchmark("conc/ung_sorted_by_left_word", Concordance,
                                    std::string("\\b\\w+ung\\b"), HitBounds::kAnywhere, false,
                                    ConcordanceOrder::kLeftWord));
  once(benchmark::RegisterBenchmark("cite/one", Citation));
  once(benchmark::RegisterBenchmark("colloc/frequent/the", Collocates, std::string("the")));
  once(benchmark::RegisterBenchmark("colloc/rare/Jerusalem", Collocates, std::string("Jerusalem")));
  once(benchmark::RegisterBenchmark("ngrams/3", Ngrams, 3, 3));
  once(benchmark::RegisterBenchmark("ngrams/2-4", Ngrams, 2, 4));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::cerr << "usage: analysis_bench CORPUS [--benchmark_filter=...]\n";
    return 2;
  }
  corpusPath = argv[1];
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

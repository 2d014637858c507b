// Keyword, dispersion and dispersion-plot benchmark on real corpora, side by side with the limits
// they are held to: one read of every token row (of the corpus, and of corpus and reference), and
// the concordance of the same search.
//
//   keyword_bench CORPUS REFERENCE [--benchmark_filter=...]
//
// Every case opens CORPUS anew and reports its wall time (manual time: preparation such as a
// first keyword list before a "warm" one is left out) and peak_MiB, the peak resident memory of
// the process so far; bench/run_keywords.sh runs each case in a process of its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <iostream>
#include <string>

#include "TimedCase.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Dispersion.h"
#include "corpus/analysis/DispersionPlot.h"
#include "corpus/analysis/Keywords.h"
#include "corpus/search/ConcordanceOptions.h"

#ifdef QUILLORY_BENCH_PAINT
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "widgets/DispersionPlotPainter.h"
#endif

namespace {

using quillory::Korpus;

std::string corpusPath;
std::string referencePath;

// Times body on a freshly opened CORPUS (TimedCase.h).
template <typename Prepare, typename Body>
void timed(benchmark::State& state, Prepare prepare, Body body) {
  quillory::bench::timed(state, corpusPath, prepare, body);
}

using quillory::bench::nothing;

std::int64_t readTokenRows(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT wort FROM wortliste", -1, &stmt, nullptr);
  std::int64_t bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
    bytes += sqlite3_column_bytes(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return bytes;
}

// --- Limits ----------------------------------------------------------------------------------

void ReadTokenRows(benchmark::State& state) {
  timed(state, nothing, [](Korpus&) { readTokenRows(corpusPath); });
}

void ReadTokenRowsOfBoth(benchmark::State& state) {
  timed(state, nothing, [](Korpus&) {
    readTokenRows(corpusPath);
    readTokenRows(referencePath);
  });
}

void ConcordanceOfThe(benchmark::State& state) {
  std::size_t lines = 0;
  timed(state, nothing, [&](Korpus& k) {
    lines = k.getWordConc({"the", quillory::HitBounds::kWholeWords, false, {}}).size();
  });
  state.counters["lines"] = static_cast<double>(lines);
}

// --- Keywords --------------------------------------------------------------------------------

void Keywords(benchmark::State& state, bool warm, quillory::FormCase formCase) {
  quillory::KeywordOptions options;
  options.formCase = formCase;
  std::size_t keywords = 0;
  quillory::KeywordAnalysis analysis;
  timed(
      state,
      [&](Korpus& k) {
        if (warm) analysis.run(k, referencePath, options);
      },
      [&](Korpus& k) { keywords = analysis.run(k, referencePath, options).size(); });
  state.counters["keywords"] = static_cast<double>(keywords);
}

// --- Dispersion ------------------------------------------------------------------------------

// What freq --dispersion computes: the dispersion of every form and the frequency list.
void FreqWithDispersion(benchmark::State& state, quillory::FormCase formCase) {
  std::size_t forms = 0;
  timed(state, nothing, [&](Korpus& k) {
    const quillory::DispersionTable table = quillory::computeDispersion(k, {formCase});
    forms = quillory::frequencyListOf(table, quillory::FreqOrder::kFrequency, "", 0, 0).size();
  });
  state.counters["forms"] = static_cast<double>(forms);
}

// --- Dispersion plot -------------------------------------------------------------------------

quillory::PlotOptions plotOfThe() {
  quillory::PlotOptions options;
  options.expression = "the";
  options.bounds = quillory::HitBounds::kWholeWords;
  return options;
}

void PlotOfThe(benchmark::State& state) {
  std::size_t hits = 0, strips = 0;
  timed(state, nothing, [&](Korpus& k) {
    const auto plot = quillory::computeDispersionPlot(k, plotOfThe());
    strips = plot.size();
    for (const auto& strip : plot) hits += strip.hits.size();
  });
  state.counters["strips"] = static_cast<double>(strips);
  state.counters["hits"] = static_cast<double>(hits);
}

#ifdef QUILLORY_BENCH_PAINT
// The painter drawing every strip of the plot of "the" (every text, so as many strips as texts):
// into one picture as tall as all rows, as the desktop view would draw it scrolled through.
void PaintPlotOfThe(benchmark::State& state) {
  std::vector<quillory::PlotStrip> plot;
  timed(
      state,
      [&](Korpus& k) {
        quillory::PlotOptions options = plotOfThe();
        options.texts = quillory::PlotTexts::kAll;
        plot = quillory::computeDispersionPlot(k, options);
      },
      [&](Korpus&) {
        const quillory::DispersionPlotPainter painter(plot, {});
        const QRectF page(0, 0, painter.layout().width(), 800);
        QImage image(page.size().toSize(), QImage::Format_RGB32);
        for (double top = 0; top < painter.layout().height(); top += page.height()) {
          image.fill(Qt::white);
          QPainter onImage(&image);
          onImage.translate(0, -top);
          painter.paint(onImage, page.translated(0, top));
        }
      });
  state.counters["strips"] = static_cast<double>(plot.size());
}
#endif

void registerAll() {
  const auto once = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  };
  using quillory::FormCase;
  once(benchmark::RegisterBenchmark("limit/read_token_rows", ReadTokenRows));
  once(benchmark::RegisterBenchmark("limit/read_token_rows_of_both", ReadTokenRowsOfBoth));
  once(benchmark::RegisterBenchmark("limit/conc/the", ConcordanceOfThe));
  once(benchmark::RegisterBenchmark("keywords/cold", Keywords, false, FormCase::kExact));
  once(benchmark::RegisterBenchmark("keywords/cold/fold", Keywords, false, FormCase::kFolded));
  once(benchmark::RegisterBenchmark("keywords/warm", Keywords, true, FormCase::kExact));
  once(benchmark::RegisterBenchmark("keywords/warm/fold", Keywords, true, FormCase::kFolded));
  once(benchmark::RegisterBenchmark("freq_dispersion", FreqWithDispersion, FormCase::kExact));
  once(benchmark::RegisterBenchmark("freq_dispersion/fold", FreqWithDispersion, FormCase::kFolded));
  once(benchmark::RegisterBenchmark("plot/the", PlotOfThe));
#ifdef QUILLORY_BENCH_PAINT
  once(benchmark::RegisterBenchmark("plot/paint_every_text", PaintPlotOfThe));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 3) {
    std::cerr << "usage: keyword_bench CORPUS REFERENCE [--benchmark_filter=...]\n";
    return 2;
  }
  corpusPath = argv[1];
  referencePath = argv[2];
#ifdef QUILLORY_BENCH_PAINT
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
#endif
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

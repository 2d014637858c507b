// The desktop program's dispersion plot view with 5,000 texts: showing a plot and drawing its
// first screen, and drawing every row once as scrolling through the whole plot does. The plot is
// made up (5,000 strips of 2,000 to 20,000 code points with 0 to 200 hits each), so that only the
// view is measured. Limit: well under a second for showing the plot and its first screen.
//
//   plot_view_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/plot/PlotView.h"

namespace {

std::vector<quillory::PlotStrip> madeUpPlot(std::size_t texts) {
  std::mt19937 random(15);
  std::vector<quillory::PlotStrip> strips(texts);
  for (std::size_t i = 0; i < texts; ++i) {
    quillory::PlotStrip& strip = strips[i];
    strip.path = "/corpus/text-" + std::to_string(100000 + i) + ".txt";
    strip.textId = static_cast<std::int64_t>(i + 1);
    strip.codePoints = std::uniform_int_distribution<std::int64_t>(2000, 20000)(random);
    strip.tokens = strip.codePoints / 6;
    const auto hits = std::uniform_int_distribution<std::int64_t>(0, 200)(random);
    for (std::int64_t h = 0; h < hits; ++h)
      strip.hits.push_back(
          std::uniform_int_distribution<std::int64_t>(0, strip.codePoints - 1)(random));
    std::sort(strip.hits.begin(), strip.hits.end());
  }
  return strips;
}

constexpr int kWidth = 1200;
constexpr int kScreen = 800;

// Shows the plot in a view as wide as a window and draws the first screen of it.
void ShowAndDrawFirstScreen(benchmark::State& state) {
  const auto plot = madeUpPlot(static_cast<std::size_t>(state.range(0)));
  QImage screen(kWidth, kScreen, QImage::Format_RGB32);
  for (auto _ : state) {
    quillory::PlotView view(nullptr);
    view.resize(kWidth, kScreen);
    view.setStrips(plot);
    view.render(&screen, {}, QRegion(0, 0, kWidth, kScreen));
    benchmark::DoNotOptimize(screen.bits());
  }
  state.counters["texts"] = static_cast<double>(plot.size());
}

// Draws every row once, a screen at a time, as scrolling from top to bottom does.
void DrawEveryRow(benchmark::State& state) {
  const auto plot = madeUpPlot(static_cast<std::size_t>(state.range(0)));
  quillory::PlotView view(nullptr);
  view.resize(kWidth, kScreen);
  view.setStrips(plot);
  QImage screen(kWidth, kScreen, QImage::Format_RGB32);
  for (auto _ : state) {
    for (int top = 0; top < view.minimumHeight(); top += kScreen)
      view.render(&screen, {}, QRegion(0, top, kWidth, kScreen));
    benchmark::DoNotOptimize(screen.bits());
  }
  state.counters["texts"] = static_cast<double>(plot.size());
  state.counters["height_px"] = view.minimumHeight();
}

}  // namespace

BENCHMARK(ShowAndDrawFirstScreen)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawEveryRow)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

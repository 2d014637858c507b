// HTML benchmarks: text extraction throughput, and a crawl of a local site.
//
//   html_bench DIR [benchmark options]           extraction of every *.html under DIR, in MB/s
//   html_bench --crawl URL PAGES [options]       a crawl of PAGES pages from URL into a fresh
//                                                corpus in the temporary folder, in pages/s
//
// The pages of DIR are decoded as UTF-8 (invalid bytes replaced) before the timing; the timed part
// is parse, cleaning walk and spacing, as read_html does it. Peak memory of a crawl: run the crawl
// mode under /usr/bin/time -v.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/Korpus.h"
#include "textimport/Encodings.h"
#include "textimport/HtmlText.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> loadPages(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".html")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> pages;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    pages.push_back(quillory::decodeText(bytes.str(), "utf_8", quillory::OnInvalid::kReplace));
  }
  return pages;
}

void extractPages(benchmark::State& state, const std::vector<std::string>* pages) {
  std::size_t bytes = 0;
  for (const std::string& page : *pages) bytes += page.size();
  for (auto _ : state) {
    for (const std::string& page : *pages) benchmark::DoNotOptimize(quillory::extract_text(page));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["pages"] = static_cast<double>(pages->size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void crawlSite(benchmark::State& state, std::string url, int pages) {
  const fs::path corpus = fs::temp_directory_path() / "html_bench_crawl.crp3";
  std::int64_t stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(corpus);
    quillory::Korpus korpus;
    korpus.db_new(corpus.string());
    state.ResumeTiming();
    korpus.crawlWeb(url, pages, "server", "utf_8");
    korpus.db_save();
    state.PauseTiming();
    stored += korpus.getDbLength();
    korpus.db_close();
    state.ResumeTiming();
  }
  fs::remove(corpus);
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(stored), benchmark::Counter::kIsRate);
  state.counters["pages"] = static_cast<double>(stored) / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static std::vector<std::string> pages;
  if (argc == 4 && std::strcmp(argv[1], "--crawl") == 0) {
    benchmark::RegisterBenchmark("crawl", crawlSite, std::string(argv[2]), std::stoi(argv[3]))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  } else if (argc == 2) {
    pages = loadPages(argv[1]);
    benchmark::RegisterBenchmark("extract_text", extractPages, &pages)
        ->Unit(benchmark::kMillisecond);
  } else {
    std::cerr << "usage: html_bench DIR | html_bench --crawl URL PAGES  [benchmark options]\n";
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

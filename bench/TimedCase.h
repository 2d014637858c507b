// What the analysis benchmarks share: each case timed once on a freshly opened corpus, with the
// CPU time of all the process's threads and the peak memory beside the wall time.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "corpus/Korpus.h"

namespace quillory::bench {

inline double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// CPU time of the whole process (every thread) so far, in ms: on a machine shared with other work
// the wall time of a case varies with the load, its CPU time hardly.
inline double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Times body once per iteration, after prepare (not timed), on corpus opened afresh; reports the
// wall time (manual time), beside it the CPU time of all threads during body (process_cpu_ms) and
// the peak memory of the process so far (peak_MiB).
template <typename Prepare, typename Body>
void timed(benchmark::State& state, const std::string& corpus, Prepare prepare, Body body) {
  double cpu = 0;
  for (auto _ : state) {
    Korpus korpus;
    korpus.db_open(corpus);
    if (!korpus.db) {
      state.SkipWithError("cannot open the corpus");
      return;
    }
    prepare(korpus);
    const double cpuBefore = processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    body(korpus);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += processCpuMs() - cpuBefore;
  }
  state.counters["peak_MiB"] = peakMiB();
  state.counters["process_cpu_ms"] = cpu;
}

inline void nothing(Korpus&) {}

}  // namespace quillory::bench

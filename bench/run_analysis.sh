#!/bin/bash
# Runs every case of analysis_bench in a process of its own, so that each peak memory figure is the
# case's own, and prints one line per case: name, wall ms, CPU ms of the main thread, counters.
# With RUNS above 1 each case runs RUNS times in its process and the medians are printed.
#
#   bench/run_analysis.sh BUILD_DIR CORPUS [RUNS]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR CORPUS [RUNS]" >&2
  exit 2
fi
bench="$1/bench/analysis_bench"
corpus="$2"
runs="${3:-1}"
"$bench" "$corpus" --benchmark_list_tests=true | while read -r name; do
  case_name="${name%%/iterations:*}"
  filter="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
  "$bench" "$corpus" --benchmark_filter="$filter" --benchmark_format=csv \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null |
    awk -F, -v n="$case_name" -v runs="$runs" '
      NR > 1 && ((runs == 1 && $1 ~ /manual_time"$/) || (runs > 1 && $1 ~ /manual_time_median"$/)) {
        extra = ""
        for (i = 10; i <= NF; i++) if ($i != "") extra = extra " " $i
        printf "%-45s %9.1f ms wall %9.1f ms cpu %s\n", n, $3, $4, extra
      }'
done

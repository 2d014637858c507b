#!/bin/bash
# Runs every case of analysis_bench in a process of its own, so that each peak memory figure is the
# case's own, and prints one line per case: name, wall ms, CPU ms, peak MiB, counters.
#
#   bench/run_analysis.sh BUILD_DIR CORPUS
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR CORPUS" >&2
  exit 2
fi
bench="$1/bench/analysis_bench"
corpus="$2"
"$bench" "$corpus" --benchmark_list_tests=true | while read -r name; do
  case_name="${name%%/iterations:*}"
  filter="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
  "$bench" "$corpus" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
    awk -F, -v n="$case_name" 'NR > 1 && $1 ~ /manual_time/ {
      extra = ""
      for (i = 10; i <= NF; i++) if ($i != "") extra = extra " " $i
      printf "%-45s %9.1f ms wall %9.1f ms cpu %s\n", n, $3, $4, extra
    }'
done

#!/bin/bash
# Runs every case of analysis_bench in a process of its own, so that each time is that of a first
# search in a fresh process and each peak memory figure is the case's own. With ROUNDS above 1 the
# whole set runs ROUNDS times, one case after the other in every round, so that a slow spell of
# the machine touches all cases alike; the medians are printed, one line per case: name, wall ms,
# CPU ms of the main thread, counters. A case that has a limit of the file format beside it (the
# first frequency list, collocates and n-grams: one read of every token row; a concordance: one
# read and scan of every text with its pattern) also gets the median over the rounds of its time
# divided by the limit's time in the same round, for the wall time and for the user and system
# time of the whole process (process_cpu_ms), which a loaded machine inflates less.
#
#   bench/run_analysis.sh BUILD_DIR CORPUS [ROUNDS [CASES]]
#
# CASES, an extended regular expression, keeps the cases whose names it matches (the limits they
# are held to must match too), e.g. 'limit/read_token_rows|ngrams/'.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR CORPUS [ROUNDS [CASES]]" >&2
  exit 2
fi
bench="$1/bench/analysis_bench"
corpus="$2"
rounds="${3:-1}"
only="${4:-.}"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
mapfile -t cases < <("$bench" "$corpus" --benchmark_list_tests=true | grep -E -- "$only")
for ((round = 0; round < rounds; round++)); do
  for name in "${cases[@]}"; do
    filter="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
    "$bench" "$corpus" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
      awk -F, -v n="${name%%/iterations:*}" -v r="$round" '
        NR == 1 { for (i = 1; i <= NF; i++) if ($i == "\"process_cpu_ms\"") c = i; next }
        {
          extra = ""
          for (i = 10; i <= NF; i++) if ($i != "") extra = extra " " $i
          print n "\t" $3 "\t" $4 "\t" extra "\t" r "\t" (c ? $c : "")
        }' >>"$results"
  done
done
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
declare -A limit=(
  [freq/first_after_open]=limit/read_token_rows
  [conc/frequent/the]=limit/read_and_scan_texts/the
  [conc/rare/Jerusalem]=limit/read_and_scan_texts/rare
  [conc/ignore_case_whole_word/gott]=limit/read_and_scan_texts/gott
  [conc/ung_sorted_by_left_word]=limit/read_and_scan_texts/ung
  [colloc/frequent/the]=limit/read_token_rows
  [colloc/rare/Jerusalem]=limit/read_token_rows
  [ngrams/3]=limit/read_token_rows
  [ngrams/2-4]=limit/read_token_rows
)
# Medians per case, in the order of the cases; the counters are those of the last round.
for name in "${cases[@]}"; do
  n="${name%%/iterations:*}"
  rows=$(awk -F'\t' -v n="$n" '$1 == n' "$results")
  [ -n "$rows" ] || continue
  wall=$(cut -f2 <<<"$rows" | median)
  cpu=$(cut -f3 <<<"$rows" | median)
  extra=$(tail -n1 <<<"$rows" | cut -f4)
  ratio=""
  if [ -n "${limit[$n]:-}" ]; then
    # column 2: wall time; column 6: user and system time of the whole process
    ratioIn() {
      awk -F'\t' -v n="$n" -v l="${limit[$n]}" -v k="$1" '
        $1 == n { t[$5] = $k } $1 == l { b[$5] = $k }
        END { for (r in t) if (r in b && b[r] > 0) print t[r] / b[r] }' "$results" | median
    }
    wallRatio=$(ratioIn 2)
    cpuRatio=$(ratioIn 6)
    [ -z "$wallRatio" ] || ratio=$(printf "  %.2fx its limit (wall)" "$wallRatio")
    [ -z "$cpuRatio" ] || ratio="$ratio$(printf ", %.2fx (process cpu)" "$cpuRatio")"
  fi
  printf "%-45s %9.1f ms wall %9.1f ms cpu %s%s\n" "$n" "$wall" "$cpu" "$extra" "$ratio"
done

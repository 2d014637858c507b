#!/bin/bash
# Runs every case of keyword_bench in a process of its own (each time is that of a first run in a
# fresh process; each peak memory figure is the case's own), ROUNDS times in turn, and prints the
# medians: name, wall ms, CPU ms of the main thread, counters, and beside each case held to a
# limit the limit and the median over the rounds of its time divided by the limit's base in the
# same round:
#   keywords (cold)        1.5 x one read of every token row of corpus and reference
#   keywords (warm)        0.5 s
#   freq with dispersion   2 x one read of every token row of the corpus
#   plot of "the"          1.5 x the concordance of the same search
#
#   bench/run_keywords.sh BUILD_DIR CORPUS REFERENCE [ROUNDS]
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD_DIR CORPUS REFERENCE [ROUNDS]" >&2
  exit 2
fi
bench="$1/bench/keyword_bench"
corpus="$2"
reference="$3"
rounds="${4:-1}"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
mapfile -t cases < <("$bench" "$corpus" "$reference" --benchmark_list_tests=true)
for ((round = 0; round < rounds; round++)); do
  for name in "${cases[@]}"; do
    filter="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
    "$bench" "$corpus" "$reference" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
      awk -F, -v n="${name%%/iterations:*}" -v r="$round" 'NR > 1 {
        extra = ""
        for (i = 10; i <= NF; i++) if ($i != "") extra = extra " " $i
        print n "\t" $3 "\t" $4 "\t" extra "\t" r
      }' >>"$results"
  done
done
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
# case -> "base factor": the limit is factor times the base case's time in the same round.
declare -A limit=(
  [keywords/cold]="limit/read_token_rows_of_both 1.5"
  [keywords/cold/fold]="limit/read_token_rows_of_both 1.5"
  [freq_dispersion]="limit/read_token_rows 2"
  [freq_dispersion/fold]="limit/read_token_rows 2"
  [plot/the]="limit/conc/the 1.5"
)
# case -> an absolute limit in ms.
declare -A absolute=(
  [keywords/warm]=500
  [keywords/warm/fold]=500
  [plot/paint_every_text]=1000
)
for name in "${cases[@]}"; do
  n="${name%%/iterations:*}"
  rows=$(awk -F'\t' -v n="$n" '$1 == n' "$results")
  [ -n "$rows" ] || continue
  wall=$(cut -f2 <<<"$rows" | median)
  cpu=$(cut -f3 <<<"$rows" | median)
  extra=$(tail -n1 <<<"$rows" | cut -f4)
  verdict=""
  if [ -n "${limit[$n]:-}" ]; then
    read -r base factor <<<"${limit[$n]}"
    ratio=$(awk -F'\t' -v n="$n" -v l="$base" '
      $1 == n { t[$5] = $2 } $1 == l { b[$5] = $2 }
      END { for (r in t) if (r in b && b[r] > 0) print t[r] / b[r] }' "$results" | median)
    [ -z "$ratio" ] || verdict=$(awk -v r="$ratio" -v f="$factor" -v b="$base" \
      'BEGIN { printf "  %.2fx %s (limit %sx: %s)", r, b, f, r <= f ? "within" : "OVER" }')
  elif [ -n "${absolute[$n]:-}" ]; then
    verdict=$(awk -v w="$wall" -v l="${absolute[$n]}" \
      'BEGIN { printf "  (limit %d ms: %s)", l, w <= l ? "within" : "OVER" }')
  fi
  printf "%-34s %9.1f ms wall %9.1f ms cpu %s%s\n" "$n" "$wall" "$cpu" "$extra" "$verdict"
done

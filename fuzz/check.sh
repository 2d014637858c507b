#!/usr/bin/env bash
# Builds the fuzz targets with clang and checks each of them:
#   fuzz/check.sh [SECONDS]
# Every target runs once over its seeds and must reach at least the number of edges written in
# fuzz/<target>/edge-floor (libFuzzer's "cov:" count); then, if SECONDS is given, it fuzzes for
# that many seconds from its seeds. A floor not reached, a crash, a sanitizer report, a leak or a
# hang makes the check fail; what a run found is kept in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-0}"
build=build/fuzz
targets=(docx html odt pattern pdf pickle settings)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_FUZZ=ON \
  -DQUILLORY_SANITIZE=ON -DQUILLORY_BUILD_TESTS=OFF -DQUILLORY_BUILD_BENCH=OFF \
  -DQUILLORY_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/%/_fuzzer}"

# The folder of committed seeds of a target; the ODT seeds are made from the test fixtures and
# the legacy corpus fixtures are the pickle seeds.
seeds_of() {
  case "$1" in
    odt)
      python3 fuzz/odt/make_seeds.py "$build/seeds/odt" >/dev/null
      echo "$build/seeds/odt"
      ;;
    pickle) echo tests/corpus/legacy ;;
    *) echo "fuzz/$1/seeds" ;;
  esac
}

rm -rf "$build/findings" "$build/work"
mkdir -p "$build/findings"
failed=()
# Marks a target as failed, with the reason and the end of its log.
fail() {
  echo "fuzz: $1" >&2
  tail -n 30 "$log" >&2
  failed+=("$target")
}
for target in "${targets[@]}"; do
  fuzzer="$build/fuzz/$target/${target}_fuzzer"
  seeds="$(seeds_of "$target")"
  floor="$(cat "fuzz/$target/edge-floor")"
  log="$build/findings/$target.log"
  common=(-timeout=25 -artifact_prefix="$build/findings/$target-")
  if ! "$fuzzer" "${common[@]}" -runs=0 "$seeds" >"$log" 2>&1; then
    fail "$target fails on its seeds (see $log)"
    continue
  fi
  edges="$(sed -n 's/.*\(INITED\|DONE\) *cov: \([0-9]*\).*/\2/p' "$log" | tail -n 1)"
  if [ -z "$edges" ] || [ "$edges" -lt "$floor" ]; then
    fail "$target reaches ${edges:-no} edges on its seeds, fewer than its floor $floor"
    continue
  fi
  echo "fuzz: $target reaches $edges edges on its seeds (floor $floor)"
  [ "$seconds" -gt 0 ] || continue
  dict=()
  [ -f "fuzz/$target/$target.dict" ] && dict=(-dict="fuzz/$target/$target.dict")
  mkdir -p "$build/work/$target"
  if ! "$fuzzer" "${common[@]}" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    "$build/work/$target" "$seeds" >>"$log" 2>&1; then
    fail "$target found a fault in ${seconds} s (see $log and $build/findings)"
    continue
  fi
  echo "fuzz: $target ran ${seconds} s, $(sed -n 's/^stat::number_of_executed_units: //p' "$log") inputs, no fault"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi

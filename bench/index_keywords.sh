#!/bin/bash
# The keywords and the dispersion measures with the corpus index against reading every token row,
# measured with /usr/bin/time -v on two existing corpus files: `keywords TARGET REFERENCE` and
# `freq TARGET --dispersion --min 100`, each RUNS times (default 3) with the indexes of both
# corpora and with --no-index, and a check that both give the same bytes.
#
#   bench/index_keywords.sh BUILD_DIR TARGET REFERENCE [RUNS]
#
# The corpora are copied to a temporary folder, indexed there with `quillory-cli index` (the
# originals are only read) and removed at the end. Set PIN="taskset -c 2,3" to run every case on
# two cores. Use a Release build.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD_DIR TARGET REFERENCE [RUNS]" >&2
  exit 2
fi
cli="$(cd "$1" && pwd)/src/cli/quillory-cli"
runs="${4:-3}"
work="$(mktemp -d "${TMPDIR:-/tmp}/index-keywords.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache" LC_ALL=C.UTF-8
unset QUILLORY_NO_INDEX
read -r -a pin <<<"${PIN:-}"
mkdir "$work/t" "$work/r"
target="$work/t/$(basename "$2")"
reference="$work/r/$(basename "$3")"
cp "$2" "$target"
cp "$3" "$reference"
# Runs the command, prints "label<TAB>seconds<TAB>peak MiB".
measure() {
  local label="$1"
  shift
  /usr/bin/time -v "${pin[@]}" "$@" >"$work/out" 2>"$work/time.log"
  awk -F': ' -v label="$label" '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { kb = $2 }
    END { printf "%s\t%.2f s\t%.0f MiB\n", label, s, kb / 1024 }' "$work/time.log"
}
measure "index $(basename "$2")" "$cli" index "$target"
measure "index $(basename "$3")" "$cli" index "$reference"
cases=("keywords $target $reference" "freq $target --dispersion --min 100")
for command in "${cases[@]}"; do
  label="${command//$work\/[tr]\//}"
  for run in $(seq "$runs"); do
    # shellcheck disable=SC2086
    measure "$label (index, run $run)" "$cli" $command
    cp "$work/out" "$work/indexed"
    # shellcheck disable=SC2086
    measure "$label (no index, run $run)" "$cli" $command --no-index
    cmp -s "$work/out" "$work/indexed" || echo "$label: the index gave another output" >&2
  done
done

#!/bin/bash
# The corpus index against reading every token row, measured with /usr/bin/time -v on a generated
# corpus: the time and peak memory of building the index, its size beside the corpus file's, the
# frequency list with and without it (three kinds of list), and adding ten small texts to the
# corpus with the update of its index (a segment appended) and without an index
# (QUILLORY_NO_INDEX=1).
#
#   bench/index_freq.sh BUILD_DIR [MILLION_TOKENS]
#
# The texts (MILLION_TOKENS, default 5, in texts of 10,000 tokens over a vocabulary of 200,000
# forms of Zipfian frequency, some capitalised) and the corpus are written to a temporary folder
# and removed at the end. Use a Release build.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [MILLION_TOKENS]" >&2
  exit 2
fi
cli="$(cd "$1" && pwd)/src/cli/quillory-cli"
million="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache" LC_ALL=C.UTF-8
unset QUILLORY_NO_INDEX
python3 - "$work" "$million" <<'PY'
import os, random, sys
work, million = sys.argv[1], int(sys.argv[2])
random.seed(7)
letters = "abcdefghijklmnopqrstuvwxyzäöüß"
vocabulary = ["".join(random.choice(letters) for _ in range(random.randint(2, 11)))
              for _ in range(200000)]
weights = [1.0 / (rank + 1) for rank in range(len(vocabulary))]
os.makedirs(os.path.join(work, "texts"))
os.makedirs(os.path.join(work, "more"))
def text(tokens):
    words = random.choices(vocabulary, weights, k=tokens)
    return " ".join(w.capitalize() if random.random() < 0.1 else w for w in words) + "\n"
for i in range(million * 100):
    with open(os.path.join(work, "texts", "t%05d.txt" % i), "w") as out:
        out.write(text(10000))
for i in range(10):
    with open(os.path.join(work, "more", "m%02d.txt" % i), "w") as out:
        out.write(text(1000))
PY
# Runs the command, prints "label<TAB>seconds<TAB>peak MiB".
measure() {
  local label="$1"
  shift
  /usr/bin/time -v "$@" >"$work/out" 2>"$work/time.log"
  awk -F': ' -v label="$label" '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { kb = $2 }
    END { printf "%s\t%.2f s\t%.0f MiB\n", label, s, kb / 1024 }' "$work/time.log"
}
corpus="$work/c.crp3"
"$cli" new "$corpus"
"$cli" add "$corpus" "$work/texts" 2>/dev/null
cp "$corpus" "$work/copy.crp3"
"$cli" info "$corpus"
lists=("" "--fold" "--sort alpha --min 2")
for options in "${lists[@]}"; do
  # shellcheck disable=SC2086
  measure "freq $options (no index)" "$cli" freq "$corpus" $options --no-index
  cp "$work/out" "$work/scanned"
done
measure "index (build)" "$cli" index "$corpus"
corpus_bytes=$(stat -c %s "$corpus")
index_bytes=$(du -sb "$corpus.idx" | cut -f1)
awk -v c="$corpus_bytes" -v i="$index_bytes" 'BEGIN {
  printf "sizes\tcorpus %.1f MiB\tindex %.1f MiB\t%.1f %% of the corpus\n", c / 1048576, i / 1048576, 100 * i / c }'
for options in "${lists[@]}"; do
  # shellcheck disable=SC2086
  measure "freq $options (index)" "$cli" freq "$corpus" $options
  # shellcheck disable=SC2086
  "$cli" freq "$corpus" $options --no-index >"$work/scanned"
  cmp -s "$work/out" "$work/scanned" || echo "freq $options: the index gave another list" >&2
done
measure "add 10 texts (index updated)" "$cli" add "$corpus" "$work/more"
QUILLORY_NO_INDEX=1 measure "add 10 texts (no index)" "$cli" add "$work/copy.crp3" "$work/more"
echo "segments after the add: $(grep -c '^segment ' "$corpus.idx/manifest")"
measure "freq (index, after the add)" "$cli" freq "$corpus"
"$cli" freq "$corpus" --no-index >"$work/scanned"
cmp -s "$work/out" "$work/scanned" || echo "freq after the add: the index gave another list" >&2

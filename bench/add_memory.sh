#!/bin/bash
# Peak memory of adding one large single-line text with quillory-cli, measured by /usr/bin/time -v,
# against the limit it is held to: LIMIT times the size of the text (default 3).
#
#   bench/add_memory.sh BUILD_DIR [MEGABYTES] [LIMIT]
#
# The text (MEGABYTES of words separated by spaces, no line break; default 900) and the corpus are
# written to a temporary folder and removed at the end. Use a Release build.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [MEGABYTES] [LIMIT]" >&2
  exit 2
fi
cli="$(cd "$1" && pwd)/src/cli/quillory-cli"
megabytes="${2:-900}"
limit="${3:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Words of 1 to 12 letters with a few typographic quotes and dashes, which normalisation replaces.
python3 - "$work/text.txt" "$megabytes" <<'PY'
import random, sys
path, megabytes = sys.argv[1], int(sys.argv[2])
random.seed(1)
words = ["".join(random.choice("abcdefghijklmnopqrstuvwxyzäöü") for _ in range(random.randint(1, 12)))
         for _ in range(50000)] + ["„Zitat“", "—", "‚so‘"]
chunk = " ".join(random.choice(words) for _ in range(200000)).encode() + b" "
with open(path, "wb") as out:
    written = 0
    while written < megabytes * 1000000:
        piece = chunk[: megabytes * 1000000 - written]
        out.write(piece)
        written += len(piece)
PY
size=$(stat -c %s "$work/text.txt")
"$cli" new "$work/c.crp3"
/usr/bin/time -v "$cli" add "$work/c.crp3" "$work/text.txt" 2> "$work/time.log"
peak_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.log")
elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time.log")
awk -v kb="$peak_kb" -v size="$size" -v limit="$limit" -v elapsed="$elapsed" 'BEGIN {
  peak = kb * 1024; multiple = peak / size
  printf "text: %.1f MB\npeak: %.1f MB (%.2f times the text; limit %s times)\nwall clock: %s\n",
         size / 1e6, peak / 1e6, multiple, limit, elapsed
  exit multiple <= limit ? 0 : 1 }'

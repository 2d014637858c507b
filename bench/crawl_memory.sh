#!/bin/bash
# Peak memory of crawling one very large page of links: a page of SIZE_MB megabytes (default 200)
# made of "<a href=...>" elements, served by a web server on 127.0.0.1 only, crawled with
# "--pages 2" (the page, then one of its links) into a new corpus. Prints the maximum resident
# set size that /usr/bin/time -v reports, and the limit it is held to: 6 times the page (the page,
# its decoded copy, the stored text with its token rows, and the queue of its distinct links).
# Exits with status 1 when the peak is above the limit.
#
#   bench/crawl_memory.sh BUILD_DIR [SIZE_MB]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SIZE_MB]" >&2
  exit 2
fi
cli="$(cd "$1" && pwd)/src/cli/quillory-cli"
size_mb="${2:-200}"
work="$(mktemp -d)"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/site/p"
echo "<p>one page</p>" > "$work/site/p/0.html"
python3 - "$work/site/links.html" "$size_mb" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
with open(path, "w") as out:
    out.write("<html><body>\n")
    written, i = 0, 0
    while written < size:
        line = '<a href="/p/%d.html">link %d</a>\n' % (i, i)
        out.write(line)
        written += len(line)
        i += 1
    out.write("</body></html>\n")
PY
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
  if python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/p/0.html')" 2>/dev/null; then break; fi
  sleep 0.1
done
"$cli" new "$work/c.crp3"
/usr/bin/time -v "$cli" crawl "$work/c.crp3" "http://127.0.0.1:$port/links.html" --pages 2 \
  2> "$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
elapsed=$(awk -F': ' '/Elapsed/ {print $2}' "$work/time.txt")
echo "page: ${size_mb} MB of links; stored: $("$cli" info "$work/c.crp3" | tr '\n' ' ')"
limit_mb=$((size_mb * 6))
echo "peak resident memory: $((peak_kb / 1024)) MB (limit: 6 x the page, $limit_mb MB); elapsed: $elapsed"
[ $((peak_kb / 1024)) -le "$limit_mb" ]

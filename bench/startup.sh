#!/bin/bash
# Time from process start to the main window shown, in milliseconds: each run starts startup_bench
# (the program's own start-up) as a new process with a settings file in place (no first-run
# greeting) and reads the clock the program prints when the window is first exposed. Prints every
# run and the median. Without a DISPLAY it runs everything inside one Xvfb server.
#
#   bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [RUNS]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
runs="${2:-11}"
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
bench="$build/bench/startup_bench"
programs="$build/src/app"
# A settings file as a later run finds it (the missing keys take their defaults).
printf '{\n  "Benutzersprache": "en"\n}' > "$home/.Quillory.ini"
times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  shown=$("$bench" "$home" "$programs")
  times+=($(((shown - start) / 1000)))
done
printf '%s\n' "${times[@]}" | sort -n | awk '
  { t[NR] = $1; printf "run: %.1f ms\n", $1 / 1000 }
  END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "median: %.1f ms over %d runs\n", m / 1000, NR }'

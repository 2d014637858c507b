#!/bin/bash
# How the cost of each analysis grows with the corpus, with the corpus index and without it
# (QUILLORY_NO_INDEX=1, or --no-index where the command has it), on corpora of 10, 50 and 250
# million tokens; the figures beside their limits, and an estimate for a billion tokens.
#
#   bench/index_scale.sh BUILD_DIR DATA_DIR
#
# BUILD_DIR is a Release build. DATA_DIR receives (once; a later run reuses what is there):
#   medium/, large/, base/    texts of make-corpora.sh (MAKE_CORPORA, by default
#                             ../shared/corpora/make-corpora.sh beside the source tree): about
#                             10 and 50 million tokens of real texts, and the texts they repeat
#   large-x5/copy1..copy5     the large folder five times under other paths (hard links)
#   reference/                the German and French texts of base/ repeated to about 50 million
#                             tokens (hard links): the reference corpus of the keywords
#   corpora/10m.crp3 50m.crp3 250m.crp3 reference.crp3
#                             corpora of medium/, large/, large-x5/ and reference/
#   add/                      ten small texts of base/, added to copies of each corpus
# Every run builds each corpus's index anew (a measured case) and measures, one after the other:
# the frequency list in each order and folded, its dispersion, the concordance of a rare word
# (RARE_WORD, default Abiezer: a few hundred hits at 250 million tokens; its hit count is
# printed), the count of its hits (where conc has --count), the concordance of "the",
# \b\w+ung\b sorted by the word before the hit, the collocates of "the", trigrams, n-grams of
# 2 to 4 tokens, the keywords against the reference, and adding the ten texts to a copy of the
# corpus with its index and to a copy without one (the copies are removed again). Each case
# runs in a process of its own under /usr/bin/time -v (wall time, peak resident memory) with
# its output thrown away; one that takes less than a second runs three times and its median run
# counts (adding runs once). PIN="taskset -c 11-14" runs every measured command on those cores.
#
# Printed: the table of every figure with its limit, the index's size beside the corpus file's,
# the ratios that have limits, and for a billion tokens a straight line through the 50 and 250
# million figures. Written: DATA_DIR/index-scale.tsv (every measurement) and
# DATA_DIR/index-scale-table.tsv (the printed table).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR DATA_DIR" >&2
  exit 2
fi
cli="$(cd "$1" && pwd)/src/cli/quillory-cli"
[ -x "$cli" ] || {
  echo "$0: no quillory-cli in $1/src/cli" >&2
  exit 2
}
mkdir -p "$2"
data="$(cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
make_corpora="${MAKE_CORPORA:-$here/../../shared/corpora/make-corpora.sh}"
rare="${RARE_WORD:-Abiezer}"
read -r -a pin <<<"${PIN:-}"
export XDG_CACHE_HOME="$data/cache" LC_ALL=C.UTF-8
unset QUILLORY_NO_INDEX
log() { printf '[index-scale %s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }

# ---------------------------------------------------------------- texts and corpora
missing=()
for target in medium large; do
  [ -d "$data/$target" ] || missing+=("$target")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ -x "$make_corpora" ] || {
    echo "$0: $data lacks ${missing[*]} and there is no $make_corpora (set MAKE_CORPORA)" >&2
    exit 2
  }
  log "make-corpora.sh ${missing[*]}"
  "$make_corpora" "$data" "${missing[@]}"
fi
for i in 1 2 3 4 5; do
  if [ ! -d "$data/large-x5/copy$i" ]; then
    mkdir -p "$data/large-x5"
    rm -rf "$data/large-x5/.tmp"
    cp -al "$data/large" "$data/large-x5/.tmp"
    mv "$data/large-x5/.tmp" "$data/large-x5/copy$i"
  fi
done
if [ ! -d "$data/reference" ]; then
  # rounds of the German and French base texts in name order until 50 million tokens,
  # named as make-corpora.sh names its rounds
  log "reference texts"
  rm -rf "$data/.tmp-reference"
  mkdir "$data/.tmp-reference"
  LC_ALL=C sort -t "$(printf '\t')" -k3,3 "$data/base.tsv" |
    awk -F'\t' '$3 ~ /^(de|fr)-/ { name[++n] = $3; tokens[n] = $2 }
      END {
        for (r = 1; total < 50000000; r++)
          for (i = 1; i <= n && total < 50000000; i++) {
            printf "%s\tr%02d-%s\n", name[i], r, name[i]
            total += tokens[i]
          }
      }' |
    while IFS="$(printf '\t')" read -r name copy; do
      ln "$data/base/$name" "$data/.tmp-reference/$copy"
    done
  mv "$data/.tmp-reference" "$data/reference"
fi
if [ ! -d "$data/add" ]; then
  rm -rf "$data/.tmp-add"
  mkdir "$data/.tmp-add"
  find "$data/base" -name '*.txt' -size +4k -size -16k -printf '%f\n' | LC_ALL=C sort | awk 'NR <= 10' |
    while read -r name; do cp "$data/base/$name" "$data/.tmp-add/"; done
  mv "$data/.tmp-add" "$data/add"
fi
# corpus NAME SOURCE...: builds corpora/NAME.crp3 of the sources unless it is there
corpus() {
  local file="$data/corpora/$1.crp3"
  shift
  [ -f "$file" ] && return
  log "building $file"
  mkdir -p "$data/corpora"
  rm -f "$file.part" "$file.part-journal"
  "$cli" new "$file.part"
  "$cli" add "$file.part" "$@" 2>&1 | tail -n 1 >&2
  mv "$file.part" "$file"
}
corpus 10m "$data/medium"
corpus 50m "$data/large"
corpus 250m "$data/large-x5"/copy{1..5}
corpus reference "$data/reference"
reference="$data/corpora/reference.crp3"
log "indexing the reference"
"$cli" index "$reference" >/dev/null

# ---------------------------------------------------------------- measuring
results="$data/index-scale.tsv"
scratch="$data/scratch"
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
printf 'size\tcase\tmode\tseconds\tpeak_mib\texit\n' >"$results"
# measure SIZE CASE MODE RUNS COMMAND...: runs the command and records its wall time and peak
# memory; a command that takes less than a second runs up to RUNS times and its median run is
# kept (a tenth of a second is a large part of such a figure)
measure() {
  local size="$1" name="$2" mode="$3" runs="$4" run status
  shift 4
  : >"$scratch/runs"
  for ((run = 1; run <= runs; run++)); do
    status=0
    /usr/bin/time -v "${pin[@]}" "$@" >/dev/null 2>"$scratch/time.log" || status=$?
    awk -F': ' -v status="$status" '
      /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
      /Maximum resident set size/ { kb = $2 }
      END { printf "%.3f\t%.0f\t%s\n", s, kb / 1024, status }' "$scratch/time.log" >>"$scratch/runs"
    if [ "$status" -ne 0 ]; then
      grep -v '^[[:space:]]' "$scratch/time.log" >&2 || true
      tail -n 1 "$scratch/runs" >"$scratch/failed"
      mv "$scratch/failed" "$scratch/runs"
      break
    fi
    awk -F'\t' 'END { exit !($1 < 1) }' "$scratch/runs" || break
  done
  # the name through the environment: awk -v would read its backslashes as escapes
  sort -g "$scratch/runs" | label="$size	$name	$mode	" awk '
    { run[NR] = $0 } END { print ENVIRON["label"] run[int((NR + 1) / 2)] }' | tee -a "$results" >&2
}
# knows COMMAND OPTION: whether `quillory-cli COMMAND --help` names OPTION
knows() {
  local help
  help="$("$cli" "$1" --help 2>&1 || true)"
  [[ "$help" == *"$2"* ]]
}
cases=(
  "freq|freq @"
  "freq --sort alpha|freq @ --sort alpha"
  "freq --sort retro|freq @ --sort retro"
  "freq --fold|freq @ --fold"
  "freq --dispersion --min 100|freq @ --dispersion --min 100"
  "conc $rare (rare)|conc @ $rare --whole-word"
  "conc $rare --count|conc @ $rare --whole-word --count"
  "conc the|conc @ the --whole-word"
  "conc \\b\\w+ung\\b --sort left|conc @ \\b\\w+ung\\b --sort left"
  "colloc the|colloc @ the"
  "ngrams --size 3|ngrams @ --size 3"
  "ngrams --size 2-4|ngrams @ --size 2-4"
  "keywords REFERENCE|keywords @ $reference"
)
for size in 10m 50m 250m; do
  corpus="$data/corpora/$size.crp3"
  log "$size: $corpus"
  measure "$size" "index (build)" index 3 "$cli" index "$corpus"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "corpus file" bytes "$(stat -c %s "$corpus")" "" 0 >>"$results"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "index folder" bytes "$(du -sb "$corpus.idx" | cut -f1)" "" 0 >>"$results"
  hits="$("$cli" conc "$corpus" "$rare" --whole-word | wc -l)"
  log "$size: $rare has $hits hits"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "conc $rare (rare)" hits "$hits" "" 0 >>"$results"
  if knows conc --count && [ "$("$cli" conc "$corpus" "$rare" --whole-word --count)" != "$hits" ]; then
    log "$size: conc --count of $rare does not print $hits"
  fi
  for entry in "${cases[@]}"; do
    name="${entry%%|*}"
    read -r -a words <<<"${entry#*|}"
    command=("${words[0]}")
    for word in "${words[@]:1}"; do
      [ "$word" = @ ] && word="$corpus"
      command+=("$word")
    done
    if [[ "${words[*]}" == *--count* ]] && ! knows conc --count; then
      log "$size: $name skipped: conc has no --count"
      continue
    fi
    measure "$size" "$name" index 3 "$cli" "${command[@]}"
    if knows "${command[0]}" --no-index; then
      measure "$size" "$name" scan 3 "$cli" "${command[@]}" --no-index
    else
      QUILLORY_NO_INDEX=1 measure "$size" "$name" scan 3 "$cli" "${command[@]}"
    fi
  done
  # adding ten small texts: to a copy with the index, and to a copy without an index
  mkdir "$scratch/with" "$scratch/without"
  cp "$corpus" "$scratch/with/c.crp3"
  cp -r "$corpus.idx" "$scratch/with/c.crp3.idx"
  measure "$size" "add 10 texts" index 1 "$cli" add "$scratch/with/c.crp3" "$data/add"
  rm -rf "$scratch/with"
  cp "$corpus" "$scratch/without/c.crp3"
  QUILLORY_NO_INDEX=1 measure "$size" "add 10 texts" scan 1 "$cli" add "$scratch/without/c.crp3" "$data/add"
  rm -rf "$scratch/without"
done

# ---------------------------------------------------------------- the table
table="$data/index-scale-table.tsv"
rare="$rare" awk -F'\t' '
  NR == 1 { next }
  $1 != "" {
    key = $2 SUBSEP $3
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    t[key, $1] = $4; m[key, $1] = $5; failed[key, $1] = ($6 != 0)
  }
  function cell(key, size) {
    if (!((key, size) in t)) return "-"
    if (failed[key, size]) return "failed"
    return sprintf("%.2f s, %d MiB", t[key, size], m[key, size])
  }
  # the limits at 250 million tokens of the cases that have one
  function limit(name) {
    if (name ~ /^freq( --sort| --fold|$)/) return 0.5
    if (name ~ /--count$/) return 0.1
    if (name ~ /\(rare\)$/) return 0.3
    if (name ~ /ung/) return 8
    if (name == "colloc the") return 5
    if (name == "ngrams --size 3") return 12
    if (name ~ /^keywords/) return 1
    return ""
  }
  function verdict(ok) { return ok ? "ok" : "OVER" }
  # a straight line through the 50 and 250 million figures, at a billion (never below the
  # 250 million figure, where noise makes the line fall)
  function at1g(v50, v250,    v) {
    v = v250 + (v250 - v50) * (1000 - 250) / (250 - 50)
    return v < v250 ? v250 : v
  }
  BEGIN { OFS = "\t"; rare = ENVIRON["rare"] }
  END {
    print "case", "mode", "10M", "50M", "250M", "limit at 250M", "", "1G (estimate)", "limit at 1G", ""
    for (i = 1; i <= n; i++) {
      key = order[i]
      split(key, part, SUBSEP)
      name = part[1]; mode = part[2]
      if (mode == "bytes" || mode == "hits") continue
      lim = limit(name); check = ""; text = ""; est = ""; check1g = ""
      if (mode == "index" && name !~ /^add/ && name !~ /^index/ && ((key, "250m") in t)) {
        text = (lim == "" ? "" : "< " lim " s, ") "< 2048 MiB"
        ok = !failed[key, "250m"] && m[key, "250m"] < 2048 && (lim == "" || t[key, "250m"] < lim)
        check = verdict(ok)
      }
      if (mode == "index" && name !~ /^add/ && ((key, "50m") in t) && ((key, "250m") in t) &&
          !failed[key, "50m"] && !failed[key, "250m"]) {
        et = at1g(t[key, "50m"], t[key, "250m"]); em = at1g(m[key, "50m"], m[key, "250m"])
        est = sprintf("%.1f s, %d MiB", et, em)
        if (name !~ /^index/) check1g = verdict(et < 30 && em < 8192)
      }
      print name, mode, cell(key, "10m"), cell(key, "50m"), cell(key, "250m"), text, check, est,
            (check1g == "" ? "" : "< 30 s, < 8192 MiB"), check1g
    }
    print ""
    print "ratio", "", "10M", "50M", "250M", "limit", "", "", "", ""
    # the growth from 10 to 250 million tokens
    for (i = 1; i <= n; i++) {
      key = order[i]
      split(key, part, SUBSEP)
      if (part[2] != "index") continue
      if (part[1] ~ /^freq( --sort| --fold|$)/) lim = 1.5
      else if (part[1] ~ /\(rare\)$/) lim = 2
      else continue
      if (!t[key, "10m"] || failed[key, "10m"] || failed[key, "250m"]) continue
      r = t[key, "250m"] / t[key, "10m"]
      print part[1] ": time at 250M / at 10M", "", "", "", sprintf("%.2f", r), "<= " lim, verdict(r <= lim), "", "", ""
    }
    split("10m 50m 250m", sizes, " ")
    key = "conc " rare " (rare)" SUBSEP "hits"
    print "conc " rare " (rare): hits", "", t[key, "10m"], t[key, "50m"], t[key, "250m"], "", "", "", "", ""
    line = "index folder / corpus file"; cells = ""; ok = 1
    for (s = 1; s <= 3; s++) {
      z = sizes[s]
      c = t["corpus file", "bytes", z]; x = t["index folder", "bytes", z]
      if (c) { cells = cells sprintf("%.1f %% (%.0f of %.0f MiB)", 100 * x / c, x / 1048576, c / 1048576); ok = ok && x <= 0.3 * c }
      cells = cells (s < 3 ? "\t" : "")
    }
    print line, "", cells, "<= 30 %", verdict(ok), "", "", ""
    cells = ""; ok = 1
    for (s = 1; s <= 3; s++) {
      z = sizes[s]
      a = t["add 10 texts", "index", z]; b = t["add 10 texts", "scan", z]
      if (b) { cells = cells sprintf("%.2f", a / b); ok = ok && a <= 1.3 * b }
      cells = cells (s < 3 ? "\t" : "")
    }
    print "add 10 texts: with index / without", "", cells, "<= 1.3", verdict(ok), "", "", ""
  }' "$results" >"$table"
column -t -s "$(printf '\t')" "$table"
log "every measurement in $results, the table in $table"

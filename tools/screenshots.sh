#!/usr/bin/env bash
# Makes the pictures and the examples of the user guide (doc/guide.md) from the real program:
#   tools/screenshots.sh [BUILD_FOLDER]        (default build/release, a Release build)
# It builds a small corpus with quillory-cli from texts of this repository (README.md,
# DEVELOPERS.md, doc/crp3-format.md, History.txt and documents among the test fixtures), a small
# web site (an index and three pages) served by a local server on 127.0.0.1 and a second corpus
# merged into the first, and a reference corpus for the keywords (LICENSE alone); then it starts
# the desktop program on that corpus under Xvfb with openbox, HOME pointing to a scratch folder,
# drives it with xdotool and saves one PNG per picture into doc/images/. Before that it runs the
# quillory-cli commands of the guide's examples on the same corpora and writes them, with what
# they print, into doc/guide.md (see "the examples of the guide" below), so that the figures of
# the text are those of the pictures.
# Needs: Xvfb, openbox, xdotool, ImageMagick (import, convert), python3 (the web server), curl;
# tools/install-deps.sh --tools installs them.
#
# Every picture is one function shot_NAME below that brings the window into the state to show
# and ends with `snap NAME` (which saves doc/images/NAME.png); the list PICTURES names them in
# the order they are made, each starting from the window as the one before left it. To add a
# picture, write a function such as shot_ngrams below (click_tab counts the tabs from 0 and finds
# them in tab_x, the middle of each tab's title in English, where a new tab adds its place; click
# takes coordinates inside the main window, which fills the 1280x720 screen without a frame: take
# them from a picture), add its NAME to PICTURES, run the script and look at the new picture
# before committing it. Running the script twice on the same tree gives the same pixels and the
# same guide.
# The scratch folder (QUILLORY_SHOTS_DIR, default /tmp/quillory-guide) is deleted first; the web
# server listens on 127.0.0.1:QUILLORY_SHOTS_PORT (default 18631).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
app=$build/src/app/quillory
cli=$build/src/cli/quillory-cli
images=$root/doc/images
scratch=${QUILLORY_SHOTS_DIR:-/tmp/quillory-guide}
port=${QUILLORY_SHOTS_PORT:-18631}
site=http://127.0.0.1:$port
PICTURES=(corpus corpus-menu web-window word-forms concordance query-editor citation export-menu
  collocates ngrams keywords dispersion-plot)

for tool in Xvfb openbox xdotool import convert python3 curl; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing" >&2; exit 1; }
done
if [ ! -x "$app" ] || [ ! -x "$cli" ]; then
  echo "screenshots.sh: build $app and $cli first" >&2
  exit 1
fi

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# --- the texts, the web pages and the corpora ---------------------------------------------------

# A small web site: an index page linking to one page per section of DEVELOPERS.md.
make_site() {
  mkdir -p "$scratch/site"
  python3 - "$root/DEVELOPERS.md" "$scratch/site" <<'EOF'
import html, pathlib, re, sys
source, site = pathlib.Path(sys.argv[1]).read_text(), pathlib.Path(sys.argv[2])
sections = re.split(r"^## ", source, flags=re.M)[1:4]
links = []
for number, section in enumerate(sections, 1):
    title, _, body = section.partition("\n")
    paragraphs = [p for p in re.split(r"\n\s*\n", body) if p.strip() and "|" not in p]
    page = "".join(f"<p>{html.escape(p)}</p>\n" for p in paragraphs)
    (site / f"page{number}.html").write_text(
        f"<html><head><title>{html.escape(title)}</title></head><body><h1>{html.escape(title)}"
        f"</h1>\n{page}</body></html>\n")
    links.append(f'<li><a href="page{number}.html">{html.escape(title)}</a></li>')
(site / "index.html").write_text(
    "<html><head><title>Developing Quillory</title></head><body><h1>Developing Quillory</h1>"
    f"<ul>{''.join(links)}</ul></body></html>\n")
EOF
}

# The texts never include doc/guide.md, which the examples change: a second run gives the same
# corpus, the same figures and the same pictures.
make_corpora() {
  local texts=$scratch/texts fixtures=$root/tests/textimport
  mkdir -p "$texts" "$scratch/home"
  cp "$root/README.md" "$texts/readme.md"
  cp "$root/DEVELOPERS.md" "$texts/developers.md"
  cp "$root/doc/crp3-format.md" "$texts/file-format.md"
  cp "$root/History.txt" "$texts/history.txt"
  cp "$root/LICENSE" "$texts/licence.txt"
  cp "$fixtures/odt/paragraphs.odt" "$fixtures/fixtures/content.docx" \
    "$fixtures/fixtures/two_pages.pdf" "$texts/"

  python3 -m http.server "$port" --bind 127.0.0.1 --directory "$scratch/site" \
    >"$scratch/server.log" 2>&1 &
  pids+=($!)
  local tries=0
  until curl -fs "$site/index.html" >/dev/null; do
    ((++tries < 50)) || { echo "screenshots.sh: no web server on $site" >&2; exit 1; }
    sleep 0.1
  done

  cd "$texts"
  "$cli" new "$scratch/guide.crp3"
  "$cli" add "$scratch/guide.crp3" "$texts/readme.md" "$texts/developers.md" \
    "$texts/file-format.md" "$texts/history.txt"
  "$cli" crawl "$scratch/guide.crp3" "$site/index.html" --pages 4
  # A second corpus of documents, merged into the first; the licence alone is the reference
  # corpus of the keyword example in the guide.
  "$cli" new "$scratch/documents.crp3"
  "$cli" add "$scratch/documents.crp3" "$texts/paragraphs.odt" "$texts/content.docx" \
    "$texts/two_pages.pdf"
  "$cli" merge "$scratch/guide.crp3" "$scratch/documents.crp3"
  "$cli" new "$scratch/licence.crp3"
  "$cli" add "$scratch/licence.crp3" "$texts/licence.txt"
  cd "$root"
}

# --- the examples of the guide ------------------------------------------------------------------
# Each example of doc/guide.md stands between a line "<!-- example NAME ... -->" and a line
# "<!-- end of example -->". The script writes there the commands of the example NAME below as an
# sh block and what they print on standard output as a text block (none when they print
# nothing). The commands run in the scratch folder, where guide.crp3 and licence.crp3 lie, with
# quillory-cli from the build. To add an example, add a line to write_examples and the two marker
# lines to the guide; an example without its markers, or markers without their example, stop the
# script.

# example NAME LINES COMMAND...: runs each COMMAND; of what one prints, the first LINES lines
# are shown (all with 0), and "..." when there was more.
example() {
  local name=$1 lines=$2 command printed
  shift 2
  {
    echo '```sh'
    printf '%s\n' "$@"
    echo '```'
  } >"$scratch/examples/$name.md"
  : >"$scratch/examples/$name.out"
  for command in "$@"; do
    printed=$(cd "$scratch" && PATH=$scratch/bin:$PATH bash -euo pipefail -c "$command")
    [ -n "$printed" ] || continue
    if [ "$lines" -gt 0 ] && [ "$(wc -l <<<"$printed")" -gt "$lines" ]; then
      head -n "$lines" <<<"$printed"
      echo ...
    else
      printf '%s\n' "$printed"
    fi >>"$scratch/examples/$name.out"
  done
  if [ -s "$scratch/examples/$name.out" ]; then
    {
      printf '\n```text\n'
      cat "$scratch/examples/$name.out"
      echo '```'
    } >>"$scratch/examples/$name.md"
  fi
  rm "$scratch/examples/$name.out"
}

write_examples() {
  mkdir -p "$scratch/bin" "$scratch/examples"
  ln -sf "$cli" "$scratch/bin/quillory-cli"
  example corpus-size 0 "quillory-cli info guide.crp3"
  example concordance 3 "quillory-cli freq guide.crp3 --fold --min 40 > frequencies.tsv" \
    "quillory-cli conc guide.crp3 corpus --whole-word --sort right --left 30 --right 30" \
    "quillory-cli cite guide.crp3 corpus 0 --whole-word --before 80 --after 80"
  example collocates 0 "quillory-cli colloc guide.crp3 corpus --left 5 --right 5 --top 3"
  example ngrams 0 "quillory-cli ngrams guide.crp3 --size 2-3 --top 3"
  example keywords 0 \
    "quillory-cli keywords guide.crp3 licence.crp3 --fold --negative --p 0.0001 --bonferroni --top 3"
  example dispersion-plot 0 \
    "quillory-cli plot guide.crp3 corpus --whole-word --ignore-case --png dispersion-plot.png | cut -f 1-4"
  example dispersion 5 "quillory-cli freq guide.crp3 --fold --min 40 --dispersion"
  splice_examples
}

# Replaces what stands between the markers of each example in doc/guide.md; the guide is written
# only when every example has found its place.
splice_examples() {
  python3 - "$root/doc/guide.md" "$scratch/examples" <<'PYTHON'
import pathlib, re, sys
guide, folder = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
examples = {path.stem: path.read_text() for path in folder.glob("*.md")}
used = set()
def fill(match):
    name = match.group(2)
    if name not in examples:
        sys.exit(f"screenshots.sh: the guide has an example {name} that the script does not make")
    used.add(name)
    return match.group(1) + examples[name] + match.group(3)
text = re.sub(r"(^<!-- example ([\w-]+).*?-->\n).*?(^<!-- end of example -->$)", fill,
              guide.read_text(), flags=re.S | re.M)
if set(examples) - used:
    sys.exit("screenshots.sh: no place in the guide for the examples " +
             ", ".join(sorted(set(examples) - used)))
guide.write_text(text)
PYTHON
  echo doc/guide.md
}

# --- the display and the program ----------------------------------------------------------------

start_display() {
  local fifo=$scratch/display
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$fifo" >"$scratch/xvfb.log" 2>&1 &
  pids+=($!)
  read -r display <"$fifo"
  export DISPLAY=:$display
  openbox --config-file "$scratch/openbox.xml" >"$scratch/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
}

# Openbox places the main window at the top left and draws no frame around it, so that the
# pictures show the program at the same place each time.
write_openbox_config() {
  cat >"$scratch/openbox.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <applications>
    <application title="Quillory (*">
      <decor>no</decor>
      <position force="yes"><x>0</x><y>0</y></position>
    </application>
    <application title="Quillory - *">
      <decor>no</decor>
      <position force="yes"><x>0</x><y>0</y></position>
    </application>
  </applications>
</openbox_config>
EOF
}

# Settings of a user who has run the program before: English, the window filling the screen, the
# licence corpus chosen as the keywords' reference corpus.
write_settings() {
  cat >"$scratch/home/.Quillory.ini" <<EOF
{
  "Benutzersprache": "en",
  "KorpDir": "$scratch",
  "FileDir": "$scratch/texts",
  "LetzteKorpora": [],
  "fenster": "1280x720+0+0",
  "KeywordReference": "$scratch/licence.crp3"
}
EOF
}

start_program() {
  HOME=$scratch/home "$app" "$scratch/guide.crp3" >"$scratch/program.log" 2>&1 &
  pids+=($!)
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillory( |$)' | head -1)
  settle 2
}

# --- driving the window -------------------------------------------------------------------------

settle() { sleep "${1:-1}"; }
key() { xdotool key --clearmodifiers "$@"; settle 0.3; }
# click X Y: a click of the first button at X,Y of the main window.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; settle 0.5; }
double_click() { xdotool mousemove --window "$window" "$1" "$2" click --repeat 2 1; settle 1.5; }
# click_tab N: makes tab N (from 0) current; tab_x holds the middle of each tab's title.
tab_x=(33 113 212 299 377 458 537 635)
click_tab() { click "${tab_x[$1]}" 72; }
# find_window TITLE X Y: waits for a window whose title matches TITLE, moves it to X,Y of the
# screen and prints its id.
find_window() {
  local id
  id=$(timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -1)
  xdotool windowmove --sync "$id" "$2" "$3"
  settle 0.5
  echo "$id"
}
# Moves the pointer out of the way (no tooltips), then saves the screen as doc/images/NAME.png.
# The text field with the focus blinks its cursor, half a second on and half off: of five
# pictures a quarter of a second apart (at least one of them falls into a time the cursor is
# shown) the darkest is kept, the one with the cursor, so that every run gives the same pixels.
snap() {
  local shot darkest=1 least=2 mean
  xdotool mousemove 1279 719
  settle 1
  for shot in 1 2 3 4 5; do
    import -window root "$scratch/screen$shot.png"
    sleep 0.15
  done
  for shot in 1 2 3 4 5; do
    mean=$(convert "$scratch/screen$shot.png" -precision 15 -format '%[fx:mean]' info:)
    if awk -v mean="$mean" -v least="$least" 'BEGIN { exit !(mean < least) }'; then
      least=$mean
      darkest=$shot
    fi
  done
  convert "$scratch/screen$darkest.png" -strip -colors 128 -define png:compression-level=9 \
    "PNG8:$images/$1.png"
  echo "doc/images/$1.png"
}

# --- the pictures -------------------------------------------------------------------------------
# Places in the main window: menu bar y=8 (Corpus x=31, Export x=86), tool bar y=38 (web pages
# x=192, word frequencies x=325), tabs y=72, the concordance's options on the right.

shot_corpus() { click_tab 0; click 200 145; snap corpus; }
shot_corpus-menu() { click 31 8; snap corpus-menu; key Escape; }
shot_web-window() {
  click 192 38
  find_window '^Web pages' 300 200 >/dev/null
  xdotool type --delay 20 "$site/index.html"
  key Tab ctrl+a
  xdotool type 4
  snap web-window
  xdotool mousemove 359 401 click 1  # Close
  settle 0.5
}
shot_word-forms() { click_tab 1; click 325 38; settle 2; snap word-forms; }
shot_concordance() {
  key ctrl+f
  xdotool type --delay 20 "corpus"
  key Return
  click 1093 158 # search whole words only
  click 1093 318 # sort context right
  click 1172 371 # Refresh
  settle 2
  snap concordance
}
shot_query-editor() {
  click 390 102
  find_window 'QueryEditor' 560 330 >/dev/null
  # The first field has the focus; Tab goes on to the second, the least and the most distance.
  xdotool type corpus
  key Tab
  xdotool type file
  key Tab
  xdotool type 0
  key Tab
  xdotool type 3
  snap query-editor
  key Tab space # Start search
  settle 2
  key Tab space # Close
}
shot_citation() { double_click 300 187; snap citation; }
shot_export-menu() { click_tab 2; click 86 8; snap export-menu; key Escape; }
# The options of the four analyses stand on the right of their tabs, the list on the left.
shot_collocates() {
  click_tab 4
  click 1154 132 # Node
  xdotool type corpus
  click 1068 354 # Find collocates (the field's blinking cursor would make the pixels differ)
  settle 2
  snap collocates
}
shot_ngrams() {
  click_tab 5
  click 1135 132 # Size from
  key ctrl+a
  xdotool type 2
  click 1131 326 # Find n-grams
  settle 2
  snap ngrams
}
# The reference corpus is the one of the settings.
shot_keywords() {
  click_tab 6
  click 1059 228 # ignore case
  click 1160 290 # p
  key Down Down Down Return # 0.0001
  click 1059 317 # Bonferroni correction
  click 1059 343 # negative keywords too
  click 1155 419 # Keyword list
  settle 2
  snap keywords
}
shot_dispersion-plot() {
  click_tab 7
  click 270 103 # Search
  xdotool type corpus
  click 667 103 # search whole words only
  click 949 103 # search case insensitive
  click 1230 103 # Draw plot
  settle 2
  snap dispersion-plot
}

rm -rf "$scratch"
mkdir -p "$scratch" "$images"
make_site
make_corpora
write_examples
write_openbox_config
write_settings
start_display
start_program
for picture in "${PICTURES[@]}"; do "shot_$picture"; done

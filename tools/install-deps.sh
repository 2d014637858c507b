#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Quillory needs, if any are missing:
#   tools/install-deps.sh [--tools] [--fuzz] [--format]
# With --tools it also installs what tools/package.sh (building and checking the Debian package)
# and tools/screenshots.sh (the pictures and examples of the user guide) call; with --fuzz what
# fuzz/check.sh (the fuzz targets, built with clang, and their seeds) needs; with --format
# clang-format, which tools/check-format.sh runs.
# Runs apt-get as root, or through sudo for other users.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsqlite3-dev libpcre2-dev libicu-dev libxml2-dev libzip-dev libpoppler-cpp-dev
  libcurl4-openssl-dev nlohmann-json3-dev libroaring-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev
)
TOOLS=(
  # tools/package.sh: dpkg-shlibdeps, the validators of the desktop entry, the metainfo and the
  # MIME type, lintian; xvfb-run (with xauth) starts the installed program with --install.
  dpkg-dev desktop-file-utils appstream libxml2-utils shared-mime-info lintian xvfb xauth
  # tools/screenshots.sh: the display and its window manager, the mouse and keys, the pictures,
  # the local web server and the font the pictures are drawn in.
  openbox xdotool imagemagick python3 curl fonts-dejavu-core
)
FUZZ=(
  # fuzz/check.sh: clang with libFuzzer and the sanitizer runtimes; python3 makes the ODT seeds.
  clang libclang-rt-14-dev python3
)
FORMAT=(clang-format)
for option in "$@"; do
  case "$option" in
    --tools) PACKAGES+=("${TOOLS[@]}") ;;
    --fuzz) PACKAGES+=("${FUZZ[@]}") ;;
    --format) PACKAGES+=("${FORMAT[@]}") ;;
    *)
      echo "usage: tools/install-deps.sh [--tools] [--fuzz] [--format]" >&2
      exit 2
      ;;
  esac
done

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "install-deps: missing packages ${missing[*]}; run this script as root" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
  "${missing[@]}"

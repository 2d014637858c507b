#!/usr/bin/env bash
# Builds the Debian package of Quillory and checks it as a packager would:
#   tools/package.sh [--install]
# builds build/deb (a Release build without tests and benchmarks), runs cpack -G DEB there,
# validates the desktop entry, the AppStream metainfo and the MIME type as installed by the
# package, runs lintian (no errors; only the warnings listed below), and prints the control data
# and the file list. With --install (as root, needs apt-get and xvfb-run) it then installs the
# package on this machine, starts both programs, and purges the package again.
# Needs: cmake, dpkg-dev (dpkg-shlibdeps), desktop-file-utils, appstream, lintian, libxml2-utils.
# tools/install-deps.sh --tools installs them (and xvfb-run for --install).
set -euo pipefail
cd "$(dirname "$0")/.."
install=false
[ "${1:-}" = --install ] && install=true
build=build/deb
umask 022  # the package's files get the modes Debian expects

# Lintian gives no warning for this package; the warnings accepted are listed here, with their
# reasons (none today). It does give these notes (I:), all accepted:
#  - package-contains-documentation-outside-usr-share-doc, extra-license-file: the desktop program
#    reads History.txt, LICENSE and Images/README beside itself in /usr/lib/quillory and shows the
#    first two in its Help menu.
#  - hardening-no-fortify-functions, hardening-no-bindnow: the build uses CMake's Release flags,
#    not dpkg-buildflags; binary-has-unneeded-section: CPack strips with plain strip.
#  - spelling-error-in-binary: words of the Spanish and French message tables ("posible",
#    "existant"), spelled right in those languages.
accepted_warnings=()

section() { printf '\n== %s\n' "$*"; }

section "build ($build) and cpack -G DEB"
launcher=()
command -v ccache >/dev/null &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLORY_BUILD_TESTS=OFF \
  -DQUILLORY_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
nice cmake --build "$build" -j2 >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/quillory_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "package.sh: cpack made no $deb" >&2; exit 1; }
echo "$deb"

section "control"
dpkg-deb --field "$deb"

section "files"
dpkg-deb --contents "$deb" | awk '{ print $1, $6, $7, $8 }'

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
share=$unpacked/usr/share

section "desktop-file-validate"
desktop-file-validate "$share/applications/org.example.quillory.desktop"
echo "no problems"

section "appstreamcli validate --no-net"
appstreamcli validate --no-net "$share/metainfo/org.example.quillory.metainfo.xml"

section "shared-mime-info type"
xmllint --noout "$share/mime/packages/quillory.xml"
mime=$unpacked/mime-check
mkdir -p "$mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$share/mime/packages/quillory.xml" "$mime/packages/"
update-mime-database "$mime" >/dev/null 2>&1
grep -q '^application/x-quillory-corpus:\*\.crp3$' "$mime/globs"
grep -q '^application/x-quillory-corpus application/vnd.sqlite3$' "$mime/subclasses"
echo "application/x-quillory-corpus: *.crp3, a kind of application/vnd.sqlite3"

section "lintian"
set +e
lintian --tag-display-limit 0 --display-info "$deb" | tee "$unpacked/lintian.txt"
set -e
if grep -q '^E: ' "$unpacked/lintian.txt"; then
  echo "package.sh: lintian reports errors" >&2
  exit 1
fi
unexpected=$(grep '^W: ' "$unpacked/lintian.txt" | awk '{ print $3 }' |
  grep -vxF -f <(printf '%s\n' "${accepted_warnings[@]:-}") || true)
if [ -n "$unexpected" ]; then
  echo "package.sh: lintian warnings not accepted in this script: $unexpected" >&2
  exit 1
fi
echo "no errors; warnings only of the accepted kinds"

$install || exit 0

section "install"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "./$deb" | tail -n 3
dpkg -s quillory | sed -n 's/^\(Version\|Depends\):/&/p'
home=$(mktemp -d)
trap 'rm -rf "$unpacked" "$home"' EXIT

section "start"
echo "\$ quillory-cli --version"
quillory-cli --version
echo "\$ quillory --version"
quillory --version
echo "\$ quillory (under Xvfb, ended after one second)"
status=0
HOME=$home xvfb-run -a timeout 1 quillory || status=$?
if [ "$status" -ne 124 ]; then
  echo "package.sh: the desktop program ended by itself (status $status)" >&2
  exit 1
fi
echo "ran for one second"
test -f /usr/share/mime/application/x-quillory-corpus.xml
echo "the MIME database knows application/x-quillory-corpus"

section "purge"
apt-get purge -y -q quillory | tail -n 2
if dpkg -s quillory >/dev/null 2>&1 || [ -e /usr/lib/quillory ] || [ -e /usr/bin/quillory ]; then
  echo "package.sh: the purge left files behind" >&2
  exit 1
fi
echo "purged: no quillory files left"

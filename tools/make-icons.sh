#!/usr/bin/env bash
# Rebuilds the GIF and ICO files in Images/ from Debian's tango-icon-theme (public domain).
# Needs: apt-get install tango-icon-theme imagemagick. The output is committed; the build does
# not run this script.
set -euo pipefail
cd "$(dirname "$0")/.."
T=/usr/share/icons/Tango
tool() {  # NAME SOURCE: one 22x22 tool icon
  convert "$T/22x22/$2" -background none -alpha on -channel A -threshold 50% +channel \
    "Images/$1.gif"
}
tool database devices/drive-harddisk.png
tool folder actions/document-open.png
tool floppy actions/document-save.png
tool folder-add actions/folder-new.png
tool browser-download apps/internet-web-browser.png
tool in actions/list-add.png
tool out actions/list-remove.png
tool list actions/format-justify-left.png
tool clipboard actions/edit-paste.png
tool bulb-2 status/dialog-information.png
convert "$T/32x32/apps/accessories-text-editor.png" -background none -alpha on -channel A \
  -threshold 50% +channel Images/Quillory.gif
convert "$T/16x16/apps/accessories-text-editor.png" "$T/22x22/apps/accessories-text-editor.png" \
  "$T/32x32/apps/accessories-text-editor.png" Images/Quillory.ico

#!/usr/bin/env bash
# Makes the desktop icons of the package (packaging/icons/SIZE/quillory.png, the hicolor sizes)
# from the program's own window icon, Images/Quillory.ico: 16, 22 and 32 pixels are its frames
# as they are, 24 is the 22 frame on a transparent margin, 48, 64 and 128 are the 32 frame
# enlarged. Needs ImageMagick (convert). The output is committed; the build does not run this.
set -euo pipefail
cd "$(dirname "$0")/.."
out=packaging/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert Images/Quillory.ico "$work/frame.png"  # frame-0 16x16, frame-1 22x22, frame-2 32x32
write() {  # SIZE SOURCE OPTION...
  local size=$1 source=$2
  shift 2
  mkdir -p "$out/${size}"
  convert "$work/$source" "$@" -strip -define png:exclude-chunks=date,time \
    "PNG32:$out/${size}/quillory.png"
}
write 16 frame-0.png
write 22 frame-1.png
write 24 frame-1.png -background none -gravity center -extent 24x24
write 32 frame-2.png
for size in 48 64 128; do
  write "$size" frame-2.png -filter Lanczos -resize "${size}x${size}"
done
identify "$out"/*/quillory.png

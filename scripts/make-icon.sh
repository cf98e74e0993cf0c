#!/usr/bin/env bash
# Draws the application icon (a camera with an upload arrow) at 32x32 and 16x16, 16 colours, and
# the Windows .ico holding both, which the upload dialog shows; and the same picture in full colour
# at 16, 32, 48 and 256 pixels for the fleet window, tessaro-cli and the installers
# (tessaro-large.ico), as Explorer, the task bar and a high-DPI screen ask for. The outputs are
# committed; run this only to change the picture.
set -euo pipefail
cd "$(dirname "$0")/../res/icons"
picture() {  # the drawing at 256x256, on stdout
  convert -size 256x256 xc:none \
    -fill '#1f3a93' -draw 'roundrectangle 8,8 247,247 40,40' \
    -fill '#e8e8e8' -draw 'roundrectangle 32,88 200,208 20,20' \
    -fill '#e8e8e8' -draw 'rectangle 72,64 128,96' \
    -fill '#303030' -draw 'circle 116,148 116,108' \
    -fill '#6fb3ff' -draw 'circle 116,148 116,128' \
    -fill '#2ecc40' -draw 'polygon 216,32 248,80 228,80 228,128 204,128 204,80 184,80' \
    PNG32:-
}
draw() {  # size, output
  convert -size 64x64 xc:none \
    -fill '#1f3a93' -draw 'roundrectangle 2,2 61,61 10,10' \
    -fill '#e8e8e8' -draw 'roundrectangle 8,22 50,52 5,5' \
    -fill '#e8e8e8' -draw 'rectangle 18,16 32,24' \
    -fill '#303030' -draw 'circle 29,37 29,27' \
    -fill '#6fb3ff' -draw 'circle 29,37 29,32' \
    -fill '#2ecc40' -draw 'polygon 54,8 62,20 57,20 57,32 51,32 51,20 46,20' \
    -resize "$1x$1" -channel A -threshold 50% +channel -colors 16 "PNG32:$2"
}
draw 32 tessaro-32.png
draw 16 tessaro-16.png
# 4 bits a pixel, as Windows' icon 128 holds them; the alpha was cut to on or off above, which is
# what such an image can keep.
icotool -c -o tessaro.ico -b 4 tessaro-32.png -b 4 tessaro-16.png
# Full colour with its alpha, the largest one stored as PNG, as Windows keeps 256x256 images.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
picture >"$scratch/256.png"
for size in 48 32 16; do convert "$scratch/256.png" -resize "${size}x$size" "PNG32:$scratch/$size.png"; done
icotool -c -o tessaro-large.ico "$scratch/16.png" "$scratch/32.png" "$scratch/48.png" \
  -r "$scratch/256.png"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the two pointer images of the file list with ImageMagick and writes them to share/:
#   drag.ico    the pointer shown while a row of the file list is moved (a row with an up and down arrow)
#   HAND-M.CUR  the hand shown over the push buttons, its hot spot on the fingertip
# The images are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=share
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 32x32 xc:none -stroke black -strokewidth 1.2 -fill '#c8c8c8' \
    -draw "rectangle 2.5,12.5 29.5,19.5" -fill white \
    -draw "path 'M 16,1.5 L 24,10 L 19,10 L 19,22 L 24,22 L 16,30.5 L 8,22 L 13,22 L 13,10 L 8,10 Z'" \
    "$work/drag.png"
convert "$work/drag.png" "ICO:$out/drag.ico"

convert -size 32x32 xc:none -stroke black -strokewidth 1.2 -fill white \
    -draw "roundrectangle 6,14 25,29 4,4" \
    -draw "roundrectangle 10.5,1.5 15.5,19 2.5,2.5" \
    -draw "roundrectangle 15.5,10.5 19.5,19 2,2" \
    -draw "roundrectangle 19.5,11.5 23.5,19 2,2" \
    -draw "roundrectangle 23.5,13 27,21 1.8,1.8" \
    -draw "path 'M 7,22 L 2.5,16.5 Q 1.5,14.5 3.5,13.8 Q 5,13.5 6.5,15 L 10.5,19'" \
    -stroke none -draw "rectangle 11.2,15 14.8,20" -draw "rectangle 7,16 24,24" \
    "$work/hand.png"
convert "$work/hand.png" "ICO:$work/hand.ico"

# ImageMagick writes an icon; a cursor differs only in the file type (2) and in the first directory entry, whose
# planes and bit-count fields hold the hot spot instead.
hotspot_x=13
hotspot_y=2
cp "$work/hand.ico" "$out/HAND-M.CUR"
printf '\x02\x00' | dd of="$out/HAND-M.CUR" bs=1 seek=2 conv=notrunc status=none
printf "\\x$(printf %02x $hotspot_x)\\x00\\x$(printf %02x $hotspot_y)\\x00" |
    dd of="$out/HAND-M.CUR" bs=1 seek=10 conv=notrunc status=none

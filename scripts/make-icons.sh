#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the application icon's PNG sizes from share/icons/dialgleaner.svg with rsvg-convert (Debian package
# librsvg2-bin) and writes them to share/icons/hicolor/. The images are committed; run this only after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio share/icons/dialgleaner.svg \
        --output "share/icons/hicolor/dialgleaner-$size.png"
done

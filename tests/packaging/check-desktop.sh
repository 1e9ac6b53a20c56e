#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what a desktop reads about the program: the desktop entry (no error, warning or hint, and no file type
# claimed), the AppStream metadata (no error or warning, no network), and the icons (each PNG the size its folder
# names).
# Usage: check-desktop.sh ROOT   (ROOT/share/applications, ROOT/share/metainfo and ROOT/share/icons are checked)
set -euo pipefail
root=$1
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

desktop="$root/share/applications/dialgleaner.desktop"
said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate refuses $desktop"
[[ -z "$said" ]] || fail "desktop-file-validate: $said"
grep -qx 'Exec=dialgleaner %F' "$desktop" || fail "the desktop entry does not hand files to the window"
# A desktop without a default of its own for a type takes the first entry, by name, that claims it: a claim would
# make Dialgleaner the opener of PDF files and folders wherever the usual program's name sorts after it.
grep -q '^MimeType=' "$desktop" && fail "the desktop entry claims file types: $(grep '^MimeType=' "$desktop")"

for metainfo in "$root"/share/metainfo/*.metainfo.xml; do
    said=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli refuses $metainfo: $said"
    if grep -qE '^(E|W):' <<<"$said"; then
        fail "appstreamcli: $said"
    fi
    for type in application/pdf application/msword application/vnd.ms-excel application/rtf application/epub+zip; do
        grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "$metainfo does not name $type"
    done
done

for size in 16 24 32 48 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/dialgleaner.png"
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a ${size}x$size PNG"
done
[[ -s "$root/share/icons/hicolor/scalable/apps/dialgleaner.svg" ]] || fail "no scalable icon"
exit $failed

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that installing the program's desktop entries leaves the default openers alone: on a system where a PDF
# viewer and a file manager are installed, with no default set anywhere, xdg-mime names the same program for PDF
# files and for folders after the entries are added as before.
# Usage: check-default-opener.sh APPLICATIONS-FOLDER   (the installed share/applications)
set -euo pipefail
entries=$1
system=$(mktemp -d)
trap 'rm -rf "$system"' EXIT
mkdir -p "$system/share/applications" "$system/home"
# Named as the usual programs are, after "dialgleaner" in the order a desktop falls back on.
cat >"$system/share/applications/org.gnome.Evince.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Document Viewer
Exec=evince %U
MimeType=application/pdf;application/x-bzpdf;application/x-gzpdf;
ENTRY
cat >"$system/share/applications/org.gnome.Nautilus.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Files
Exec=nautilus --new-window %U
MimeType=inode/directory;application/x-gnome-saved-search;
ENTRY

default_for() {
    env -i PATH=/usr/bin:/bin HOME="$system/home" XDG_CONFIG_HOME="$system/home/config" \
        XDG_DATA_HOME="$system/home/data" XDG_DATA_DIRS="$system/share" xdg-mime query default "$1"
}
types=(application/pdf inode/directory)
update-desktop-database "$system/share/applications"
before=()
for type in "${types[@]}"; do
    before+=("$(default_for "$type")")
done
cp "$entries"/*.desktop "$system/share/applications/"
update-desktop-database "$system/share/applications"
failed=0
for i in "${!types[@]}"; do
    after=$(default_for "${types[$i]}")
    if [[ "$after" != "${before[$i]}" ]]; then
        echo "FAIL: installing made $after the default for ${types[$i]} (it was ${before[$i]})"
        failed=1
    fi
done
exit $failed

#!/usr/bin/env bash
# Writes the sample documents in samples/ with the project's own PDF writer (dlg_makepdf) and qpdf.
# Usage: scripts/make-samples.sh [build-dir]   (default: build; dlg_makepdf is built there when missing)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
cmake --build "$build_dir" --target dlg_makepdf >/dev/null
makepdf="$build_dir/bin/dlg_makepdf"
out=samples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first two number lines are the ones the Help button explains.
cat >"$work/list.txt" <<'TEXT'
Sample phone list
sample data 855-2880 sample data
sample data 355.650.5551 sample data
Office: (415) 555-0132
Fax: 415 555 0199
Front desk: {604}555-0110
International: +1 212 555 0147
Mobile: 020 7946 0958
Extension 4471 is too short to count.
TEXT
"$makepdf" text "$out/Sample phone list.pdf" "$work/list.txt"

printf '%s\n' "Branch offices, page 1" "North: 303-555-0186" "West: 971.555.0163" $'\f' \
    "Branch offices, page 2" "South: (512) 555-0174" "East: 617 555 0191" $'\f' \
    "Branch offices, page 3" "Call 1-800-555-0199 toll free" >"$work/report.txt"
"$makepdf" text "$out/Multi-page report.pdf" "$work/report.txt"

"$makepdf" image "$out/Scanned page (image only).pdf" 1

printf '%s\n' "Private line: 646-555-0123" "sample data 855-2880 sample data" >"$work/private.txt"
"$makepdf" text "$work/private.pdf" "$work/private.txt"
rm -f "$out/Password protected (password 1234).pdf"
qpdf --encrypt 1234 1234 256 -- "$work/private.pdf" "$out/Password protected (password 1234).pdf"

ls -l "$out"

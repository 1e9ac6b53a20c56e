#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the sample documents in samples/ with the project's own PDF writer (dlg_makepdf) and qpdf, and the office
# document, sheet and photo of the other kinds with the writers people make them with: pandoc, openpyxl and ImageMagick
# (scripts/install-deps.sh --test installs them).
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

# A faxed order form: a picture of print only, with the specks and the slant a scanner leaves.
cat >"$work/scan.txt" <<'TEXT'
FAX - Harbour Supplies Ltd.
Order form 2291, page 1 of 1
Orders: (503) 555-0178
Fax back to 503.555.0179
Accounts: 1-888-555-0105
Please quote your customer number 40712 when you call.
TEXT
"$makepdf" scan "$out/Scanned page (image only).pdf" "$work/scan.txt" --dpi 200 --noise 0.002 --skew 0.7

# A sheet scanned blank: even text recognition finds nothing on it, so it shows the "text unreadable" message.
: >"$work/blank.txt"
"$makepdf" scan "$out/Blank scanned page (unreadable).pdf" "$work/blank.txt" --dpi 200 --noise 0.002

printf '%s\n' "Private line: 646-555-0123" "sample data 855-2880 sample data" >"$work/private.txt"
"$makepdf" text "$work/private.pdf" "$work/private.txt"
rm -f "$out/Password protected (password 1234).pdf"
qpdf --encrypt 1234 1234 256 -- "$work/private.pdf" "$out/Password protected (password 1234).pdf"

# A Word document: a paragraph and a table, as an office writes its contact sheet.
pandoc -f markdown -o "$out/Office contacts.docx" <<'TEXT'
# Office contacts

Reception: (212) 555-0162

| Team    | Phone           |
|---------|-----------------|
| Sales   | 646-555-0137    |
| Support | +1 718 555 0149 |
TEXT

# An Excel workbook of two sheets, one number typed as a number, as a spreadsheet keeps a phone book.
/usr/bin/python3 - "$out/Branch phone book.xlsx" <<'PYTHON'
import sys
import openpyxl
book = openpyxl.Workbook()
branches = book.active
branches.title = "Branches"
branches.append(["Branch", "Phone"])
branches.append(["Denver", "303-555-0127"])
branches.append(["Austin", 5125550183])
after_hours = book.create_sheet("After hours")
after_hours.append(["Night desk", "(415) 555-0116"])
book.save(sys.argv[1])
PYTHON

# A photo of a notice: a picture only, which text recognition reads.
convert -size 1600x500 xc:white -font Liberation-Sans -pointsize 56 -fill black \
    -annotate +80+180 "Lost keys? Call the caretaker" -annotate +80+300 "971-555-0142" \
    -colorspace Gray -depth 8 -units PixelsPerInch -density 300 \
    "$out/Photo of a notice.png"

ls -l "$out"

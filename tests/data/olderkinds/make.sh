#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the older office documents of this folder again: the newer formats with pandoc and openpyxl, then
# LibreOffice turns them into Word 97-2003, Rich Text, Excel 97-2003 and PowerPoint 97-2003. Needs pandoc,
# python3-openpyxl, libreoffice-writer-nogui, libreoffice-calc-nogui and libreoffice-impress-nogui. Run in this folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/letter.md" <<'MD'
# Offices

Call the desk on (212) 555-0147 today.

| City | Phone |
|---|---|
| Boston | 617-555-0123 |

A long paragraph that runs on past the width of a terminal line before it names the number of the night desk, which is 415 555 0199.

Офис в Москве: +7 495 123-45-67, Herr Müller.
MD
pandoc -o "$work/letter.docx" "$work/letter.md"

cat > "$work/deck.md" <<'MD'
# Sales

Call sales on 212-555-0147 today.

::: notes
Remember 415 555 0123 for the night desk.
:::

# Support

Support line: 303.555.0111

| City | Phone |
|---|---|
| Boston | 617-555-0123 |

# Москва

Офис: +7 495 123-45-67
MD
pandoc -o "$work/deck.pptx" "$work/deck.md"

/usr/bin/python3 - "$work/book.xlsx" <<'PY'
import sys
import openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Invoices"
sheet.append(["Customer", "Phone"])
sheet.append(["Acme", 2125550147])  # stored as a number
sheet.append([])
sheet.append(["Globex", "(415) 555-0123"])
staff = book.create_sheet("Staff")
staff["A1"] = "Desk 303-555-0111"
staff["B3"] = 13035550112
book.save(sys.argv[1])
PY

soffice --headless --convert-to doc --outdir "$work" "$work/letter.docx" > /dev/null
soffice --headless --convert-to rtf --outdir "$work" "$work/letter.docx" > /dev/null
soffice --headless --convert-to xls --outdir "$work" "$work/book.xlsx" > /dev/null
soffice --headless --convert-to ppt --outdir "$work" "$work/deck.pptx" > /dev/null
cp "$work/letter.doc" "$work/letter.rtf" "$work/book.xls" "$work/deck.ppt" .

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the documents of this folder again with the writers people use: pandoc (Word, PowerPoint, OpenDocument),
# openpyxl (Excel), Python's zipfile (the plain zips) and 7z (a zip locked with a password). Needs pandoc,
# python3-openpyxl and p7zip-full (scripts/install-deps.sh --test-documents). Run in this folder; the reader tests
# read what it wrote, and pin what is in them.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pandoc stamps this time into its entries, not the time of writing.
export SOURCE_DATE_EPOCH=1700000000

pandoc -f markdown -o letter.docx <<'MD'
# Offices

Call the desk on (212) 555-0147 today, or see [the list](https://example.com/list).

| City | Phone |
|---|---|
| Boston | 617-555-0123 |

```{=openxml}
<w:p><w:r><w:br w:type="page"/></w:r></w:p>
```

Second page: fax 415.555.0199[^1]

[^1]: Night line 303 555 0111
MD

pandoc -f markdown -o deck.pptx <<'MD'
# First slide

Sales 212-555-0147

::: notes
Remember 415 555 0123
:::

# Second slide

Support 303.555.0111
MD

pandoc -f markdown -o memo.odt <<'MD'
# Memo

Reception: 212 555 0147

| Room | Phone |
|---|---|
| Lab | 415-555-0123 |
MD

/usr/bin/python3 - <<'PY'
import datetime
import zipfile
import openpyxl

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Invoices"
sheet.append(["Customer", "Phone"])
sheet.append(["Acme", 2125550147])  # stored as a number
sheet.append([])
sheet.append(["Globex", "(415) 555-0123"])  # a shared string
staff = book.create_sheet("Staff")
staff["A1"] = "Desk 303-555-0111"
staff["B3"] = 13035550112
book.properties.created = book.properties.modified = datetime.datetime(2023, 11, 14, 22, 13, 20)
book.save("book.xlsx")

stamp = (2023, 11, 14, 22, 13, 20)


def write(name, entries, compression=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(name, "w", compression) as archive:
        for entry, data in entries:
            archive.writestr(zipfile.ZipInfo(entry, stamp), data, compress_type=compression)


# A plain zip, in an order of its own.
write("plain.zip", [("notes/b.txt", "Call 212 555 0147\n"), ("a.txt", "Fax 415 555 0123\n")])
# A book by its mimetype entry, stored first and unpacked, as the EPUB format asks.
write("mimetype.zip", [("mimetype", "application/epub+zip"), ("META-INF/container.xml", "<container/>")],
      zipfile.ZIP_STORED)
# The content types of an office document, but none of its folders: a plain zip.
write("typesonly.zip", [("[Content_Types].xml", "<Types/>"), ("docs/readme.txt", "212 555 0147\n")])
# Word's letter with its body cut off in the middle of an element: not well-formed.
with zipfile.ZipFile("letter.docx") as letter, zipfile.ZipFile("broken.docx", "w", zipfile.ZIP_DEFLATED) as broken:
    for item in letter.infolist():
        data = letter.read(item.filename)
        if item.filename == "word/document.xml":
            data = data[:data.index(b"617-555")]
        broken.writestr(item, data)
# Two MiB of blanks that pack into a few KB: more than a small unpack budget allows.
write("blanks.zip", [("blanks.txt", " " * (2 << 20))])
PY

printf 'Locked: 212 555 0147\n' > "$work/secret.txt"
rm -f locked.zip
(cd "$work" && 7z a -tzip -mem=ZipCrypto -pletmein locked.zip secret.txt > /dev/null)
cp "$work/locked.zip" .

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the office corpus bench/kinds.sh reads, with the writers people make such files with: pandoc for Word,
OpenDocument text and web pages, openpyxl for Excel. Every document holds phone numbers of its own, written the ways
offices write them; FOLDER.truth (beside the folder, so it is no document of the corpus) gets every number's digits,
one a line, and the other figures in the documents (amounts, dates, order numbers) are too short to count. One
workbook has 100,000 rows.

Usage: kindscorpus.py FOLDER [DOCX XLSX ODT HTML BIG_ROWS]"""

import os
import random
import subprocess
import sys

FIRMS = ["Harbour Supplies", "Northwind Freight", "Blue Ridge Dental", "Acme Tooling", "Lakeside Clinic",
         "Granite Insurance", "Orchard Bakery", "Summit Legal"]
DESKS = ["Reception", "Sales", "Support", "Accounts", "Night desk", "Warehouse"]


def phone(rng, truth):
    area, exchange, line = rng.randint(201, 989), rng.randint(200, 999), rng.randint(0, 9999)
    digits = "%03d%03d%04d" % (area, exchange, line)
    style = rng.randrange(5)
    if style == 0:
        text = "(%03d) %03d-%04d" % (area, exchange, line)
    elif style == 1:
        text = "%03d.%03d.%04d" % (area, exchange, line)
    elif style == 2:
        text = "%03d %03d %04d" % (area, exchange, line)
    elif style == 3:
        text = "%03d-%03d-%04d" % (area, exchange, line)
    else:
        text = "+1 %03d %03d %04d" % (area, exchange, line)
        digits = "1" + digits
    truth.append(digits)
    return text


def letter(rng, truth, paragraphs):
    """A letter in Markdown: paragraphs of prose with numbers in them, then a table of desks."""
    firm = rng.choice(FIRMS)
    out = ["# %s" % firm, ""]
    for index in range(paragraphs):
        if index % 3 == 0:
            out.append("Please call %s about order %d, due on 2024-%02d-%02d, for %d.%02d in all."
                       % (phone(rng, truth), rng.randint(1000, 99999), rng.randint(1, 12), rng.randint(1, 28),
                          rng.randint(10, 9999), rng.randint(0, 99)))
        else:
            out.append("The goods left the warehouse on time; item %d, quantity %d, packed in %d boxes by our team."
                       % (rng.randint(100, 999), rng.randint(1, 50), rng.randint(1, 9)))
        out.append("")
    out += ["| Desk | Contact | Room |", "|---|---|---|"]
    for _ in range(4):
        out.append("| %s | %s | %s%d |" % (rng.choice(DESKS), phone(rng, truth), rng.choice("ABC"), rng.randint(1, 40)))
    out.append("")
    return "\n".join(out)


def pandoc(markdown, target, *options):
    subprocess.run(["pandoc", "-f", "markdown", "-o", target, *options], input=markdown.encode(), check=True)


def workbook(rng, truth, target, rows):
    import openpyxl
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Contacts")
    sheet.append(["Name", "Phone", "Amount", "Notes"])
    for row in range(rows):
        number = phone(rng, truth)
        # Every other number typed as a number, as spreadsheets keep them; the digits are what counts.
        value = int(truth[-1]) if row % 2 else number
        sheet.append(["%s %d" % (rng.choice(DESKS), row), value, rng.randint(1, 99999) / 100,
                      "order %d" % rng.randint(1000, 99999)])
    book.save(target)


def main():
    folder = sys.argv[1]
    counts = [int(value) for value in sys.argv[2:7]] if len(sys.argv) > 2 else [200, 50, 50, 100, 100000]
    docx, xlsx, odt, html, big_rows = counts
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(19)
    truth = []
    for index in range(docx):
        pandoc(letter(rng, truth, 30), os.path.join(folder, "letter%03d.docx" % index))
    for index in range(odt):
        pandoc(letter(rng, truth, 30), os.path.join(folder, "memo%03d.odt" % index))
    for index in range(html):
        pandoc(letter(rng, truth, 30), os.path.join(folder, "page%03d.html" % index), "-s",
               "--metadata", "title=Contacts")
    for index in range(xlsx - 1):
        workbook(rng, truth, os.path.join(folder, "book%03d.xlsx" % index), 200)
    workbook(rng, truth, os.path.join(folder, "big.xlsx"), big_rows)
    with open(folder.rstrip("/") + ".truth", "w") as out:
        out.write("".join(digits + "\n" for digits in truth))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the documents the kinds test reads, each with numbers of its own, using the real writers: pandoc for Word,
PowerPoint, OpenDocument text, web pages and EPUB books, openpyxl for Excel, odfpy for OpenDocument sheets and slides,
ImageMagick for scans. Usage: makedocuments.py FOLDER KIND..."""

import os
import subprocess
import sys


def pandoc(folder, name, markdown, *options):
    subprocess.run(["pandoc", "-f", "markdown", "-o", os.path.join(folder, name), *options],
                   input=markdown.encode(), check=True)


def word(folder):
    pandoc(folder, "letter.docx",
           "# Offices\n\nCall the desk on (212) 555-0147 today.\n\n"
           "| City | Phone |\n|---|---|\n| Boston | 617-555-0123 |\n\n"
           "```{=openxml}\n<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>\n```\n\n"
           "Second page: fax 415.555.0199[^1]\n\n[^1]: Night line 303 555 0111\n")


def workbook(folder):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Invoices"
    sheet.append(["Customer", "Phone"])
    sheet.append(["Acme", 2125550147])  # stored as a number
    sheet.append([])
    sheet.append(["Globex", "(415) 555-0123"])
    sheet["D2"] = "=B2"
    staff = book.create_sheet("Staff")
    staff["A1"] = "Merged desk 303-555-0111"
    staff.merge_cells("A1:C2")
    staff["A3"] = 13035550112
    book.save(os.path.join(folder, "book.xlsx"))


def pasted_page(folder):
    # Word keeps a web page pasted into a letter as a part of its own that the body names (w:altChunk). pandoc
    # writes the letter; the page goes in beside it as Word stores it.
    import zipfile
    pandoc(folder, "plain.docx", "Before the page: 212-555-0147\n")
    source = os.path.join(folder, "plain.docx")
    with zipfile.ZipFile(source) as plain, \
            zipfile.ZipFile(os.path.join(folder, "pasted.docx"), "w", zipfile.ZIP_DEFLATED) as pasted:
        for item in plain.infolist():
            data = plain.read(item.filename)
            if item.filename == "[Content_Types].xml":
                data = data.replace(b"<Default ", b'<Default Extension="htm" ContentType="text/html"/><Default ', 1)
            elif item.filename == "word/_rels/document.xml.rels":
                data = data.replace(b"</Relationships>", b'<Relationship Id="pastedPage" Type="http://schemas.'
                                    b'openxmlformats.org/officeDocument/2006/relationships/aFChunk" '
                                    b'Target="page.htm"/></Relationships>')
            elif item.filename == "word/document.xml":
                data = data.replace(b"<w:sectPr", b'<w:altChunk r:id="pastedPage"/><w:sectPr', 1)
            pasted.writestr(item, data)
        pasted.writestr("word/page.htm", "<html><body><p>Pasted: call 415-555-0123</p>"
                                         "<table><tr><td>Fax</td><td>303.555.0111</td></tr></table></body></html>")
    os.remove(source)


def book(folder):
    # pandoc starts the spine with a title page, then a chapter for each top heading.
    pandoc(folder, "book.epub",
           "---\ntitle: Directory\n---\n\n# Offices\n\nCall the desk on (212) 555-0147 today.\n\n"
           "# Branches\n\n| City | Phone |\n|---|---|\n| Boston | 617-555-0123 |\n\n"
           "<script>var fax = 4155550199;</script>\n")


def presentation(folder):
    pandoc(folder, "deck.pptx",
           "# First slide\n\nSales 212-555-0147\n\n::: notes\nRemember 415 555 0123\n:::\n\n"
           "# Second slide\n\nSupport 303.555.0111\n")


def opendocument_text(folder):
    pandoc(folder, "memo.odt", "# Memo\n\nReception: 212 555 0147\n\n| A | B |\n|---|---|\n| x | 415-555-0123 |\n")


def opendocument_sheet(folder):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.table import Table, TableRow, TableCell
    from odf.text import P
    document = OpenDocumentSpreadsheet()
    table = Table(name="Contacts")
    for cells in (["Name", "Phone"], [], ["Acme", 2125550147], ["Globex", "415-555-0123"]):
        row = TableRow()
        for value in cells:
            if isinstance(value, int):
                cell = TableCell(valuetype="float", value=value)
                cell.addElement(P(text="2.13E+09"))
            else:
                cell = TableCell(valuetype="string")
                cell.addElement(P(text=value))
            row.addElement(cell)
        table.addElement(row)
    document.spreadsheet.addElement(table)
    document.save(os.path.join(folder, "contacts.ods"))


def cells(folder):
    """A table cell holding a number in one paragraph and a postcode in the next, in Word, OpenDocument text and an
    OpenDocument sheet."""
    table = ("+--------+--------------+\n| City   | Phone        |\n+========+==============+\n"
             "| Albany | 212-555-0148 |\n|        |              |\n|        | 10001        |\n"
             "+--------+--------------+\n")
    pandoc(folder, "cells.docx", table)
    pandoc(folder, "cells.odt", table)
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.table import Table, TableRow, TableCell
    from odf.text import P
    document = OpenDocumentSpreadsheet()
    sheet = Table(name="Offices")
    row = TableRow()
    cell = TableCell(valuetype="string")
    cell.addElement(P(text="Albany"))
    row.addElement(cell)
    cell = TableCell(valuetype="string")
    cell.addElement(P(text="212-555-0148"))
    cell.addElement(P(text="10001"))
    row.addElement(cell)
    sheet.addElement(row)
    document.spreadsheet.addElement(sheet)
    document.save(os.path.join(folder, "cells.ods"))


def empty(folder):
    """Documents of every office kind with nothing written in them, and a blank picture."""
    for name in ["empty.docx", "empty.odt", "empty.pptx"]:
        pandoc(folder, name, "")
    subprocess.run(["convert", "-size", "800x300", "xc:white", os.path.join(folder, "blank.png")], check=True)


def opendocument_slides(folder):
    from odf.opendocument import OpenDocumentPresentation
    from odf.draw import Page, Frame, TextBox
    from odf.presentation import Notes
    from odf.style import MasterPage, PageLayout
    from odf.text import P

    def text_frame(*lines):
        frame = Frame(width="20cm", height="3cm", x="1cm", y="1cm")
        box = TextBox()
        for line in lines:
            box.addElement(P(text=line))
        frame.addElement(box)
        return frame

    document = OpenDocumentPresentation()
    layout = PageLayout(name="Layout")
    document.automaticstyles.addElement(layout)
    master = MasterPage(name="Default", pagelayoutname=layout)
    document.masterstyles.addElement(master)
    for index, (shown, notes) in enumerate([("Sales 212-555-0147", "Remember 415 555 0123"),
                                           ("Support 303.555.0111", None)]):
        page = Page(name="page%d" % (index + 1), masterpagename=master)
        page.addElement(text_frame("Slide %d" % (index + 1), shown))
        if notes:
            held = Notes()
            held.addElement(text_frame(notes))
            page.addElement(held)
        document.presentation.addElement(page)
    document.save(os.path.join(folder, "deck.odp"))


def flat_opendocument_text(folder):
    """A flat OpenDocument text, one XML file, with the spaces, tabs and line breaks OpenDocument writes as elements."""
    from odf.opendocument import OpenDocumentText
    from odf.text import P, S, Tab, LineBreak
    document = OpenDocumentText()
    document.text.addElement(P(text="Memo"))
    spaced = P(text="Desk")
    spaced.addElement(Tab())
    spaced.addElement(S(c=2))
    spaced.addText("212 555 0147")
    spaced.addElement(LineBreak())
    spaced.addText("Fax 415-555-0123")
    document.text.addElement(spaced)
    with open(os.path.join(folder, "memo.fodt"), "wb") as flat:
        flat.write(document.xml())


def web_page(folder):
    with open(os.path.join(folder, "page.html"), "w", encoding="utf-8") as page:
        page.write("<!DOCTYPE html>\n<html><head><title>Contact</title>"
                   "<style>p { content: '2125550100'; }</style>"
                   "<script>var phone = '4155550100';</script></head>\n"
                   "<body><p>Call&nbsp;212&nbsp;555&nbsp;0147 &amp; ask<br>for Sam</p>\n"
                   "<!-- 3035550100 -->\n"
                   "<p><a href=\"tel:+1-303-555-0111\">Ring us</a></p>\n"
                   "<table><tr><td>Fax</td><td>415-555-0123</td></tr></table></body></html>\n")


def scan(folder):
    subprocess.run(["convert", "-size", "1400x400", "xc:white", "-font", "Liberation-Sans", "-pointsize", "48",
                    "-fill", "black", "-annotate", "+60+150", "Call 212-555-0147 today",
                    os.path.join(folder, "scan.png")], check=True)


def tiff(folder):
    pages = []
    for index, line in enumerate(["Page one 212-555-0147", "Page two 415-555-0123"]):
        page = os.path.join(folder, "page%d.png" % index)
        subprocess.run(["convert", "-size", "1400x400", "xc:white", "-font", "Liberation-Sans", "-pointsize", "48",
                        "-fill", "black", "-annotate", "+60+150", line, page], check=True)
        pages.append(page)
    # One plain grey picture a page, as a fax or scanner writes: no alpha channel, eight bits a pixel.
    subprocess.run(["convert", *pages, "-alpha", "off", "-type", "Grayscale", "-depth", "8", "-compress", "lzw",
                    os.path.join(folder, "fax.tif")], check=True)
    for page in pages:
        os.remove(page)


def looping_tiff(folder):
    """fax.tif with its last page list entry leading back to its first page, as a damaged or hostile file has it."""
    import struct
    tiff(folder)
    path = os.path.join(folder, "fax.tif")
    with open(path, "rb") as file:
        data = bytearray(file.read())
    order = "<" if data[:2] == b"II" else ">"
    first = struct.unpack_from(order + "I", data, 4)[0]
    directory = first
    while True:
        entries = struct.unpack_from(order + "H", data, directory)[0]
        link = directory + 2 + 12 * entries
        following = struct.unpack_from(order + "I", data, link)[0]
        if following == 0:
            struct.pack_into(order + "I", data, link, first)
            break
        directory = following
    os.remove(path)
    with open(os.path.join(folder, "loop.tif"), "wb") as file:
        file.write(data)


def poster(folder):
    """A picture of 104 megapixels, one bit a pixel: a line of print set four times its size in the top left corner
    of a sheet 10,400 by 10,000 pixels. ImageMagick draws the line; a picture this large is beyond what Debian's
    ImageMagick policy lets it write, so the rows are written here, through zlib, from the line as a PBM."""
    import struct
    import zlib
    line = subprocess.run(["convert", "-size", "1400x400", "xc:white", "-font", "Liberation-Sans", "-pointsize", "48",
                           "-fill", "black", "-annotate", "+60+150", "Call 212-555-0147 today", "-monochrome",
                           "pbm:-"], check=True, capture_output=True).stdout
    pbm = line.split(b"\n", 2)  # "P4", "1400 400", then the rows, a set bit black
    width, height = (int(value) for value in pbm[1].split())
    rows = pbm[2]
    stride = (width + 7) // 8
    scale, sheet_width, sheet_height = 4, 10400, 10000
    sheet_stride = (sheet_width + 7) // 8
    # A byte of the line becomes four: each bit four times. PNG's grey of one bit is black at 0, PBM's at 1.
    widen = [int("".join(bit * scale for bit in format(value, "08b")), 2).to_bytes(scale, "big")
             for value in range(256)]
    blank = b"\0" + b"\xff" * sheet_stride
    packer = zlib.compressobj(9)
    data = []
    for y in range(sheet_height):
        source_row = y // scale
        if source_row < height:
            row = b"".join(widen[value] for value in rows[source_row * stride:(source_row + 1) * stride])
            row = bytes(255 - value for value in row) + b"\xff" * (sheet_stride - len(row))
            data.append(packer.compress(b"\0" + row))
        else:
            data.append(packer.compress(blank))
    data.append(packer.flush())

    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))
    with open(os.path.join(folder, "poster.png"), "wb") as out:
        header = struct.pack(">IIBBBBB", sheet_width, sheet_height, 1, 0, 0, 0, 0)
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", b"".join(data))
                  + chunk(b"IEND", b""))


def hostile(folder):
    """Documents built to hurt their reader, made from real ones with Python's zipfile."""
    import zipfile
    word(folder)
    workbook(folder)
    letter = os.path.join(folder, "letter.docx")
    with open(letter, "rb") as whole:
        data = whole.read()
    with open(os.path.join(folder, "cut.docx"), "wb") as cut:
        cut.write(data[: len(data) * 2 // 3])

    def rewrite(source, target, replace):
        with zipfile.ZipFile(source) as original, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as copy:
            for item in original.infolist():
                copy.writestr(item, replace.get(item.filename, original.read(item.filename)))

    laughs = ('<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">'
              + "".join('<!ENTITY lol%d "%s">' % (i, ("&lol%d;" % (i - 1) if i else "&lol;") * 10) for i in range(10))
              + ']><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
              '<row r="1"><c r="A1" t="inlineStr"><is><t>&lol9;</t></is></c></row></sheetData></worksheet>')
    rewrite(os.path.join(folder, "book.xlsx"), os.path.join(folder, "laughs.xlsx"),
            {"xl/worksheets/sheet1.xml": laughs.encode()})
    deep = ('<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
            + "<w:p>" * 300 + "<w:r><w:t>212 555 0147</w:t></w:r>" + "</w:p>" * 300 + "</w:body></w:document>")
    rewrite(letter, os.path.join(folder, "deep.docx"), {"word/document.xml": deep.encode()})
    # One run of text of 12 MB, past what libxml2 reads as one node; it packs into a few kilobytes.
    long_run = ('<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
                "<w:p><w:r><w:t>" + "212 555 0147 " * 1000000 + "</w:t></w:r></w:p></w:body></w:document>")
    rewrite(letter, os.path.join(folder, "long-run.docx"), {"word/document.xml": long_run.encode()})
    # 300 MiB of blanks pack into about 300 KiB: far more than a hundred times the file's size, and past 256 MiB.
    with zipfile.ZipFile(os.path.join(folder, "book.xlsx")) as original, \
            zipfile.ZipFile(os.path.join(folder, "bomb.xlsx"), "w", zipfile.ZIP_DEFLATED) as bomb:
        for item in original.infolist():
            if item.filename != "xl/worksheets/sheet1.xml":
                bomb.writestr(item, original.read(item.filename))
        with bomb.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            sheet.write(b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')
            block = b" " * (1 << 20)
            for _ in range(300):
                sheet.write(block)
            sheet.write(b"</worksheet>")
    # A picture whose header claims 30,000 by 30,000 colour pixels (3.6 GB decoded) over a few bytes of data.
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(os.path.join(folder, "huge.png"), "wb") as huge:
        huge.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 30000, 30000, 8, 2, 0, 0, 0))
                   + chunk(b"IDAT", zlib.compress(b"\0" * 90001)) + chunk(b"IEND", b""))
    # How Office stores a document locked with a password: an OLE compound file whose directory names the encrypted
    # package. Made by hand, as no writer in Debian encrypts one; its kind is all the reader looks at.
    with open(os.path.join(folder, "locked.docx"), "wb") as locked:
        locked.write(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504) + "EncryptedPackage".encode("utf-16-le")
                     + bytes(480))
    for name in ("letter.docx", "book.xlsx"):
        os.remove(os.path.join(folder, name))


WRITERS = {"docx": word, "xlsx": workbook, "pptx": presentation, "odt": opendocument_text,
           "ods": opendocument_sheet, "odp": opendocument_slides,
           "fodt": flat_opendocument_text, "html": web_page, "epub": book, "altchunk": pasted_page, "png": scan,
           "empty": empty, "cells": cells, "tiff": tiff, "looping-tiff": looping_tiff, "poster": poster,
           "hostile": hostile}

if __name__ == "__main__":
    for kind in sys.argv[2:]:
        WRITERS[kind](sys.argv[1])

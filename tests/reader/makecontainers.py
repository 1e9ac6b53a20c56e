#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the containers the reader tests read, with Python's own mail and archive writers and 7z.

makecontainers.py FOLDER [--pdf FILE] [--docx FILE] [--png FILE] [--mail-only]

The documents named are packed where a container holds a document of that kind; without them, small texts stand
in (enough for a test of the containers alone, where no reader looks inside the members).
"""
import argparse
import bz2
import gzip
import io
import lzma
import mailbox
import os
import subprocess
import sys
import tarfile
import tempfile
import zipfile
from email.message import EmailMessage
from email.mime.base import MIMEBase
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email import encoders


def member_bytes(path, stand_in):
    if path:
        with open(path, "rb") as f:
            return f.read()
    return stand_in.encode()


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def two_charsets():
    # A Latin-1 body in quoted-printable and a KOI8-R body in base64, each saying a number.
    message = MIMEMultipart()
    message["From"] = "=?iso-8859-1?q?J=FCrgen_M=FCller?= <jm@example.org>"
    message["To"] = "Office <office@example.org>"
    message["Cc"] = "cc@example.org"
    message["Reply-To"] = "Desk 0301112222 <desk@example.org>"
    message["Subject"] = "=?utf-8?b?UsO8Y2tydWY=?="
    latin = MIMEText("Grüße, ruf an: 0302223333\n", "plain", "iso-8859-1")
    del latin["Content-Transfer-Encoding"]
    latin["Content-Transfer-Encoding"] = "quoted-printable"
    latin.set_payload(
        __import__("quopri").encodestring("Grüße, ruf an: 0302223333\n".encode("iso-8859-1")).decode("ascii"))
    message.attach(latin)
    cyrillic = MIMEText("Звоните: 0494445555\n", "plain", "koi8-r")
    message.attach(cyrillic)
    return message.as_bytes()


def html_only():
    message = EmailMessage()
    message["From"] = "news@example.org"
    message["To"] = "reader@example.org"
    message["Subject"] = "Newsletter"
    message.set_content("<html><body><p>Hotline <b>0405556666</b></p></body></html>", subtype="html")
    return message.as_bytes()


def alternatives():
    message = EmailMessage()
    message["From"] = "a@example.org"
    message["Subject"] = "Both"
    message.set_content("Plain says 0506667777\n")
    message.add_alternative("<p>Html says 0506667777</p>", subtype="html")
    return message.as_bytes()


def with_attachments(pdf, docx, png):
    message = EmailMessage()
    message["From"] = "billing@example.org"
    message["To"] = "me@example.org"
    message["Subject"] = "Invoice"
    message.set_content("Invoice attached. Questions: 0607778888\n")
    message.add_attachment(pdf, maintype="application", subtype="pdf", filename="invoice.pdf")
    message.add_attachment(docx, maintype="application",
                           subtype="vnd.openxmlformats-officedocument.wordprocessingml.document",
                           filename="letter.docx")
    message.add_attachment(png, maintype="image", subtype="png", filename="scan.png")
    return message.as_bytes()


def forwarded(pdf):
    inner = EmailMessage()
    inner["From"] = "original@example.org"
    inner["Subject"] = "Original"
    inner.set_content("First said 0708889999\n")
    inner.add_attachment(pdf, maintype="application", subtype="pdf", filename="inner.pdf")
    outer = EmailMessage()
    outer["From"] = "forwarder@example.org"
    outer["Subject"] = "Fwd: Original"
    outer.set_content("See below.\n")
    outer.add_attachment(inner)
    return outer.as_bytes()


def damaged_attachment(pdf):
    message = EmailMessage()
    message["From"] = "scanner@example.org"
    message["Subject"] = "Two files"
    message.set_content("One of these is broken. Office 0909990000\n")
    message.add_attachment(b"%PDF-1.4\nthis is no PDF at all\n", maintype="application", subtype="pdf",
                           filename="broken.pdf")
    message.add_attachment(pdf, maintype="application", subtype="pdf", filename="good.pdf")
    return message.as_bytes()


def bounce():
    # A delivery report: its second part is the bounced message's headers (text/rfc822-headers).
    return (b"From: mailer-daemon@example.org\nSubject: Undelivered\nMIME-Version: 1.0\n"
            b'Content-Type: multipart/report; report-type=delivery-status; boundary="r"\n\n'
            b"--r\nContent-Type: text/plain\n\nCould not deliver. Postmaster 0301110000\n"
            b"--r\nContent-Type: text/rfc822-headers\n\nFrom: desk@example.org\nX-Phone: 0303334444\n"
            b"--r--\n")


def three_messages(folder, pdf):
    path = os.path.join(folder, "three.mbox")
    box = mailbox.mbox(path, create=True)
    for i, subject in enumerate(["First", "Second", "Third"], start=1):
        message = EmailMessage()
        message["From"] = "sender%d@example.org" % i
        message["Subject"] = subject
        # A body line that starts with "From " is quoted by the writer (">From "), so it does not split the message.
        message.set_content("From the desk: 08000000%02d\n" % i)
        if i == 2:
            message.add_attachment(pdf, maintype="application", subtype="pdf", filename="second.pdf")
        box.add(mailbox.mboxMessage(message))
    box.flush()
    box.close()


def big_attachment(folder):
    """Three messages; the second carries 130 MiB in base64, past what one attachment may decode to. Written a line
    at a time, so the maker holds none of it whole either."""
    import base64
    with open(os.path.join(folder, "big.mbox"), "wb") as box:
        for i, subject in enumerate(["First", "Big", "Third"], start=1):
            box.write(b"From sender@example.org Mon Jan  5 10:00:00 2026\n")
            box.write(b"From: sender%d@example.org\nSubject: %s\nMIME-Version: 1.0\n" % (i, subject.encode()))
            body = b"Desk: 08000000%02d\n" % i
            if i != 2:
                box.write(b"Content-Type: text/plain\n\n" + body + b"\n")
                continue
            box.write(b'Content-Type: multipart/mixed; boundary="b"\n\n--b\nContent-Type: text/plain\n\n' + body)
            box.write(b'--b\nContent-Type: application/pdf\nContent-Disposition: attachment; filename="big.pdf"\n'
                      b"Content-Transfer-Encoding: base64\n\n")
            line = base64.b64encode(bytes(57)) + b"\n"
            for _ in range((130 << 20) // 57):
                box.write(line)
            box.write(b"--b--\n\n")


def slow_pdf():
    """A one-page PDF of a million tiny text runs, which takes poppler seconds to lay out into text: past a page time
    limit of one second."""
    import zlib
    runs = zlib.compress(b"BT /F1 1 Tf 10 10 Td " + b"(x) Tj 0.01 0 Td " * 1000000 + b"ET", 9)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
               b"/Contents 4 0 R >>",
               b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(runs) + runs + b"\nendstream",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    pdf = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    pdf += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return pdf


def slow_members(folder, pdf):
    """A zip and a mailbox, each with a document that passes the page time limit between two good ones."""
    slow = slow_pdf()
    write(folder, "slow-member.zip", zip_of([("a.pdf", pdf), ("slow.pdf", slow), ("c.pdf", pdf)]))
    box = mailbox.mbox(os.path.join(folder, "slow-member.mbox"), create=True)
    for i, subject in enumerate(["First", "Slow", "Third"], start=1):
        message = EmailMessage()
        message["From"] = "sender%d@example.org" % i
        message["Subject"] = subject
        message.set_content("Desk: 08000000%02d\n" % i)
        if i == 2:
            message.add_attachment(slow, maintype="application", subtype="pdf", filename="slow.pdf")
            message.add_attachment(pdf, maintype="application", subtype="pdf", filename="good.pdf")
        box.add(mailbox.mboxMessage(message))
    box.flush()
    box.close()


def old_method_zip(text):
    """A zip whose first member says it was packed by Implode (method 6), as old PKZIP did, which libarchive cannot
    unpack; the second is stored as usual."""
    data = bytearray(zip_of([("old.txt", text), ("new.txt", text)], zipfile.ZIP_STORED))
    data[8:10] = (6).to_bytes(2, "little")  # the first local header's method
    central = data.index(b"PK\x01\x02")
    data[central + 10:central + 12] = (6).to_bytes(2, "little")
    return bytes(data)


def zip_of(members, compression=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, data in members:
            archive.writestr(name, data)
    return buffer.getvalue()


def tar_of(members, mode):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode=mode) as archive:
        for name, data in members:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def seven_zip(folder, name, members, password=None, encrypt_names=False):
    with tempfile.TemporaryDirectory() as staging:
        for member, data in members:
            os.makedirs(os.path.dirname(os.path.join(staging, member)), exist_ok=True)
            write(staging, member, data)
        command = ["7z", "a", "-bd", "-y", os.path.abspath(os.path.join(folder, name))]
        if password:
            command.append("-p" + password)
            if name.endswith(".7z"):
                command.append("-mhe=" + ("on" if encrypt_names else "off"))
        command += [m for m, _ in members]
        subprocess.run(command, cwd=staging, check=True, stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--pdf")
    parser.add_argument("--docx")
    parser.add_argument("--png")
    parser.add_argument("--mail-only", action="store_true")
    args = parser.parse_args()
    folder = args.folder
    os.makedirs(folder, exist_ok=True)
    pdf = member_bytes(args.pdf, "PDF stand-in 1112223333\n")
    docx = member_bytes(args.docx, "DOCX stand-in 2223334444\n")
    png = member_bytes(args.png, "PNG stand-in 3334445555\n")
    text = b"Plain text 4445556666\n"

    write(folder, "two-charsets.eml", two_charsets())
    write(folder, "html-only.eml", html_only())
    write(folder, "alternatives.eml", alternatives())
    write(folder, "attachments.eml", with_attachments(pdf, docx, png))
    write(folder, "forwarded.eml", forwarded(pdf))
    write(folder, "damaged-attachment.eml", damaged_attachment(pdf))
    write(folder, "bounce.eml", bounce())
    three_messages(folder, pdf)
    if args.mail_only:
        return 0

    write(folder, "plain.zip", zip_of([("2025/q3.pdf", pdf), ("notes.txt", text), ("empty/", b"")]))
    inner = tar_of([("records/doc.pdf", pdf)], "w:gz")
    write(folder, "nested.zip", zip_of([("inner.tar.gz", inner)]))
    write(folder, "plain.tar", tar_of([("doc.pdf", pdf), ("notes.txt", text)], "w"))
    write(folder, "plain.tgz", tar_of([("doc.pdf", pdf)], "w:gz"))
    write(folder, "plain.tar.bz2", tar_of([("doc.pdf", pdf)], "w:bz2"))
    write(folder, "plain.tar.xz", tar_of([("doc.pdf", pdf)], "w:xz"))
    write(folder, "report.pdf.gz", gzip.compress(pdf))
    write(folder, "report.pdf.bz2", bz2.compress(pdf))
    write(folder, "report.pdf.xz", lzma.compress(pdf))
    seven_zip(folder, "plain.7z", [("docs/doc.pdf", pdf), ("notes.txt", text)])
    # A member stored without a name, from standard input.
    subprocess.run(["7z", "a", "-bd", "-y", "-si", os.path.abspath(os.path.join(folder, "unnamed.7z"))], input=text,
                   check=True, stdout=subprocess.DEVNULL)
    seven_zip(folder, "encrypted.zip", [("secret.pdf", pdf)], password="secret")
    seven_zip(folder, "encrypted-names.7z", [("secret.pdf", pdf)], password="secret", encrypt_names=True)
    write(folder, "old-method.zip", old_method_zip(text))
    slow_members(folder, pdf)
    # A text of 96 MB between two small ones: it packs into a few hundred kilobytes, and reading it takes more memory
    # than a reader capped at 300 MiB has.
    write(folder, "memory-member.zip", zip_of([("a.txt", b"Call 2125550147\n"),
                                               ("big.txt", b"word 2125550148 " * 6000000),
                                               ("c.txt", b"Call 2125550149\n")]))
    # A member of 250 MB of zeros, within the unpack budget, that a reader capped at 300 MiB cannot hold.
    with zipfile.ZipFile(os.path.join(folder, "unpack-memory.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("a.txt", b"Call 2125550147\n")
        with archive.open("zeros.bin", "w", force_zip64=True) as member:
            block = bytes(1 << 20)
            for _ in range(250):
                member.write(block)
        archive.writestr("c.txt", b"Call 2125550149\n")
    # The first member's bytes no longer match the checksum the zip keeps of them.
    crc = zip_of([("a.txt", text), ("b.txt", text)], zipfile.ZIP_STORED)
    write(folder, "bad-crc.zip", crc.replace(b"Plain", b"Plane", 1))
    write(folder, "slip.zip", zip_of([("../../escaped.txt", text), ("/etc/absolute.txt", text)]))
    # A symbolic link member that points out of any folder it might be unpacked into.
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w") as archive:
        link = tarfile.TarInfo("link.txt")
        link.type = tarfile.SYMTYPE
        link.linkname = "/etc/passwd"
        archive.addfile(link)
        info = tarfile.TarInfo("notes.txt")
        info.size = len(text)
        archive.addfile(info, io.BytesIO(text))
    write(folder, "link.tar", buffer.getvalue())

    # One member a thousand times its packed size and past 256 MiB, declared in its header.
    with zipfile.ZipFile(os.path.join(folder, "bomb.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
        with archive.open("zeros.txt", "w", force_zip64=True) as member:
            block = bytes(1 << 24)
            for _ in range(20):
                member.write(block)
    # A real export, a few megabytes of rows that pack far tighter than a hundredfold: read, not taken for a bomb.
    rows = [b"id,name,phone\n", b"1,Desk,212-555-0147\n"] + [b"%d,,\n" % (i % 10) for i in range(400000)] + \
        [b"2,Fax,415-555-0123\n"]
    write(folder, "export.zip", zip_of([("export.csv", b"".join(rows))]))
    # Archives of archives of zeros: small outside, huge inside, no single member large.
    level = zip_of([("zeros.txt", bytes(16 << 20))])
    for _ in range(3):
        level = zip_of([("%02d.zip" % i, level) for i in range(16)])
    write(folder, "nested-bomb.zip", level)
    big_attachment(folder)
    # A lone compressed stream, which declares no size at all. Not zeros: those would read as the end of a tar.
    with gzip.open(os.path.join(folder, "letters.txt.gz"), "wb", compresslevel=1) as letters:
        block = b"A" * (16 << 20)
        for _ in range(20):
            letters.write(block)

    # Six archives deep; the innermost holds a document.
    level = zip_of([("deep.txt", text)])
    for depth in range(6, 1, -1):
        level = zip_of([("level%d.zip" % depth, level)])
    write(folder, "depth6.zip", level)
    # Five deep, which is still read.
    level = zip_of([("deep.txt", text)])
    for depth in range(5, 1, -1):
        level = zip_of([("level%d.zip" % depth, level)])
    write(folder, "depth5.zip", level)

    write(folder, "damaged.zip", zip_of([("doc.pdf", pdf)])[:40])
    write(folder, "not-an-archive.txt", text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

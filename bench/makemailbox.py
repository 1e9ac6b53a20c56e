#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a mailbox for the container benchmark with Python's mailbox module.

makemailbox.py OUT.mbox MESSAGES BODY-KB ATTACHMENT...

Every message has a body of about BODY-KB kilobytes holding a few phone-like numbers; every tenth one carries one
of the ATTACHMENT files (PDF or .docx, in turn).
"""
import mailbox
import os
import random
import sys
from email.message import EmailMessage

TYPES = {
    ".pdf": ("application", "pdf"),
    ".docx": ("application", "vnd.openxmlformats-officedocument.wordprocessingml.document"),
}


FILLER = "Thank you for your message of last week about the shipment and the invoice we talked about.\n"


def body(rng, kilobytes):
    # Filler in one piece (quick to make for gigabytes), with a few phone-like numbers among it.
    lines = FILLER * max(1, (kilobytes * 1024) // len(FILLER) - 4)
    for _ in range(4):
        lines += "Call me on (%03d) %03d-%04d or at the desk %03d %04d.\n" % (
            200 + rng.randrange(799), rng.randrange(1000), rng.randrange(10000),
            rng.randrange(1000), rng.randrange(10000))
    return lines


def main():
    out, count, kilobytes, attachments = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
    payloads = []
    for path in attachments:
        with open(path, "rb") as f:
            payloads.append((os.path.basename(path), TYPES[os.path.splitext(path)[1]], f.read()))
    rng = random.Random(20)
    if os.path.exists(out):
        os.remove(out)
    box = mailbox.mbox(out, create=True)
    for i in range(count):
        message = EmailMessage()
        message["From"] = "Sender %d <sender%d@example.org>" % (i, i)
        message["To"] = "office@example.org"
        message["Subject"] = "Order %d" % i
        message.set_content(body(rng, kilobytes))
        if payloads and i % 10 == 0:
            name, (maintype, subtype), data = payloads[(i // 10) % len(payloads)]
            message.add_attachment(data, maintype=maintype, subtype=subtype, filename=name)
        box.add(mailbox.mboxMessage(message))
    box.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The usual route through a mailbox without Dialgleaner: Python's email package prints every text part of every
message (headers decoded), which a phone-number search then reads. mailpeer.py MAILBOX"""
import mailbox
import sys
from email import policy
from email.parser import BytesParser


def main():
    out = sys.stdout
    parser = BytesParser(policy=policy.default)
    for raw in mailbox.mbox(sys.argv[1], factory=None):
        message = parser.parsebytes(raw.as_bytes())
        for name in ("From", "To", "Cc", "Reply-To", "Subject"):
            if message[name]:
                out.write("%s: %s\n" % (name, message[name]))
        for part in message.walk():
            if part.get_content_maintype() == "text":
                out.write(part.get_content())
    return 0


if __name__ == "__main__":
    sys.exit(main())

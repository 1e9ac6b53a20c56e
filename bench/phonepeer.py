#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The peer of the phone mode: python3-phonenumbers' own PhoneNumberMatcher at leniency VALID, with the region as
the default region, over every text file of a folder. Writes what it finds as dialgleaner-cli --format jsonl does in
phone mode: number (E.164), file, page, line (counted from 1; a form feed starts a new page), text, written and
extension. Each file is matched whole, as the library is meant to be used; a match is told by the line it starts on.

Usage: phonepeer.py --region XX FOLDER..."""

import argparse
import bisect
import json
import os
import re
import sys

import phonenumbers as pn

NEWLINE = re.compile("\n")


def text_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    if name.endswith(".txt"):
                        yield os.path.join(root, name)
        else:
            yield path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--region", required=True)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    out = sys.stdout
    for path in text_files(args.paths):
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        # Where each line starts, with its page and its line on that page.
        starts, places = [], []
        offset = 0
        for page, body in enumerate(text.split("\f"), start=1):
            # A line break straight after a form feed starts no line of its own.
            skip = 1 if page > 1 and body.startswith("\n") else 0
            starts.append(offset + skip)
            places.append((page, 1))
            for line, found in enumerate(NEWLINE.finditer(body, skip), start=2):
                starts.append(offset + found.end())
                places.append((page, line))
            offset += len(body) + 1
        for match in pn.PhoneNumberMatcher(text, args.region, leniency=pn.Leniency.VALID):
            index = bisect.bisect_right(starts, match.start) - 1
            end = min(x for x in (text.find("\n", starts[index]), text.find("\f", starts[index]), len(text)) if x >= 0)
            page, line = places[index]
            out.write(json.dumps({"number": pn.format_number(match.number, pn.PhoneNumberFormat.E164),
                                  "file": path, "page": page, "line": line,
                                  "text": text[starts[index]:end],
                                  "written": match.raw_string, "extension": match.number.extension or ""},
                                 ensure_ascii=False) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Scores one run over the corpus of bench/phonecorpus.py: the run's --format jsonl output against the corpus's
truth.jsonl. A found number is right when the truth holds it on the same line of the same file, each truth entry
counted once (a multiset): in phone mode, and for the python peer, by its E.164 form; with --digits (the lengths
mode, whose numbers are digit strings) when it equals the digits of the number as written, of its E.164 form or of
its national number with the trunk prefix. Files are known by their region folder and name, so a run may name them
by any path.

Prints one row: the way's name, precision, recall and F1, found and right numbers; with --regions the recall of
each region and of each kind of context (what stands before the number: a phone label, none, a table cell, ...); with --goals whether the phone mode's goals are met. With --misses FILE, writes every number
missed and every one found wrongly, grouped by how the number was written (missed) or by what stood where it was
found (a decoy's kind, a misread number, or neither), with the line's text, for whoever works on the matcher.

Usage: phonescore.py CORPUS RUN.jsonl [--name NAME] [--digits] [--regions] [--goals] [--misses FILE]"""

import argparse
import collections
import json
import os
import sys

import phonenumbers as pn

EXAMPLES_PER_CLASS = 12


def digits_of(text):
    return "".join(str(int(c)) for c in text if c.isdigit())


def file_key(path):
    """REGION/NAME.txt, whatever the path before it."""
    parts = path.replace("\\", "/").split("/")
    return "/".join(parts[-2:])


def readings(entry):
    """The digit strings a lengths-mode run may rightly report for a truth entry."""
    number = pn.parse(entry["e164"])
    nsn = pn.national_significant_number(number)
    region = pn.region_code_for_number(number)
    trunk = (pn.PhoneMetadata.metadata_for_region(region).national_prefix or "") if region else ""
    return {digits_of(entry["written"]), entry["e164"][1:], trunk + nsn,
            digits_of(pn.format_number(number, pn.PhoneNumberFormat.NATIONAL))}


def match_line(found, truth, fits):
    """Pairs found numbers with truth entries of one line, each at most once, as many as can be (augmenting paths).
    Returns the set of found indices paired and the set of truth indices paired."""
    owner = {}

    def place(f, seen):
        for t in range(len(truth)):
            if t in seen or not fits(found[f], truth[t]):
                continue
            seen.add(t)
            if t not in owner or place(owner[t], seen):
                owner[t] = f
                return True
        return False

    for f in range(len(found)):
        place(f, set())
    return set(owner.values()), set(owner)


def load_jsonl(path):
    with open(path, encoding="utf-8") as source:
        return [json.loads(line) for line in source if line.strip()]


def span_of(text, part):
    at = text.find(part) if part else -1
    return (at, at + len(part)) if at >= 0 else None


def overlaps(a, b):
    return a is not None and b is not None and a[0] < b[1] and b[0] < a[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", help="the folder phonecorpus.py wrote")
    parser.add_argument("run", help="the run's jsonl output")
    parser.add_argument("--name", default="run")
    parser.add_argument("--digits", action="store_true", help="the run is in lengths mode: numbers are digits")
    parser.add_argument("--regions", action="store_true")
    parser.add_argument("--goals", action="store_true")
    parser.add_argument("--misses")
    args = parser.parse_args()

    truth = load_jsonl(os.path.join(args.corpus, "truth.jsonl"))
    decoys = load_jsonl(os.path.join(args.corpus, "decoys.jsonl"))
    found = load_jsonl(args.run)

    truth_by_line = collections.defaultdict(list)
    for entry in truth:
        truth_by_line[(entry["file"], entry["line"])].append(entry)
    found_by_line = collections.defaultdict(list)
    for entry in found:
        found_by_line[(file_key(entry["file"]), int(entry["line"]))].append(entry)

    if args.digits:
        fits = lambda f, t: str(f["number"]) in t.setdefault("_readings", readings(t))
    else:
        fits = lambda f, t: f["number"] == t["e164"]

    missed, wrong = [], []
    right = 0
    region_total = collections.Counter(entry["region"] for entry in truth)
    region_right = collections.Counter()
    context_total = collections.Counter(entry["context"] for entry in truth)
    context_right = collections.Counter()
    for key in sorted(set(truth_by_line) | set(found_by_line)):
        f_list, t_list = found_by_line.get(key, []), truth_by_line.get(key, [])
        f_paired, t_paired = match_line(f_list, t_list, fits)
        right += len(t_paired)
        for t in t_paired:
            region_right[t_list[t]["region"]] += 1
            context_right[t_list[t]["context"]] += 1
        missed += [(key, t_list[t], f_list) for t in range(len(t_list)) if t not in t_paired]
        wrong += [(key, f_list[f], t_list) for f in range(len(f_list)) if f not in f_paired]

    precision = right / len(found) if found else 0.0
    recall = right / len(truth) if truth else 0.0
    f1 = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
    print("%-44s %9.3f %9.3f %9.3f %8d %8d %8d" % (args.name, precision, recall, f1, len(found), right, len(truth)))
    recalls = {region: region_right[region] / region_total[region] for region in sorted(region_total)}
    if args.regions:
        print("  recall per region: " + "  ".join("%s %.3f" % (r, v) for r, v in recalls.items()))
        print("  recall by what stands before the number: " + ", ".join(
            "%s %.3f (%d)" % (c, context_right[c] / context_total[c], context_total[c]) for c in sorted(context_total)))
    if args.goals:
        verdict = lambda ok: "met" if ok else "NOT met"
        print("  goals: precision >= 0.99 %s, recall >= 0.99 %s, F1 >= 0.99 %s, every region's recall >= 0.97 %s%s"
              % (verdict(precision >= 0.99), verdict(recall >= 0.99), verdict(f1 >= 0.99),
                 verdict(min(recalls.values()) >= 0.97),
                 "" if min(recalls.values()) >= 0.97 else
                 " (below: %s)" % ", ".join("%s %.3f" % (r, v) for r, v in recalls.items() if v < 0.97)))
    if args.misses:
        write_misses(args, missed, wrong, decoys)
    return 0


def line_text(corpus, key, cache={}):
    if key[0] not in cache:
        with open(os.path.join(corpus, "text", key[0]), encoding="utf-8") as source:
            cache[key[0]] = source.read().split("\n")
    return cache[key[0]][key[1] - 1]


def spread(examples):
    """The examples of a class taken in turn from each region, so that a few show the class in many regions."""
    by_region = collections.defaultdict(list)
    for example in examples:
        by_region[example.split("[", 1)[1][:2]].append(example)
    queues = [by_region[region] for region in sorted(by_region)]
    return [queue[i] for i in range(max(map(len, queues))) for queue in queues if i < len(queue)]


def write_misses(args, missed, wrong, decoys):
    decoys_by_line = collections.defaultdict(list)
    for entry in decoys:
        decoys_by_line[(entry["file"], entry["line"])].append(entry)

    def shown(entries):
        return ", ".join("%s (%r)" % (e["number"], e.get("written", "")) for e in entries) or "nothing"

    missed_classes = collections.defaultdict(list)
    for key, entry, found_there in missed:
        missed_classes[entry["form"]].append(
            "%s:%d [%s] expected %s written %r (%s), found on the line: %s\n      | %s" % (
                key[0], key[1], entry["region"], entry["e164"],
                entry["written"] + ("" if not entry["extension"] else " ext " + entry["extension"]),
                entry["context"], shown(found_there), line_text(args.corpus, key)))

    wrong_classes = collections.defaultdict(list)
    for key, entry, truth_there in wrong:
        text = line_text(args.corpus, key)
        where = span_of(text, entry.get("written", ""))
        kinds = sorted({d["kind"] for d in decoys_by_line.get(key, []) if overlaps(where, span_of(text, d["text"]))})
        misread = [t for t in truth_there if overlaps(where, span_of(text, t["written"]))]
        if kinds:
            kind = "inside a decoy: " + " + ".join(kinds)
        elif misread:
            kind = "a number misread: " + misread[0]["form"]
        elif where is None:
            kind = "found where the line does not show it"
        else:
            kind = "neither a number nor a decoy"
        region = key[0].split("/")[0]
        wrong_classes[kind].append("%s:%d [%s] found %s written %r%s\n      | %s" % (
            key[0], key[1], region, entry["number"], entry.get("written", ""),
            "; expected on the line: " + ", ".join("%s (%r)" % (t["e164"], t["written"]) for t in truth_there)
            if truth_there else "", text))

    with open(args.misses, "a", encoding="utf-8") as out:
        out.write("==== %s: %d missed, %d found wrongly\n" % (args.name, len(missed), len(wrong)))
        for title, classes in (("missed, by how the number was written", missed_classes),
                               ("found wrongly, by what stood there", wrong_classes)):
            out.write("\n== %s\n" % title)
            for name, examples in sorted(classes.items(), key=lambda item: -len(item[1])):
                out.write("-- %s: %d\n" % (name, len(examples)))
                for example in spread(examples)[:EXAMPLES_PER_CLASS]:
                    out.write("   %s\n" % example)
        out.write("\n")


if __name__ == "__main__":
    sys.exit(main())

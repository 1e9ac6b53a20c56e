#pragma once

#include "numbersource.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Output that joins each number back to where it was found, for pipelines: every line is valid UTF-8 and ends with
// a line feed. A file name that is not valid UTF-8 is written with the replacement character in its place.

// Returns one JSON object and a line feed: number, file, page, line and text, in that order. For a name that is not
// valid UTF-8, "file_bytes" follows "file" with the name's bytes in base64.
QByteArray jsonLine(const FoundNumber& found);

// The tab-separated form: a heading line, then one line per number. Tabs and line breaks inside a field become
// single spaces.
QByteArray tabSeparatedHeading();
QByteArray tabSeparatedLine(const FoundNumber& found);

// Returns one line per distinct number, in order of first appearance, under a heading: the number, how often it
// occurred, in how many files, and the file and page of its first occurrence.
QByteArray countsText(const QList<FoundNumber>& found);

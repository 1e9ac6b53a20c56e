// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <functional>

class ErrorReporter;

// Reads the UTF-8 text file at path into its lines, without line breaks. An empty file gives one empty line. A file
// that cannot be read is reported through `reporter` and also gives one empty line.
QStringList ReadFileToStringFSOLine(const QString& path, ErrorReporter& reporter);

// Returns the lines of UTF-8 text, without line breaks, as ReadFileToStringFSOLine gives those of a file.
QStringList TextToLines(const QByteArray& content);

// Returns true when lines hold no readable text: at most five printable characters in all and at least one
// non-printable one (the form feeds a scanned page leaves).
bool NoTextInLines(const QStringList& lines);
// The same judgement over lines given one by one: nextLine stores the next and returns true, or returns false at the
// end. It is not asked again once the judgement is settled.
bool NoTextInLines(const std::function<bool(QString&)>& nextLine);

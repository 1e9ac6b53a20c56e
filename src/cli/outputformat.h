// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numbersource.h"
#include "phonefacts.h"
#include "sourcedtext.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

enum class OutputFormat {
    Lines, // each number and a line feed
    Csv, // RFC 4180: a heading, then number, file, page, part, line and text per number
    CommaDelimited, // the bytes of the window's comma-delimited file
    Text, // the bytes of the window's padded text file
    JsonLines, // one JSON object per number, with where it was found
    TabSeparated, // a heading, then number, file, page, part, line and text per number
    Counts, // a heading, then one line per distinct number: how often, in how many files, where first
    E164, // each valid number once, in its E.164 form
};

// One output format of the command line: its name on the command line, its lines in --help, and for a format of
// one line per number how that line is written. A new format is one more row of outputFormats() (and, for a
// format that needs the whole run, one more case where OutputSink writes it at the end).
struct OutputFormatRow
{
    OutputFormat format;
    QLatin1StringView name;
    // What --help says after "NAME: ", without the closing ";" or "."; a line feed starts a further help line.
    QLatin1StringView help;
    // Formats of one line per number, which go out as the run goes: the heading written before the first line
    // (null for none) and the line of one number with its phone facts. Both null for a format that needs the whole
    // run.
    // A run that finds phone numbers (FindBy::Phone) adds the fields of how each was written.
    QByteArray (*heading)(FindBy by) = nullptr;
    // onDisk: the file on disk and the members inside it that hold the number.
    void (*appendLine)(QByteArray& bytes, const FoundNumber& found, const PhoneFacts& facts, FindBy by,
                       const FileOnDisk& onDisk) = nullptr;
    // Whether the format shows what libphonenumber says of each number; the others never ask it.
    bool showsFacts = false;

    bool isLinePerNumber() const { return appendLine != nullptr; }
};

// Returns every format, the default first, in the order --help lists them.
const QList<OutputFormatRow>& outputFormats();

// Returns the row of format.
const OutputFormatRow& outputFormatRow(OutputFormat format);

// Returns the format called name on the command line, or nullopt for a name no format has.
std::optional<OutputFormat> outputFormatNamed(const QString& name);

// Returns what a command line naming an unknown format is told: the name and every format there is.
QString unknownOutputFormatError(const QString& name);

// Returns the help of --format: a line for each format (more for a long one), without a line feed at the end.
QString outputFormatHelp();

// Returns true when head, the first bytes of a file (all of them when whole), is empty or is what this program writes
// in format (countOnly: the count that -c writes in its place). Only such a file may be replaced by an output file:
// a path given to -o by mistake must never cost a document.
bool isEarlierOutput(OutputFormat format, bool countOnly, QByteArrayView head, bool whole);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numbersource.h"
#include "phonefacts.h"
#include "rowsource.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

#include <vector>

class PhoneFactsLookup;
class ResultRows;

// Output that joins each number back to where it was found, for pipelines: every line is valid UTF-8 and ends with
// a line feed. A file name that is not valid UTF-8 is written with the replacement character in its place.

// Where a found number's document is on disk: the file a run was given (path) and, for a document inside a
// container, the names below it, outermost first (member: "inner.zip", "a.pdf"); member is empty for the file itself.
// An empty path stands for the number's file itself.
struct FileOnDisk
{
    QString path;
    QStringList member;
};

// Returns what these forms write as a number's "file": path and member joined by " > ", where a " > " inside a name
// is written " \> " and a backslash as two, so that a real file named "a.zip > b.txt" is never taken for member b.txt
// of a.zip.
QString unambiguousFileName(const FileOnDisk& onDisk);
// Returns the names of member joined as "file" joins them, each escaped as there; "" for none.
QString joinedMemberNames(const QStringList& member);

// Returns one JSON object and a line feed: number, file, path, member, page, part, line, text, then the number's
// facts: e164, valid, type, region and location, in that order; a run that found phone numbers (FindBy::Phone) adds
// written and extension after number. member is an array of names. For a name that is not valid UTF-8, "file_bytes"
// follows "file" with the bytes of the name in base64, and "path_bytes" follows "path" with the path's.
QByteArray jsonLine(const FoundNumber& found, const PhoneFacts& facts, FindBy by = FindBy::Lengths,
                    const FileOnDisk& given = {});

// The tab-separated form: a heading line, then one line per number with the fields of jsonLine(), member as
// joinedMemberNames() writes it. Tabs and line breaks inside a field become single spaces; in a file's name,
// control characters are escaped (\t, \n, \x1b).
QByteArray tabSeparatedHeading(FindBy by = FindBy::Lengths);
QByteArray tabSeparatedLine(const FoundNumber& found, const PhoneFacts& facts, FindBy by = FindBy::Lengths,
                            const FileOnDisk& given = {});

// What counts tell apart: digit strings, or numbers by their E.164 form, so that 2125550147 and 12125550147 are one.
// A number without an E.164 form is counted by its digits.
enum class CountedBy {
    Digits,
    E164,
};

// The CSV form (RFC 4180) for spreadsheets and CSV readers: a heading line, then one record per number (number, file,
// path, member, page, part, line, text, then the facts as in tabSeparatedLine), each ended by CR LF. A field holding a
// comma, a double quote or a line break is quoted, and what a document put into a field (its name, part or text) gets
// an apostrophe in front where a spreadsheet would take it for a formula; an E.164 form keeps its "+".
QByteArray csvHeading(FindBy by = FindBy::Lengths);
QByteArray csvLine(const FoundNumber& found, const PhoneFacts& facts, FindBy by = FindBy::Lengths,
                   const FileOnDisk& given = {});

// Counts numbers as a run finds them, keeping of each distinct number only what text() shows, so a large run is
// counted in little memory.
class NumberCounts final
{
public:
    explicit NumberCounts(CountedBy by = CountedBy::Digits)
        : m_by(by)
    { }

    void add(const FoundNumber& found, const PhoneFacts& facts);
    // Returns the heading line that text() starts with.
    static QByteArray heading();
    // Returns one line per distinct number added, in order of first appearance, under a heading: the number, how often
    // it occurred, in how many files, the file and page of its first occurrence, and its region and type.
    QByteArray text() const;

private:
    struct Entry
    {
        qsizetype occurrences = 0;
        int firstPage = 0;
        int newestFile = -1; // the highest of files
        std::vector<int> files; // indexes into m_files, in order of appearance, each once
        QString region;
        PhoneType type = PhoneType::Unknown;
    };

    CountedBy m_by;

    QHash<QString, qsizetype> m_entryOf; // number -> index into m_numbers and m_entries
    QStringList m_numbers;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_fileIndex;
    QStringList m_files; // in order of first appearance
};

// Returns the facts of each found number, read with the line it was found in: on every thread, each distinct number
// once.
QList<PhoneFacts> factsOf(const QList<FoundNumber>& found, PhoneFactsLookup& facts);

// The window's forms, over the results list's rows and the sources they carry.

// Returns the tooltip of a results row: "Found in FILE, page P, line L:" (the part's name in place of "page P" when
// the number stood in a named part, "Found in FILE, sheet Invoices, line 12:") and the line's text on the next line,
// then, for a phone number, how the line wrote it ("Written +44 (0)20 7946 0958, extension 12."), then, for a row
// that repeats were merged into, how many more times and in how many files the number occurred. Empty for a row
// that no run produced.
QString sourceToolTip(const RowSource& source);

// Returns the text "Copy With Sources" places on the clipboard: a heading row (Number, File, Page, Part, Line, Text,
// E.164, Valid, Type, Region, Location, and Written and Extension after Number when a row holds a phone number found
// as one), then one row per result, fields separated by tabs (tabs and line breaks inside a field become single
// spaces), CR LF after every row. The facts come from facts, by each row's digits and line; an invalid number's
// E.164, Type, Region and Location are empty.
QString sourcesClipboardText(const ResultRows& rows, PhoneFactsLookup& facts);

// Returns the bytes "Save With Sources..." writes: UTF-8, comma-delimited with the same heading and fields, a field
// that holds a comma, a double quote or a line break quoted as RFC 4180 says, CR LF after every row.
QByteArray sourcesCommaDelimitedText(const ResultRows& rows, PhoneFactsLookup& facts);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputformat.h"

#include "sourcedtext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Numbers are digits only, or an E.164 form, so every character is one byte.
void appendNumberLine(QByteArray& bytes, const FoundNumber& found, const PhoneFacts&, FindBy, const FileOnDisk&)
{
    // No heading is written for this format, so each line is the number alone, ended by a line
    // feed.
    for (const QChar digit : found.number)
        bytes.append(static_cast<char>(digit.unicode()));
    bytes.append('\n');
}

// This and the next two adapt jsonLine, csvLine and tabSeparatedLine to the appendLine signature
// of OutputFormatRow, appending the line they return to bytes.
void appendJsonLine(QByteArray& bytes, const FoundNumber& found, const PhoneFacts& facts, FindBy by,
                    const FileOnDisk& onDisk)
{
    bytes += jsonLine(found, facts, by, onDisk);
}

void appendCsvLine(QByteArray& bytes, const FoundNumber& found, const PhoneFacts& facts, FindBy by,
                   const FileOnDisk& onDisk)
{
    bytes += csvLine(found, facts, by, onDisk);
}

void appendTabSeparatedLine(QByteArray& bytes, const FoundNumber& found, const PhoneFacts& facts, FindBy by,
                            const FileOnDisk& onDisk)
{
    bytes += tabSeparatedLine(found, facts, by, onDisk);
}

// OutputSink lets through only valid numbers, each once, so every line is a number a dialler can call.
void appendE164Line(QByteArray& bytes, const FoundNumber&, const PhoneFacts& facts, FindBy, const FileOnDisk&)
{
    // The E.164 form is a '+' and digits, so converting it to Latin-1 keeps every character as it
    // is.
    bytes += facts.e164.toLatin1() + '\n';
}

bool isDigits(QByteArrayView text)
{
    // Empty text fails, so an empty line, or a lone "+" in the e164 check, is never taken for
    // output.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns true when every line of head passes test, the line feed taken off; a last line cut short by the end of
// head is left out unless head is the whole file.
template <typename Test>
bool everyLine(QByteArrayView head, bool whole, Test test)
{
    // For example, head "12\n34" with whole false tests only "12" and returns true; with whole
    // true it also tests "34". A head ending in a line feed ends the loop with start at its size,
    // so no empty last line is tested.
    qsizetype start = 0;
    while (start < head.size()) {
        const qsizetype end = head.indexOf('\n', start);
        if (end < 0)
            return !whole || test(head.sliced(start));
        if (!test(head.sliced(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// A line of the window's comma-delimited file: digits, a comma unless it is the last, CR LF.
bool isCommaDelimitedLine(QByteArrayView line)
{
    // everyLine has already taken off the line feed, so "5551234,\r" loses its '\r', then its
    // comma, and leaves the digits "5551234".
    if (!line.endsWith('\r'))
        return false;
    line.chop(1);
    if (line.endsWith(','))
        line.chop(1);
    return isDigits(line);
}

// The headings before the file's path and members had columns of their own: such an output may be replaced too.
constexpr QByteArrayView OlderCsvHeading = "number,file,page,part,line,text,";
constexpr QByteArrayView OlderTabSeparatedHeading = "number\tfile\tpage\tpart\tline\ttext\t";

bool isJsonLineOfANumber(QByteArrayView line)
{
    // A line that is not valid JSON gives a null document, which is not an object, so it is
    // rejected.
    const QJsonDocument json = QJsonDocument::fromJson(line.toByteArray());
    return json.isObject() && json.object().value(u"number"_s).isString();
}

} // namespace

const QList<OutputFormatRow>& outputFormats()
{
    // Built once, on the first call. The commas and text rows have neither heading nor appendLine,
    // so OutputSink writes them whole at the end of a run; counts shows facts but also has no
    // appendLine.
    static const QList<OutputFormatRow> formats{
        {OutputFormat::Lines, "lines"_L1, "one number per line"_L1, nullptr, appendNumberLine},
        {OutputFormat::Csv, "csv"_L1,
         "CSV (RFC 4180) with a heading: number, file, path, member, page,\npart, line, text and the facts of jsonl, "
         "for "
         "spreadsheets"_L1,
         csvHeading, appendCsvLine, true},
        {OutputFormat::CommaDelimited, "commas"_L1, "the comma-delimited file the window saves"_L1},
        {OutputFormat::Text, "text"_L1, "the padded text file the window saves"_L1},
        {OutputFormat::JsonLines, "jsonl"_L1,
         "one JSON object per number with its file, path, member, page, part,\nline and text, and its e164, valid, "
         "type, "
         "region and location; with\n--match phone also written and extension"_L1,
         nullptr, appendJsonLine, true},
        {OutputFormat::TabSeparated, "tsv"_L1, "a heading, then the fields of jsonl, tab-separated"_L1,
         tabSeparatedHeading, appendTabSeparatedLine, true},
        {OutputFormat::Counts, "counts"_L1,
         "a heading, then per distinct number its occurrences, files,\nfirst file, first page, region and type, "
         "tab-separated"_L1,
         nullptr, nullptr, true},
        {OutputFormat::E164, "e164"_L1, "each valid number once, in its E.164 form (+12125550147)"_L1, nullptr,
         appendE164Line, true},
    };
    return formats;
}

const OutputFormatRow& outputFormatRow(OutputFormat format)
{
    for (const OutputFormatRow& row : outputFormats()) {
        if (row.format == format)
            return row;
    }
    // Each of the eight OutputFormat values has a row above, so the loop returns before this
    // point.
    Q_UNREACHABLE();
}

std::optional<OutputFormat> outputFormatNamed(const QString& name)
{
    for (const OutputFormatRow& row : outputFormats()) {
        // The match is exact and case-sensitive.
        if (name == row.name)
            return row.format;
    }
    return std::nullopt;
}

QString unknownOutputFormatError(const QString& name)
{
    QStringList names;
    for (const OutputFormatRow& row : outputFormats())
        names.append(row.name);
    // The last name is taken off to join it with "or": "... tsv, counts or e164."
    const QString last = names.takeLast();
    return u"Unknown format \""_s + name + u"\": use "_s + names.join(u", "_s) + u" or "_s + last + u'.';
}

QString outputFormatHelp()
{
    const QList<OutputFormatRow>& formats = outputFormats();
    QString help;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const OutputFormatRow& row = formats.at(i);
        // Only the first row is marked as the default.
        const QString name = i == 0 ? row.name + u" (default)"_s : QString(row.name);
        // Rows are joined by ";\n" and the last ends with "." and no line feed.
        help += name + u": "_s + row.help + (i + 1 < formats.size() ? u";\n"_s : u"."_s);
    }
    return help;
}

bool isEarlierOutput(OutputFormat format, bool countOnly, QByteArrayView head, bool whole)
{
    // An empty file, or one that gives no bytes, may always be replaced.
    if (head.isEmpty())
        return true;
    // -c writes one line with a count whatever the format, so digits alone are checked.
    if (countOnly)
        return everyLine(head, whole, isDigits);
    // Without a line feed indexOf gives -1, which max turns into 0, so firstLine is empty and the
    // text and jsonl checks fail.
    const QByteArrayView firstLine = head.first(std::max<qsizetype>(head.indexOf('\n'), 0));
    switch (format) {
        case OutputFormat::Lines:
            return everyLine(head, whole, isDigits);
        case OutputFormat::CommaDelimited:
            return everyLine(head, whole, isCommaDelimitedLine);
        case OutputFormat::E164:
            return everyLine(head, whole,
                             [](QByteArrayView line) { return line.startsWith('+') && isDigits(line.sliced(1)); });
        case OutputFormat::Text: {
            // "Results", padded to the widest number, then a tab and CR LF.
            const QByteArrayView rest = firstLine.startsWith("Results") ? firstLine.sliced(7) : QByteArrayView("x");
            return rest.endsWith("\t\r") && std::all_of(rest.begin(), rest.end() - 2, [](char c) { return c == ' '; });
        }
        case OutputFormat::Csv:
            // Headings for both --match kinds are accepted, so a run with either one may replace
            // the other's file.
            return head.startsWith(csvHeading(FindBy::Lengths)) || head.startsWith(csvHeading(FindBy::Phone)) ||
                head.startsWith(OlderCsvHeading);
        case OutputFormat::TabSeparated:
            return head.startsWith(tabSeparatedHeading(FindBy::Lengths)) ||
                head.startsWith(tabSeparatedHeading(FindBy::Phone)) || head.startsWith(OlderTabSeparatedHeading);
        case OutputFormat::Counts:
            return head.startsWith(NumberCounts::heading());
        case OutputFormat::JsonLines:
            // Only the first line is parsed, and it must be whole, ended by a line feed.
            return head.contains('\n') && isJsonLineOfANumber(firstLine);
    }
    return false;
}

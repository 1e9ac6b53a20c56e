// SPDX-License-Identifier: GPL-3.0-or-later
#include "sourcedtext.h"

#include "fieldtext.h"
#include "filenames.h"
#include "phonefactslookup.h"
#include "poolwork.h"
#include "resultrows.h"

#include <QThreadPool>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Invalid sequences decode to the replacement character, so only valid UTF-8 comes back as the same bytes.
bool isValidUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

void appendEscape(QByteArray& out, unsigned code)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(Hex[(code >> shift) & 0xf]);
}

// Writes text as a JSON string. Every control character (C1, DEL and the line and paragraph separators too, which
// JSON would allow raw) is escaped, so none reaches a terminal and no tool that splits lines sees two records.
void appendJsonString(QByteArray& out, const QString& text)
{
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    appendEscape(out, byte);
                } else if (byte == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9f) {
                    appendEscape(out, static_cast<unsigned char>(utf8[++i]));
                } else if (byte == 0xe2 && i + 2 < utf8.size() && utf8[i + 1] == '\x80' &&
                           (utf8[i + 2] == '\xa8' || utf8[i + 2] == '\xa9')) {
                    appendEscape(out, utf8[i + 2] == '\xa8' ? 0x2028 : 0x2029);
                    i += 2;
                } else {
                    out.append(c);
                }
        }
    }
    out.append('"');
}

// A field of the tab-separated forms: a line break (CR LF, CR or LF) or a tab becomes one blank, so every record
// stays one line of the same number of fields.
QString oneLineField(const QString& text)
{
    QString field = text;
    field.replace(u"\r\n"_s, u" "_s);
    for (QChar& c : field) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return field;
}

QByteArray tabField(const QString& text)
{
    return blankControls(oneLineField(text)).toUtf8();
}

// A name keeps its tabs and line breaks, escaped as a terminal shows them, so that it stays one field and tells
// apart names that blanks would make one; only the line and paragraph separators become blanks.
QByteArray tabFileName(const QString& path)
{
    return blankControls(escapeControlCharacters(displayFileName(path))).toUtf8();
}

QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QByteArray csvCell(const QString& text)
{
    return csvField(guardFormula(blankControls(text))).toUtf8();
}

QString plural(qsizetype count, const QString& one, const QString& many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

// The fields of one results row in the window's forms with sources, which are made for spreadsheets. What a
// document wrote (its line, a name in it) is guarded; the phone facts are libphonenumber's own words.
QStringList rowFields(const QString& number, const RowSource& source, const PhoneFacts& facts, bool withWritten)
{
    const NumberSource& first = source.first;
    QStringList fields{guardFormula(number)};
    if (withWritten)
        fields << guardFormula(blankControls(first.written)) << first.extension;
    if (first.isKnown())
        fields << guardFormula(blankControls(displayFileName(first.file))) << QString::number(first.page)
               << guardFormula(blankControls(first.part)) << QString::number(first.line)
               << guardFormula(blankControls(first.text));
    else
        fields << QString() << QString() << QString() << QString() << QString();
    fields << facts.e164 << (facts.valid ? u"Yes"_s : u"No"_s) << phoneTypeWords(facts.type) << facts.region
           << facts.location;
    return fields;
}

// Returns heading and then the rows' lines, each made by line(number, source, facts) as a QString or as UTF-8 bytes,
// in order.
// Slices of rows are taken on the calling thread and every free thread of Qt's pool, which look their facts up and
// make their lines, a few slices at a time, so neither the facts nor the lines of a long list are held twice, and
// bytes to be written are made there too rather than from the whole text at the end.
template <typename Text, typename Line>
Text linesWithFacts(Text heading, const ResultRows& rows, PhoneFactsLookup& lookup, const Line& line)
{
    constexpr qsizetype SliceRows = 1 << 12;
    const qsizetype slicesAtOnce = 2 * std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    Text text = std::move(heading);
    std::vector<Text> slices(static_cast<size_t>(slicesAtOnce));
    for (qsizetype from = 0; from < rows.size(); from += SliceRows * slicesAtOnce) {
        runOnFreePoolThreads(slicesAtOnce, [&](qsizetype slice) {
            const qsizetype first = from + slice * SliceRows;
            const qsizetype end = std::min(rows.size(), first + SliceRows);
            QList<NumberInLine> numbers;
            QList<RowSource> sources;
            for (qsizetype row = first; row < end; ++row) {
                sources.append(rows.source(row));
                numbers.append(NumberInLine{rows.number(row), sources.constLast().first.text});
            }
            const QList<PhoneFacts> facts = lookup.facts(numbers);
            Text& lines = slices[static_cast<size_t>(slice)];
            for (qsizetype i = 0; i < numbers.size(); ++i)
                lines += line(numbers.at(i).digits, sources.at(i), facts.at(i));
        });
        for (Text& lines : slices)
            text += std::exchange(lines, {});
    }
    return text;
}

// What the reader puts between a container's name and a part's.
constexpr QLatin1StringView PartSeparator(" > ");

QString escapedName(const QString& name)
{
    QString escaped = name;
    escaped.replace(u'\\', u"\\\\"_s);
    escaped.replace(PartSeparator, u" \\> "_s);
    return escaped;
}

// onDisk as it stands for found: its file itself when it names none.
FileOnDisk placeOf(const FoundNumber& found, const FileOnDisk& onDisk)
{
    return onDisk.path.isEmpty() ? FileOnDisk{found.source.file, {}} : onDisk;
}

void appendBytesIfNotUtf8(QByteArray& line, const char* key, const QString& name)
{
    const QByteArray bytes = encodeFileName(name);
    if (isValidUtf8(bytes))
        return;
    line.append(",\"");
    line.append(key);
    line.append("\":\"");
    line.append(bytes.toBase64());
    line.append('"');
}

QStringList sourceHeadings(bool withWritten)
{
    QStringList headings{u"Number"_s, u"File"_s,  u"Page"_s, u"Part"_s,   u"Line"_s,    u"Text"_s,
                         u"E.164"_s,  u"Valid"_s, u"Type"_s, u"Region"_s, u"Location"_s};
    if (withWritten) {
        headings.insert(1, u"Written"_s);
        headings.insert(2, u"Extension"_s);
    }
    return headings;
}

} // namespace

QString unambiguousFileName(const FileOnDisk& onDisk)
{
    QString file = escapedName(onDisk.path);
    for (const QString& name : onDisk.member) {
        file += PartSeparator;
        file += escapedName(name);
    }
    return file;
}

QString joinedMemberNames(const QStringList& member)
{
    QStringList names;
    for (const QString& name : member)
        names.append(escapedName(name));
    return names.join(PartSeparator);
}

QByteArray jsonLine(const FoundNumber& found, const PhoneFacts& facts, FindBy by, const FileOnDisk& given)
{
    const FileOnDisk onDisk = placeOf(found, given);
    QByteArray line;
    line.reserve(96 + found.source.file.size() + found.source.text.size());
    line.append("{\"number\":");
    appendJsonString(line, found.number);
    if (by == FindBy::Phone) {
        line.append(",\"written\":");
        appendJsonString(line, found.source.written);
        line.append(",\"extension\":");
        appendJsonString(line, found.source.extension);
    }
    line.append(",\"file\":");
    // Escaped, not blanked: the name stays exact.
    const QString file = unambiguousFileName(onDisk);
    appendJsonString(line, displayFileName(file));
    appendBytesIfNotUtf8(line, "file_bytes", file);
    line.append(",\"path\":");
    appendJsonString(line, displayFileName(onDisk.path));
    appendBytesIfNotUtf8(line, "path_bytes", onDisk.path);
    line.append(",\"member\":[");
    for (qsizetype i = 0; i < onDisk.member.size(); ++i) {
        if (i > 0)
            line.append(',');
        appendJsonString(line, onDisk.member.at(i));
    }
    line.append("],\"page\":");
    line.append(QByteArray::number(found.source.page));
    line.append(",\"part\":");
    appendJsonString(line, found.source.part);
    line.append(",\"line\":");
    line.append(QByteArray::number(found.source.line));
    line.append(",\"text\":");
    appendJsonString(line, blankControls(found.source.text));
    line.append(",\"e164\":");
    appendJsonString(line, facts.e164);
    line.append(facts.valid ? ",\"valid\":true" : ",\"valid\":false");
    line.append(",\"type\":");
    appendJsonString(line, phoneTypeKey(facts.type));
    line.append(",\"region\":");
    appendJsonString(line, facts.region);
    line.append(",\"location\":");
    appendJsonString(line, facts.location);
    line.append("}\n");
    return line;
}

QByteArray tabSeparatedHeading(FindBy by)
{
    return by == FindBy::Phone
        ? "number\twritten\textension\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tlocation"
          "\n"
        : "number\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tlocation\n";
}

QByteArray tabSeparatedLine(const FoundNumber& found, const PhoneFacts& facts, FindBy by, const FileOnDisk& given)
{
    const FileOnDisk onDisk = placeOf(found, given);
    const QByteArray written = by == FindBy::Phone
        ? '\t' + tabField(found.source.written) + '\t' + tabField(found.source.extension)
        : QByteArray();
    return tabField(found.number) + written + '\t' + tabFileName(unambiguousFileName(onDisk)) + '\t' +
        tabFileName(onDisk.path) + '\t' + tabFileName(joinedMemberNames(onDisk.member)) + '\t' +
        QByteArray::number(found.source.page) + '\t' + tabField(found.source.part) + '\t' +
        QByteArray::number(found.source.line) + '\t' + tabField(found.source.text) + '\t' + facts.e164.toLatin1() +
        (facts.valid ? "\ttrue\t" : "\tfalse\t") + phoneTypeKey(facts.type).toLatin1() + '\t' +
        facts.region.toLatin1() + '\t' + tabField(facts.location) + '\n';
}

QByteArray csvHeading(FindBy by)
{
    return by == FindBy::Phone
        ? "number,written,extension,file,path,member,page,part,line,text,e164,valid,type,region,location\r\n"
        : "number,file,path,member,page,part,line,text,e164,valid,type,region,location\r\n";
}

QByteArray csvLine(const FoundNumber& found, const PhoneFacts& facts, FindBy by, const FileOnDisk& given)
{
    const FileOnDisk onDisk = placeOf(found, given);
    // An E.164 form keeps its "+": the guard against formulas is for what a document wrote.
    const QByteArray number = by == FindBy::Phone ? csvField(found.number).toUtf8() : csvCell(found.number);
    const QByteArray written = by == FindBy::Phone
        ? ',' + csvCell(found.source.written) + ',' + csvCell(found.source.extension)
        : QByteArray();
    return number + written + ',' + csvCell(displayFileName(unambiguousFileName(onDisk))) + ',' +
        csvCell(displayFileName(onDisk.path)) + ',' + csvCell(displayFileName(joinedMemberNames(onDisk.member))) + ',' +
        QByteArray::number(found.source.page) + ',' + csvCell(found.source.part) + ',' +
        QByteArray::number(found.source.line) + ',' + csvCell(found.source.text) + ',' + csvField(facts.e164).toUtf8() +
        (facts.valid ? ",true," : ",false,") + csvField(phoneTypeKey(facts.type)).toUtf8() + ',' +
        csvField(facts.region).toUtf8() + ',' + csvField(facts.location).toUtf8() + "\r\n";
}

void NumberCounts::add(const FoundNumber& found, const PhoneFacts& facts)
{
    auto fileAt = m_fileIndex.constFind(found.source.file);
    if (fileAt == m_fileIndex.cend()) {
        fileAt = m_fileIndex.insert(found.source.file, static_cast<int>(m_files.size()));
        m_files.append(found.source.file);
    }
    const int file = *fileAt;

    const QString& key = m_by == CountedBy::E164 && !facts.e164.isEmpty() ? facts.e164 : found.number;
    auto entryAt = m_entryOf.constFind(key);
    if (entryAt == m_entryOf.cend()) {
        entryAt = m_entryOf.insert(key, m_numbers.size());
        m_numbers.append(key);
        m_entries.push_back(Entry{0, found.source.page, -1, {}, facts.region, facts.type});
    }
    Entry& entry = m_entries[static_cast<size_t>(*entryAt)];
    ++entry.occurrences;
    // A run reports file after file, so a file not yet met by this number is almost always the newest file of all:
    // the search is for files that come back.
    if (file > entry.newestFile || std::find(entry.files.begin(), entry.files.end(), file) == entry.files.end()) {
        entry.files.push_back(file);
        entry.newestFile = qMax(entry.newestFile, file);
    }
}

QByteArray NumberCounts::heading()
{
    return "number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n";
}

QByteArray NumberCounts::text() const
{
    QByteArray text = heading();
    for (qsizetype i = 0; i < m_numbers.size(); ++i) {
        const Entry& entry = m_entries[static_cast<size_t>(i)];
        text += tabField(m_numbers.at(i)) + '\t' + QByteArray::number(entry.occurrences) + '\t' +
            QByteArray::number(static_cast<qsizetype>(entry.files.size())) + '\t' +
            tabFileName(m_files.at(entry.files.front())) + '\t' + QByteArray::number(entry.firstPage) + '\t' +
            entry.region.toLatin1() + '\t' + phoneTypeKey(entry.type).toLatin1() + '\n';
    }
    return text;
}

QString sourceToolTip(const RowSource& source)
{
    const NumberSource& first = source.first;
    if (!first.isKnown())
        return {};
    // A part's name says more than its page number: "sheet Invoices" rather than "page 2".
    const QString where = first.part.isEmpty() ? u"page %1"_s.arg(first.page) : first.part;
    QString tip = u"Found in %1, %2, line %3:\n"_s.arg(displayFileName(first.file), where).arg(first.line) + first.text;
    if (!first.written.isEmpty()) {
        tip += u"\nWritten "_s + first.written +
            (first.extension.isEmpty() ? u"."_s : u", extension %1."_s.arg(first.extension));
    }
    if (source.occurrences > 1) {
        tip += u"\nAlso found "_s + plural(source.occurrences - 1, u"more time"_s, u"more times"_s) + u", in "_s +
            plural(source.fileCount, u"file"_s, u"files"_s) + u" in all."_s;
    }
    return tip;
}

QList<PhoneFacts> factsOf(const QList<FoundNumber>& found, PhoneFactsLookup& facts)
{
    QList<NumberInLine> numbers;
    numbers.reserve(found.size());
    for (const FoundNumber& number : found)
        numbers.append(NumberInLine{number.number, number.source.text});
    return facts.facts(numbers);
}

namespace {

// The sources table with a heading row, each field made safe for the format by encode, separated by separator, as
// text or as UTF-8 bytes (Text).
template <typename Text>
Text sourcesTable(const ResultRows& rows, PhoneFactsLookup& facts, QChar separator, QString (*encode)(const QString&))
{
    const bool withWritten = rows.holdsWrittenForms();
    const auto asText = [](const QString& line) {
        if constexpr (std::is_same_v<Text, QByteArray>)
            return line.toUtf8();
        else
            return line;
    };
    return linesWithFacts(asText(sourceHeadings(withWritten).join(separator) + u"\r\n"_s), rows, facts,
                          [withWritten, separator, encode, asText](const QString& number, const RowSource& source,
                                                                   const PhoneFacts& found) {
                              QStringList fields = rowFields(number, source, found, withWritten);
                              for (QString& field : fields)
                                  field = encode(field);
                              return asText(fields.join(separator) + u"\r\n"_s);
                          });
}

} // namespace

QString sourcesClipboardText(const ResultRows& rows, PhoneFactsLookup& facts)
{
    return sourcesTable<QString>(rows, facts, u'\t', oneLineField);
}

QByteArray sourcesCommaDelimitedText(const ResultRows& rows, PhoneFactsLookup& facts)
{
    return sourcesTable<QByteArray>(rows, facts, u',', csvField);
}

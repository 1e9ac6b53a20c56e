// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultrows.h"

#include <QHashFunctions>

#include <algorithm>
#include <vector>

namespace {

// Makes room for extra more items, at least doubling the room: reserving the exact size at every call would copy the
// whole list each time, over and over for a run of many small files.
template <typename List>
void makeRoom(List& list, qsizetype extra)
{
    // Example: with capacity 100, size 90 and extra 20, 110 is needed, so room grows to 200; a
    // later need of 150 then reserves nothing.
    const qsizetype needed = list.size() + extra;
    if (needed > list.capacity())
        list.reserve(std::max(needed, list.capacity() * 2));
}

} // namespace

QString ResultRows::number(qsizetype row) const
{
    return m_text.text(m_rows.at(row).number);
}

RowSource ResultRows::source(qsizetype row) const
{
    const Row& entry = m_rows.at(row);
    // A row with no line gives an unknown source, and its file count is only its other files,
    // since it has no file of its own.
    if (entry.line == NoLine)
        return RowSource{{}, entry.occurrences, entry.otherFileCount};
    const Line& line = m_lines.at(entry.line);
    NumberSource first{m_files.at(line.file), line.page, m_parts.at(line.part), line.line, m_text.text(line.text)};
    if (entry.written != NotWritten) {
        const QString written = m_text.text(entry.written);
        // The written form and its extension are stored as one text joined by WrittenSeparator.
        // Splitting at the last separator keeps any separator inside the written form with it.
        const qsizetype separator = written.lastIndexOf(WrittenSeparator);
        first.written = written.first(separator);
        first.extension = written.sliced(separator + 1);
    }
    return RowSource{std::move(first), entry.occurrences, 1 + qsizetype(entry.otherFileCount)};
}

QStringList ResultRows::numbers() const
{
    QStringList numbers;
    numbers.reserve(m_rows.size());
    for (const Row& row : m_rows)
        numbers.append(m_text.text(row.number));
    return numbers;
}

// Interns name: the first time it is met, it is appended and gets the next index; later calls
// return that same index, so each file or part name is stored once.
qint32 ResultRows::indexIn(QStringList& names, QHash<QString, qint32>& indexOf, const QString& name)
{
    const auto found = indexOf.constFind(name);
    if (found != indexOf.cend())
        return *found;
    const auto index = static_cast<qint32>(names.size());
    names.append(name);
    indexOf.insert(name, index);
    return index;
}

void ResultRows::append(const QList<FoundNumber>& found)
{
    // The numbers of one line come one after another, so a line is only compared with the one before. Lines of an
    // earlier call are never shared: the same place may hold another text by now.
    const qsizetype firstNewLine = m_lines.size();
    // Consecutive numbers usually share a file, so comparing with the previous file string spares
    // a hash lookup for each number.
    const QString* lastFile = nullptr;
    qint32 file = -1;
    for (const FoundNumber& number : found) {
        Row row;
        row.number = m_text.add(number.number);
        const NumberSource& source = number.source;
        if (source.isKnown()) {
            if (!lastFile || *lastFile != source.file) {
                file = indexIn(m_files, m_fileIndexOf, source.file);
                lastFile = &source.file;
            }
            const bool sameLine = m_lines.size() > firstNewLine && m_lines.last().file == file &&
                m_lines.last().page == source.page && m_lines.last().line == source.line;
            if (!sameLine) {
                // An empty part name is stored as index 0 without being interned.
                const qint32 part = source.part.isEmpty() ? 0 : indexIn(m_parts, m_partIndexOf, source.part);
                m_lines.append(Line{m_text.add(source.text), file, part, source.page, source.line});
            }
            // Whether shared or just added, the row's line is the last one in m_lines.
            row.line = static_cast<quint32>(m_lines.size() - 1);
            if (!source.written.isEmpty()) {
                // The written form and extension are joined here, and source() splits them again.
                row.written = m_text.add(source.written + WrittenSeparator + source.extension);
                ++m_writtenForms;
            }
        }
        m_rows.append(row);
    }
}

// Rows from plain texts get only a number; nothing sets their place, so they keep Row's initial
// fields.
void ResultRows::appendTexts(const QStringList& texts)
{
    for (const QString& text : texts) {
        Row row;
        row.number = m_text.add(text);
        m_rows.append(row);
    }
}

// Each index in more refers to its own stores, so it is moved into this object's numbering: text
// refs by shift, files and parts through their names, lines by firstLine, and other-file runs by
// firstOtherFile.
void ResultRows::append(const ResultRows& more)
{
    const TextStore::Ref shift = m_text.append(more.m_text);
    std::vector<qint32> fileOf;
    fileOf.reserve(static_cast<size_t>(more.m_files.size()));
    for (const QString& file : more.m_files)
        fileOf.push_back(indexIn(m_files, m_fileIndexOf, file));
    std::vector<qint32> partOf;
    partOf.reserve(static_cast<size_t>(more.m_parts.size()));
    for (const QString& part : more.m_parts)
        partOf.push_back(indexIn(m_parts, m_partIndexOf, part));
    const auto firstLine = static_cast<quint32>(m_lines.size());
    const auto firstOtherFile = static_cast<quint32>(m_otherFiles.size());
    for (Line line : more.m_lines) {
        line.text += shift;
        line.file = fileOf[static_cast<size_t>(line.file)];
        line.part = partOf[static_cast<size_t>(line.part)];
        m_lines.append(line);
    }
    for (Row row : more.m_rows) {
        row.number += shift;
        if (row.written != NotWritten)
            row.written += shift;
        if (row.line != NoLine)
            row.line += firstLine;
        row.otherFilesAt += firstOtherFile;
        m_rows.append(row);
    }
    makeRoom(m_otherFiles, more.m_otherFiles.size());
    for (const qint32 file : more.m_otherFiles)
        m_otherFiles.append(fileOf[static_cast<size_t>(file)]);
    m_writtenForms += more.m_writtenForms;
}

void ResultRows::squeeze()
{
    m_text.squeeze();
    m_files.squeeze();
    m_parts.squeeze();
    m_lines.squeeze();
    m_rows.squeeze();
    m_otherFiles.squeeze();
}

void ResultRows::removeAt(qsizetype row)
{
    // The list cannot remove from its middle, so every row but the removed one is copied into a
    // new list, and each call costs the whole list.
    ChunkedList<Row> rows;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (i != row)
            rows.append(m_rows.at(i));
    }
    m_rows = std::move(rows);
}

ResultRows ResultRows::withRepeatsMerged() const
{
    static constexpr quint32 Empty = 0xffffffffU;
    const qsizetype count = m_rows.size();

    // An open-addressing table of the kept rows, keyed by their number's bytes: no copy of any number is made.
    size_t capacity = 16;
    // Capacity is a power of two at least twice the row count, so the table is at most half full
    // and probing ends. For example, 100 rows give 256 slots, masked with 255.
    while (capacity < static_cast<size_t>(count) * 2)
        capacity *= 2;
    const size_t mask = capacity - 1;
    std::vector<quint32> slots(capacity, Empty);
    std::vector<quint32> keptOf(static_cast<size_t>(count));
    std::vector<quint32> members; // rows each kept row stands for
    QList<Row> kept;
    for (qsizetype i = 0; i < count; ++i) {
        const Row& row = m_rows.at(i);
        const QByteArrayView number = m_text.bytes(row.number);
        size_t slot = qHash(number) & mask;
        // Linear probing moves on while the slot holds a kept row with other bytes, and stops at
        // an empty slot or at an equal row.
        while (slots[slot] != Empty && m_text.bytes(kept.at(slots[slot]).number) != number)
            slot = (slot + 1) & mask;
        // The first occurrence of a number is the row kept, with its own place; later equal rows
        // only add their occurrences to it.
        if (slots[slot] == Empty) {
            slots[slot] = static_cast<quint32>(kept.size());
            kept.append(row);
            members.push_back(0);
        } else {
            kept[slots[slot]].occurrences += row.occurrences;
        }
        keptOf[static_cast<size_t>(i)] = slots[slot];
        ++members[slots[slot]];
    }
    slots = {};

    // The distinct files of each kept row that meets a repeat, as sorted (kept row, file) pairs: no set per row.
    const auto firstFile = [this](const Row& row) {
        return row.line == NoLine ? qint32(-1) : m_lines.at(row.line).file;
    };
    std::vector<quint64> pairs;
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 to = keptOf[static_cast<size_t>(i)];
        const Row& row = m_rows.at(i);
        // A row adds nothing when its kept row stands for it alone and it lists no other files.
        if (members[to] < 2 && row.otherFileCount == 0)
            continue;
        const qint32 keptFile = firstFile(kept.at(to));
        const auto add = [&](qint32 file) {
            // The kept row's own first file is left out, because source() already counts it with
            // the 1 it adds.
            if (file >= 0 && file != keptFile)
                pairs.push_back((quint64(to) << 32) | quint32(file));
        };
        add(firstFile(row));
        for (quint32 f = 0; f < row.otherFileCount; ++f)
            add(m_otherFiles.at(row.otherFilesAt + f));
    }
    // Each pair holds the kept row in its high 32 bits and the file in its low ones. Sorting
    // therefore groups each kept row's files in ascending order, and unique drops a file met
    // twice.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

    ResultRows merged = *this;
    merged.m_otherFiles.clear();
    merged.m_otherFiles.reserve(static_cast<qsizetype>(pairs.size()));
    for (Row& row : kept)
        row.otherFileCount = 0;
    // Because the pairs are grouped by kept row, each row's files land as one contiguous run in
    // m_otherFiles, starting where its first pair is appended.
    for (const quint64 pair : pairs) {
        Row& row = kept[static_cast<qsizetype>(pair >> 32)];
        if (row.otherFileCount == 0)
            row.otherFilesAt = static_cast<quint32>(merged.m_otherFiles.size());
        ++row.otherFileCount;
        merged.m_otherFiles.append(static_cast<qint32>(pair & 0xffffffffU));
    }
    merged.m_rows = {};
    for (const Row& row : kept)
        merged.m_rows.append(row);
    return merged;
}

void ResultRows::adoptMerged(const ResultRows& merged, qsizetype mergedFromSize)
{
    ChunkedList<Row> rows = merged.m_rows;
    // Rows appended after the merge began, from mergedFromSize on, are kept after the merged rows,
    // unmerged.
    for (qsizetype i = mergedFromSize; i < m_rows.size(); ++i)
        rows.append(m_rows.at(i));
    m_rows = std::move(rows);
    m_otherFiles = merged.m_otherFiles;
}

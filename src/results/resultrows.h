// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chunkedlist.h"
#include "numbersource.h"
#include "rowsource.h"
#include "textstore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of the results list with where each number was found, kept small enough for millions of rows: the
// numbers and line texts as UTF-8 in a TextStore, a line's text once however many numbers it holds, a file's name
// once as an index, and per row only references and its repeat counts. A copy is cheap (its lists are shared until
// one side changes, and appending never moves the rows already kept) and may be read on another thread while the
// original goes on, so long work runs on a copy.
class ResultRows final
{
public:
    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QString number(qsizetype row) const;
    RowSource source(qsizetype row) const;
    // Returns whether a row holds a phone number found as one, with the form its line wrote it in.
    bool holdsWrittenForms() const { return m_writtenForms > 0; }
    // Returns every row's number, in order.
    QStringList numbers() const;

    // Appends one row per number, each with its source.
    void append(const QList<FoundNumber>& found);
    // Appends rows that no run produced: they have no source.
    void appendTexts(const QStringList& texts);
    // Appends the rows of more, which keeps them too: their texts are shared, not copied.
    void append(const ResultRows& more);
    // Gives back the room kept for rows still to come.
    void squeeze();
    void removeAt(qsizetype row);

    // Returns the rows with every repeat of an earlier number left out (exact, case-sensitive; first occurrence kept,
    // order unchanged), each kept row counting the occurrences and the distinct files of the rows it stands for.
    ResultRows withRepeatsMerged() const;
    // Takes the rows of merged, made by withRepeatsMerged() from a copy of these rows taken when they were
    // mergedFromSize long: rows appended since then follow them as they are.
    void adoptMerged(const ResultRows& merged, qsizetype mergedFromSize);

private:
    static constexpr quint32 NoLine = 0xffffffffU;
    static constexpr TextStore::Ref NotWritten = ~TextStore::Ref(0);
    // Between a phone number's written form and its extension in the one text that holds both.
    static constexpr char16_t WrittenSeparator = u'\x1f';

    struct Line
    {
        TextStore::Ref text = 0;
        qint32 file = 0; // index into m_files
        qint32 part = 0; // index into m_parts, whose first is no part
        qint32 page = 0;
        qint32 line = 0;
    };
    struct Row
    {
        TextStore::Ref number = 0;
        TextStore::Ref written = NotWritten; // of a phone number: its written form and extension
        quint32 line = NoLine; // index into m_lines
        quint32 occurrences = 1;
        // Files beyond the first line's that also held the number: m_otherFiles[otherFilesAt ... + otherFileCount].
        quint32 otherFilesAt = 0;
        quint32 otherFileCount = 0;
    };

    // Returns the index of name in names, adding it the first time.
    static qint32 indexIn(QStringList& names, QHash<QString, qint32>& indexOf, const QString& name);

    TextStore m_text;
    QStringList m_files;
    QHash<QString, qint32> m_fileIndexOf;
    QStringList m_parts{QString()}; // few: a document's sheets, slides, headers
    QHash<QString, qint32> m_partIndexOf{{QString(), 0}};
    ChunkedList<Line> m_lines;
    ChunkedList<Row> m_rows;
    QList<qint32> m_otherFiles;
    qsizetype m_writtenForms = 0; // rows ever added with a written form; removing a row leaves it
};

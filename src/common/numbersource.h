// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Where one found number stood in its document: the file, the page (form feeds end pages) and the line on that page,
// both counted from 1, and that line's text with the blanks at its ends removed, at most MaxTextLength characters.
struct NumberSource
{
    static constexpr qsizetype MaxTextLength = 200;

    QString file;
    int page = 0; // 0 only for a row that no run produced
    int line = 0;
    QString text;

    bool isKnown() const { return page > 0; }
    friend bool operator==(const NumberSource&, const NumberSource&) = default;
};

// A number as a run reports it, with its source.
struct FoundNumber
{
    QString number;
    NumberSource source;

    friend bool operator==(const FoundNumber&, const FoundNumber&) = default;
};

// What a results row knows of where its number came from: the first place it was found and, once repeats have been
// removed into it, how often and in how many files it occurred in all.
struct RowSource
{
    NumberSource first;
    qsizetype occurrences = 1;
    QStringList otherFiles; // files beyond first.file that also held the number, in order of first appearance

    // Returns the number of distinct files that held the number.
    qsizetype fileCount() const { return (first.isKnown() ? 1 : 0) + otherFiles.size(); }
    friend bool operator==(const RowSource&, const RowSource&) = default;
};

// Made of Qt's implicitly shared types, so lists of them grow by moving bytes.
Q_DECLARE_TYPEINFO(NumberSource, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(FoundNumber, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(RowSource, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(NumberSource)
Q_DECLARE_METATYPE(FoundNumber)
Q_DECLARE_METATYPE(RowSource)

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Where one found number stood in its document: the file, the page (form feeds end pages), the named part of the
// document when its kind has names ("sheet Invoices", "notes of slide 3"; empty otherwise) and the line on that
// page, both counted from 1, and that line's text with the blanks at its ends removed, at most MaxTextLength
// characters.
struct NumberSource
{
    static constexpr qsizetype MaxTextLength = 200;

    QString file;
    int page = 0; // 0 only for a row that no run produced
    QString part;
    int line = 0;
    QString text;
    // Of a phone number found as one: the number as the line writes it ("+44 (0)20 7946 0958") and its extension
    // ("12" of "ext. 12"). Both empty for digits found by their count, which are what the line holds.
    QString written{};
    QString extension{};

    bool isKnown() const { return page > 0; }
    friend bool operator==(const NumberSource&, const NumberSource&) = default;
};

// How a run finds numbers: tokens of digits of the ticked counts, or phone numbers as libphonenumber reads them for
// a region, reported in their E.164 form.
enum class FindBy {
    Lengths,
    Phone,
};

// A number as a run reports it, with its source.
struct FoundNumber
{
    QString number;
    NumberSource source;

    friend bool operator==(const FoundNumber&, const FoundNumber&) = default;
};

// Made of Qt's implicitly shared types, so lists of them grow by moving bytes.
Q_DECLARE_TYPEINFO(NumberSource, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(FoundNumber, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(NumberSource)
Q_DECLARE_METATYPE(FoundNumber)

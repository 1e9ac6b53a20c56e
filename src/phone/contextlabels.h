// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The words that say what a number next to them is ("Tel.", "Fax", "Rechnungsnummer", "IBAN"), read from
// contextlabels.txt, which documents how to write them, and the rule that weighs them: a label names the kind of the
// number it stands directly before, with nothing but words for "number" ("no.", "Nr.") and punctuation between.
class ContextLabels final
{
public:
    enum class Kind { None, Phone, Other, Number };

    // Reads labels written as contextlabels.txt writes them. Lines that are no label are left out.
    explicit ContextLabels(QStringView text);

    // Returns the labels shipped with the program.
    static const ContextLabels& builtIn();

    // Returns the kind of the label that stands directly before position in line, or None when none does.
    Kind kindBefore(QStringView line, qsizetype position) const;
    // Returns the kind a table's column heading gives the numbers under it: "Kundennr." Other, "Phone" Phone.
    Kind kindOfHeading(QStringView heading) const { return kindBefore(heading, heading.size()); }

private:
    struct Label
    {
        QStringList words; // in reading order, case-folded
        bool lastIsStem = false; // the last word matches every word it begins
        Kind kind = Kind::None;
    };
    // Returns the longest label whose last word is words[at] and whose earlier words stand after it in words (the
    // words before a position, nearest first), or nullptr.
    const Label* labelEndingAt(const QStringList& words, qsizetype at) const;

    QHash<QString, QList<Label>> m_byLastWord; // labels whose last word must match whole
    QList<Label> m_stemmed; // labels whose last word is a stem
    QSet<QString> m_numberWords; // "no", "nr", "number": skipped between a label and its number
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// One phone number found in a line: its E.164 form, its extension, and where it stands in the line as written.
struct PhoneMatch
{
    QString e164; // "+442079460958"
    QString extension; // "123" for "... ext. 123"; empty when none
    qsizetype start = 0; // [start, end) of the line
    qsizetype end = 0;

    friend bool operator==(const PhoneMatch&, const PhoneMatch&) = default;
};
Q_DECLARE_TYPEINFO(PhoneMatch, Q_RELOCATABLE_TYPE);

// Finds the phone numbers in lines of text as libphonenumber's matcher finds valid numbers, numbers without a
// country code read for one default region, and then weighs each against what surrounds it: a number that the
// words before it name as something else ("Invoice", "Kontonummer", "IBAN") is left out unless a phone word
// ("Tel.", "Fax", "appelez") stands nearer, and so is one that is part of a date, a time, an amount, a card number,
// an IBAN, an ISBN, coordinates, a version or a decimal. Spaces of every kind are blanks inside a number, a number
// whose country code and rest stand in two cells of a table row (a tab apart) is one number, and the "00" and "011"
// international prefixes are understood whatever the default region.
//
// Thread-safe: one matcher may serve every scan thread of a run at once.
class PhoneMatcher final
{
public:
    // region is a two-letter code that isSupportedPhoneRegion() accepts; for any other, only numbers written with
    // their country code are found.
    explicit PhoneMatcher(const QString& region);
    ~PhoneMatcher();
    PhoneMatcher(const PhoneMatcher&) = delete;
    PhoneMatcher& operator=(const PhoneMatcher&) = delete;

    QString region() const;

    // Returns the phone numbers of one line, in the order they stand. headings: the cells of the row of headings
    // above, when line is a row of the same table (cells a tab apart); a number in a column headed as something
    // else ("Customer no.") is none.
    QList<PhoneMatch> matchesIn(QStringView line, const QStringList& headings = {}) const;

    // Returns whether line holds enough digits for a phone number: a line without costs a pass over its characters
    // and never reaches the matcher.
    static bool mayHoldNumber(QStringView line);

private:
    struct Private;
    std::unique_ptr<const Private> d;
};

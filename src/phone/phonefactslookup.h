// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "phonefacts.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

// Returns true when the number of digits stands in line as written internationally: a "+" before it ("+49 1512
// 3456789", "(+44) 20 7946 0958"), or an international prefix "00" or "011" standing apart just before it. The
// number's place is found as ScanPhoneTokens cuts the line: digits joined by ".-(){}" and blanks. An international
// prefix at the start of the number's own digits ("0049 30 ...") is the default region's to read, as only that
// region knows whether it dials out with it.
bool writtenInternationally(QStringView line, QStringView digits);

// A found number of digits only and the text of the line it was found in.
struct NumberInLine
{
    QString digits;
    QString line;
};
Q_DECLARE_TYPEINFO(NumberInLine, Q_RELOCATABLE_TYPE);

// Looks found numbers up in libphonenumber for one default region and remembers what it said, so a number that
// occurs again costs a hash lookup instead of a parse. A number is read as written in the default region, or as an
// international number when its line shows it was written so (writtenInternationally). Only a valid number has an
// E.164 form, a type, a region and a location: an invalid one has none of them, since what libphonenumber makes of
// it ("855-2880" as +18552880) would read as a number that exists.
//
// Thread-safe: the window's tooltips, its filter and a save on worker threads may share one lookup.
class PhoneFactsLookup final
{
public:
    // Past this many distinct numbers the lookup starts afresh: a run over an archive may find millions of distinct
    // numbers that never come back. Each is remembered in a few dozen bytes, so this bound is some 80 MB and a
    // list of a million distinct numbers is looked up once for its save and its copy alike.
    static constexpr qsizetype MaxRemembered = qsizetype(1) << 21;

    // region is a two-letter code that isSupportedPhoneRegion() accepts; any other gives valid facts only to
    // numbers written internationally.
    explicit PhoneFactsLookup(const QString& region);
    ~PhoneFactsLookup();
    PhoneFactsLookup(const PhoneFactsLookup&) = delete;
    PhoneFactsLookup& operator=(const PhoneFactsLookup&) = delete;

    QString region() const;
    // Reads numbers for another region from now on; what was remembered for the old one is forgotten.
    void setRegion(const QString& region);
    // Forgets every number remembered and gives back the memory it took.
    void forget();
    // Returns how many numbers are remembered.
    qsizetype rememberedCount() const;

    // Returns the facts of a number of digits only, found in line.
    PhoneFacts facts(const QString& digits, QStringView line);
    // Returns the facts of each number, in order: those not remembered are looked up on every thread of Qt's pool,
    // each distinct one once.
    QList<PhoneFacts> facts(const QList<NumberInLine>& numbers);

    // Returns facts.e164 in the international form people read ("+1 212-555-0147"), or empty when there is none.
    static QString internationalForm(const PhoneFacts& facts);

    // Returns the line a person reads about a number found in line: "Valid US number, mobile: +1 212-555-0147 (New
    // York, NY)", or "Not a valid number in the US" with this lookup's region.
    QString describe(const QString& digits, QStringView line);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

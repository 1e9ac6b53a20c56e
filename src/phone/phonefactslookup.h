// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "phonefacts.h"

#include <QString>

#include <memory>

// Looks found numbers up in libphonenumber for one default region and remembers what it said, so a number that
// occurs again costs a hash lookup instead of a parse. Digits are read as a number written in the default region;
// when that gives no valid number, once more as an international number ("+" and the digits), because the scanner
// keeps only digits and "+44 20 7946 0958" arrives as 442079460958.
//
// Thread-safe: a save or copy on a worker thread may share the window's lookup, one caller at a time.
class PhoneFactsLookup final
{
public:
    // region is a two-letter code that isSupportedPhoneRegion() accepts; any other reads every number as
    // international only.
    explicit PhoneFactsLookup(const QString& region);
    ~PhoneFactsLookup();
    PhoneFactsLookup(const PhoneFactsLookup&) = delete;
    PhoneFactsLookup& operator=(const PhoneFactsLookup&) = delete;

    QString region() const;
    // Reads numbers for another region from now on; what was remembered for the old one is forgotten.
    void setRegion(const QString& region);

    // Returns the facts of a number of digits only.
    PhoneFacts facts(const QString& digits);

    // Returns facts.e164 in the international form people read ("+1 212-555-0147"), or empty when there is none.
    static QString internationalForm(const PhoneFacts& facts);

    // Returns the line a person reads about a number: "Valid US number, mobile: +1 212-555-0147 (New York, NY)", or
    // "Not a valid number in the US" with this lookup's region.
    QString describe(const QString& digits);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

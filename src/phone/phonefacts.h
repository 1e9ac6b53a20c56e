// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// The kinds of number libphonenumber tells apart, in its own order.
enum class PhoneType : quint8 {
    FixedLine,
    Mobile,
    FixedLineOrMobile, // where the two cannot be told apart by the number, as in the US
    TollFree,
    PremiumRate,
    SharedCost,
    Voip,
    PersonalNumber,
    Pager,
    Uan,
    Voicemail,
    Unknown, // of an invalid number, which has no type
};

// What libphonenumber says about one found number, read for a default region: whether it is a valid or at least a
// possible number and, only when it is valid, its E.164 form, the region it belongs to, its kind and the place its
// area code stands for.
struct PhoneFacts
{
    bool valid = false;
    bool possible = false;
    PhoneType type = PhoneType::Unknown;
    QString e164; // "+12125550147"; empty when the number is not valid
    QString region; // "US", "GB", "001" for numbers of no country; empty when the number is not valid
    QString location; // in English: "New York, NY", "London", a country's name; empty when unknown

    friend bool operator==(const PhoneFacts&, const PhoneFacts&) = default;
};

Q_DECLARE_TYPEINFO(PhoneFacts, Q_RELOCATABLE_TYPE);

// Returns libphonenumber's name of a type in lower case with underscores ("fixed_line_or_mobile"), for outputs
// that programs read; empty for Unknown.
QString phoneTypeKey(PhoneType type);

// Returns a type in plain words ("fixed line or mobile", "VoIP"), for people; empty for Unknown.
QString phoneTypeWords(PhoneType type);

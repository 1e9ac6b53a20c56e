// SPDX-License-Identifier: GPL-3.0-or-later
#include "phoneregions.h"

#include <QLocale>

#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <set>
#include <string>

using namespace Qt::StringLiterals;

// Lists the regions libphonenumber reads numbers for, names a region in English through ICU, and
// picks a default region from the system locale. isSupportedPhoneRegion builds the list once and
// searches it for each check.
QStringList supportedPhoneRegions()
{
    std::set<std::string> regions;
    i18n::phonenumbers::PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);
    QStringList codes;
    codes.reserve(static_cast<qsizetype>(regions.size()));
    for (const std::string& region : regions)
        codes.append(QString::fromStdString(region));
    return codes;
}

bool isSupportedPhoneRegion(const QString& code)
{
    // Built on the first call only; the language makes that first initialisation safe when threads
    // call at once.
    static const QStringList regions = supportedPhoneRegions();
    // Binary search works because std::set hands the codes over in sorted order, so the list stays
    // sorted.
    return std::binary_search(regions.cbegin(), regions.cend(), code);
}

QString phoneRegionName(const QString& code)
{
    const icu::Locale locale("", code.toStdString().c_str());
    icu::UnicodeString name;
    locale.getDisplayCountry(icu::Locale::getEnglish(), name);
    std::string text;
    name.toUTF8String(text);
    return text.empty() ? code : QString::fromStdString(text);
}

QString systemPhoneRegion()
{
    const QString code = QLocale::territoryToCode(QLocale::system().territory());
    // A territory libphonenumber does not know, such as the code of an unset territory, falls back
    // to "US".
    return isSupportedPhoneRegion(code) ? code : u"US"_s;
}

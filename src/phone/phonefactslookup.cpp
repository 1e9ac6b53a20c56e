// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonefactslookup.h"

#include <QHash>
#include <QMutex>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <string>
#include <unordered_map>

using namespace Qt::StringLiterals;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

// Past this many distinct numbers the cache starts afresh: facts take a few hundred bytes each, and a run over an
// archive may find millions of distinct numbers that never come back.
constexpr qsizetype MaxCachedNumbers = 1 << 18;

PhoneType typeOf(PhoneNumberUtil::PhoneNumberType type)
{
    switch (type) {
        case PhoneNumberUtil::FIXED_LINE:
            return PhoneType::FixedLine;
        case PhoneNumberUtil::MOBILE:
            return PhoneType::Mobile;
        case PhoneNumberUtil::FIXED_LINE_OR_MOBILE:
            return PhoneType::FixedLineOrMobile;
        case PhoneNumberUtil::TOLL_FREE:
            return PhoneType::TollFree;
        case PhoneNumberUtil::PREMIUM_RATE:
            return PhoneType::PremiumRate;
        case PhoneNumberUtil::SHARED_COST:
            return PhoneType::SharedCost;
        case PhoneNumberUtil::VOIP:
            return PhoneType::Voip;
        case PhoneNumberUtil::PERSONAL_NUMBER:
            return PhoneType::PersonalNumber;
        case PhoneNumberUtil::PAGER:
            return PhoneType::Pager;
        case PhoneNumberUtil::UAN:
            return PhoneType::Uan;
        case PhoneNumberUtil::VOICEMAIL:
            return PhoneType::Voicemail;
        case PhoneNumberUtil::UNKNOWN:
            break;
    }
    return PhoneType::Unknown;
}

} // namespace

struct PhoneFactsLookup::Private
{
    explicit Private(const QString& defaultRegion)
        : region(defaultRegion)
        , regionCode(defaultRegion.toStdString())
    { }

    PhoneFacts factsOf(const PhoneNumber& number);
    PhoneFacts lookUp(const QString& digits);
    // Returns the one shared copy of a short text that many numbers carry (a region, a place).
    QString shared(const std::string& text);

    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    // Made at the first valid number: it loads its tables as countries come up.
    std::unique_ptr<PhoneNumberOfflineGeocoder> geocoder;
    QString region;
    std::string regionCode;
    QHash<QString, PhoneFacts> cache;
    std::unordered_map<std::string, QString> texts;
    mutable QMutex mutex; // guards everything above
};

PhoneFacts PhoneFactsLookup::Private::factsOf(const PhoneNumber& number)
{
    PhoneFacts facts;
    std::string text;
    util.Format(number, PhoneNumberUtil::E164, &text);
    facts.e164 = QString::fromStdString(text);
    facts.possible = util.IsPossibleNumber(number);
    std::string regionOfNumber;
    util.GetRegionCodeForNumber(number, &regionOfNumber);
    if (regionOfNumber != "ZZ")
        facts.region = shared(regionOfNumber);
    facts.type = typeOf(util.GetNumberType(number));
    // IsValidNumber would find the number's region again, the costliest step of all; a number of no known type
    // matches none of its region's patterns and cannot be valid.
    facts.valid = facts.type != PhoneType::Unknown && util.IsValidNumberForRegion(number, regionOfNumber);
    if (facts.valid) {
        if (!geocoder)
            geocoder = std::make_unique<PhoneNumberOfflineGeocoder>();
        facts.location = shared(geocoder->GetDescriptionForNumber(number, icu::Locale::getEnglish()));
    }
    return facts;
}

PhoneFacts PhoneFactsLookup::Private::lookUp(const QString& digits)
{
    const std::string written = digits.toStdString();
    PhoneNumber number;
    const bool parsed = util.Parse(written, regionCode, &number) == PhoneNumberUtil::NO_PARSING_ERROR;
    PhoneFacts facts = parsed ? factsOf(number) : PhoneFacts{};
    if (facts.valid)
        return facts;
    PhoneNumber international;
    if (util.Parse('+' + written, "ZZ", &international) != PhoneNumberUtil::NO_PARSING_ERROR)
        return facts;
    PhoneFacts other = factsOf(international);
    // Neither valid: the reading in the default region stands, as the one the user asked for.
    return other.valid || !parsed ? other : facts;
}

QString PhoneFactsLookup::Private::shared(const std::string& text)
{
    if (text.empty())
        return {};
    auto at = texts.find(text);
    if (at == texts.end())
        at = texts.emplace(text, QString::fromStdString(text)).first;
    return at->second;
}

PhoneFactsLookup::PhoneFactsLookup(const QString& region)
    : d(std::make_unique<Private>(region))
{ }

PhoneFactsLookup::~PhoneFactsLookup() = default;

QString PhoneFactsLookup::region() const
{
    const QMutexLocker lock(&d->mutex);
    return d->region;
}

void PhoneFactsLookup::setRegion(const QString& region)
{
    const QMutexLocker lock(&d->mutex);
    if (region == d->region)
        return;
    d->region = region;
    d->regionCode = region.toStdString();
    d->cache.clear();
}

PhoneFacts PhoneFactsLookup::facts(const QString& digits)
{
    const QMutexLocker lock(&d->mutex);
    const auto at = d->cache.constFind(digits);
    if (at != d->cache.cend())
        return *at;
    if (d->cache.size() >= MaxCachedNumbers)
        d->cache.clear();
    return *d->cache.insert(digits, d->lookUp(digits));
}

QString PhoneFactsLookup::internationalForm(const PhoneFacts& facts)
{
    if (facts.e164.isEmpty())
        return {};
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    if (util.Parse(facts.e164.toStdString(), "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return facts.e164;
    std::string text;
    util.Format(number, PhoneNumberUtil::INTERNATIONAL, &text);
    return QString::fromStdString(text);
}

QString PhoneFactsLookup::describe(const QString& digits)
{
    const PhoneFacts found = facts(digits);
    if (!found.valid)
        return u"Not a valid number in the %1"_s.arg(region());
    QString line = u"Valid %1 number, %2: %3"_s.arg(found.region, phoneTypeWords(found.type), internationalForm(found));
    if (!found.location.isEmpty())
        line += u" ("_s + found.location + u')';
    return line;
}

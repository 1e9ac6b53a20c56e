// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonefactslookup.h"

#include <QHash>
#include <QMutex>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <mutex>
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

// One reading of the digits, as libphonenumber parsed and judged it.
struct Reading
{
    PhoneNumber number;
    bool parsed = false;
    bool valid = false;
    PhoneType type = PhoneType::Unknown;
    std::string region; // "ZZ" when the number belongs to none
};

// The facts of one number before its short texts are shared.
struct LookedUp
{
    PhoneFacts facts; // all but region and location
    std::string region;
    std::string location;
};

} // namespace

struct PhoneFactsLookup::Private
{
    explicit Private(const QString& defaultRegion)
        : region(defaultRegion)
        , regionCode(defaultRegion.toStdString())
    { }

    // These touch nothing but the library, whose utility and geocoder are thread-safe, so callers run them
    // without the mutex, side by side.
    Reading readingOf(const std::string& written, const std::string& readAs) const;
    LookedUp lookUp(const QString& digits, const std::string& readAs, Location location);
    std::string placeOf(const PhoneNumber& number);

    // Returns the one shared copy of a short text that many numbers carry (a region, a place).
    QString shared(const std::string& text);

    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    // Made at the first valid number whose place is wanted: it loads its tables as countries come up.
    std::unique_ptr<PhoneNumberOfflineGeocoder> geocoder;
    std::once_flag geocoderMade;

    struct Entry
    {
        PhoneFacts facts;
        bool located = false; // facts.location was looked up (or the number has none)
    };
    mutable QMutex mutex; // guards everything below
    QString region;
    std::string regionCode;
    quint64 regionChanges = 0; // a look-up begun for an older region is not remembered
    QHash<QString, Entry> cache;
    std::unordered_map<std::string, QString> texts;
};

Reading PhoneFactsLookup::Private::readingOf(const std::string& written, const std::string& readAs) const
{
    Reading reading;
    reading.parsed = util.Parse(written, readAs, &reading.number) == PhoneNumberUtil::NO_PARSING_ERROR;
    if (!reading.parsed)
        return reading;
    util.GetRegionCodeForNumber(reading.number, &reading.region);
    // A number of no region has no patterns to be valid or of a kind by; GetNumberType would find the region
    // again, the costliest step of all, only to say so.
    if (reading.region == "ZZ")
        return reading;
    reading.type = typeOf(util.GetNumberType(reading.number));
    // IsValidNumber matches the number against the same region's patterns once more: a number of no known type
    // matches none of them, one of a known type matched one.
    reading.valid = reading.type != PhoneType::Unknown;
    return reading;
}

std::string PhoneFactsLookup::Private::placeOf(const PhoneNumber& number)
{
    std::call_once(geocoderMade, [this] { geocoder = std::make_unique<PhoneNumberOfflineGeocoder>(); });
    return geocoder->GetDescriptionForNumber(number, icu::Locale::getEnglish());
}

LookedUp PhoneFactsLookup::Private::lookUp(const QString& digits, const std::string& readAs, Location location)
{
    const std::string written = digits.toStdString();
    Reading reading = readingOf(written, readAs);
    if (!reading.valid) {
        Reading international = readingOf('+' + written, "ZZ");
        // Neither valid: the reading in the default region stands, as the one the user asked for.
        if (international.valid || (!reading.parsed && international.parsed))
            reading = std::move(international);
    }
    LookedUp found;
    if (!reading.parsed)
        return found;
    std::string e164;
    util.Format(reading.number, PhoneNumberUtil::E164, &e164);
    found.facts.e164 = QString::fromStdString(e164);
    found.facts.possible = util.IsPossibleNumber(reading.number);
    found.facts.type = reading.type;
    found.facts.valid = reading.valid;
    if (reading.region != "ZZ")
        found.region = std::move(reading.region);
    if (reading.valid && location == Location::Wanted)
        found.location = placeOf(reading.number);
    return found;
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
    ++d->regionChanges;
    d->cache.clear();
}

PhoneFacts PhoneFactsLookup::facts(const QString& digits, Location location)
{
    const bool wanted = location == Location::Wanted;
    QMutexLocker lock(&d->mutex);
    const auto at = d->cache.constFind(digits);
    if (at != d->cache.cend() && (at->located || !wanted))
        return at->facts;
    const std::string readAs = d->regionCode;
    const quint64 changes = d->regionChanges;
    if (at != d->cache.cend()) {
        // Known but for its place, which only a valid number has.
        PhoneFacts known = at->facts;
        lock.unlock();
        std::string place;
        PhoneNumber number;
        if (known.valid && d->util.Parse(known.e164.toStdString(), "ZZ", &number) == PhoneNumberUtil::NO_PARSING_ERROR)
            place = d->placeOf(number);
        lock.relock();
        known.location = d->shared(place);
        if (changes == d->regionChanges)
            d->cache.insert(digits, Private::Entry{known, true});
        return known;
    }
    lock.unlock();
    LookedUp found = d->lookUp(digits, readAs, location);
    lock.relock();
    found.facts.region = d->shared(found.region);
    found.facts.location = d->shared(found.location);
    if (changes == d->regionChanges) {
        if (d->cache.size() >= MaxCachedNumbers)
            d->cache.clear();
        d->cache.insert(digits, Private::Entry{found.facts, wanted});
    }
    return found.facts;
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

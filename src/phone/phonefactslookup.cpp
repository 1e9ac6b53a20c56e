// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonefactslookup.h"

#include "poolwork.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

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

// Numbers are handed to the pool's threads this many at a time.
constexpr qsizetype SliceSize = 64;

qsizetype sliceCount(qsizetype size)
{
    return (size + SliceSize - 1) / SliceSize;
}

// The characters ScanPhoneTokens keeps inside a number besides its digits; a blank joins too.
bool isJoiner(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'.' || u == u'-' || u == u'(' || u == u')' || u == u'{' || u == u'}';
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Returns true when what stands before a number ends in a "+" or in an international prefix of its own, blanks and
// other spaces ignored: "Tel. +", "00\u00a0".
bool endsInInternationalPrefix(QStringView before)
{
    qsizetype end = before.size();
    while (end > 0 && before[end - 1].isSpace())
        --end;
    if (end == 0)
        return false;
    if (before[end - 1] == u'+')
        return true;
    // The number before, as the scanner would have cut it.
    QString digits;
    qsizetype at = end;
    while (at > 0 && (isAsciiDigit(before[at - 1]) || isJoiner(before[at - 1]) || before[at - 1] == u' ')) {
        --at;
        if (isAsciiDigit(before[at]))
            digits.prepend(before[at]);
    }
    return digits == u"00"_s || digits == u"011"_s;
}

// The key a number is remembered by: its digits, after a "+" when it was written internationally.
QString keyOf(const QString& digits, QStringView line)
{
    return writtenInternationally(line, digits) ? u'+' + digits : digits;
}

} // namespace

bool writtenInternationally(QStringView line, QStringView digits)
{
    if (digits.isEmpty())
        return false;
    qsizetype i = 0;
    while (i < line.size()) {
        if (!isAsciiDigit(line[i]) && !isJoiner(line[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype matched = 0;
        bool same = true;
        for (; i < line.size(); ++i) {
            const QChar c = line[i];
            if (isAsciiDigit(c)) {
                same = same && matched < digits.size() && digits[matched] == c;
                ++matched;
            } else if (!isJoiner(c) && c != u' ') {
                break;
            }
        }
        if (same && matched == digits.size())
            return endsInInternationalPrefix(line.first(start));
    }
    return false;
}

struct PhoneFactsLookup::Private
{
    explicit Private(const QString& defaultRegion)
        : region(defaultRegion)
        , regionCode(defaultRegion.toStdString())
    { }

    // Returns the facts of a key (keyOf) read for the region readFor; safe on any thread, without the mutex.
    PhoneFacts lookUp(const QString& key, const std::string& readFor) const;
    PhoneFacts factsOf(const PhoneNumber& number) const;
    // Keeps facts, their texts shared with the facts already kept, unless the region has changed since the lookup.
    // The mutex is held.
    PhoneFacts remember(const QString& key, PhoneFacts facts, const QString& regionOfLookup);
    // Returns the one shared copy of a short text that many numbers carry (a region, a place).
    QString shared(const QString& text);
    // Returns the English name of the region of a code, "" for numbers of no country; safe on any thread.
    QString countryName(const std::string& code) const;

    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    // Made at the first valid number, as it loads its tables as countries come up; it locks them itself.
    mutable std::unique_ptr<PhoneNumberOfflineGeocoder> geocoder;
    mutable std::once_flag geocoderMade;

    mutable QMutex namesMutex;
    mutable std::unordered_map<std::string, QString> countryNames; // guarded by namesMutex

    mutable QMutex mutex; // guards everything below
    QString region;
    std::string regionCode;
    QHash<QString, PhoneFacts> cache;
    QSet<QString> texts;
};

PhoneFacts PhoneFactsLookup::Private::factsOf(const PhoneNumber& number) const
{
    PhoneFacts facts;
    facts.possible = util.IsPossibleNumber(number);
    // Finding a number's region tries every region of its country code (some 25 for +1), the costliest step of
    // all, so it is taken as few times as it can be: a number of a known type is valid (IsValidNumber asks no more),
    // and only then is its region looked for once more, and its place looked up as valid.
    const PhoneNumberUtil::PhoneNumberType numberType = util.GetNumberType(number);
    const PhoneType type = typeOf(numberType);
    if (type == PhoneType::Unknown)
        return facts;
    std::string regionOfNumber;
    util.GetRegionCodeForNumber(number, &regionOfNumber);
    facts.valid = true;
    facts.type = type;
    facts.region = QString::fromStdString(regionOfNumber);
    std::string text;
    util.Format(number, PhoneNumberUtil::E164, &text);
    facts.e164 = QString::fromStdString(text);
    // As the geocoder's GetDescriptionForNumber answers, without its own search for the type and the region: a
    // number bound to no place (a mobile in most countries, a toll-free number) is described by its country.
    if (util.IsNumberGeographical(numberType, number.country_code())) {
        std::call_once(geocoderMade, [this] { geocoder = std::make_unique<PhoneNumberOfflineGeocoder>(); });
        facts.location =
            QString::fromStdString(geocoder->GetDescriptionForValidNumber(number, icu::Locale::getEnglish()));
    }
    if (facts.location.isEmpty())
        facts.location = countryName(regionOfNumber);
    return facts;
}

PhoneFacts PhoneFactsLookup::Private::lookUp(const QString& key, const std::string& readFor) const
{
    PhoneNumber number;
    if (util.Parse(key.toStdString(), readFor, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return {};
    return factsOf(number);
}

PhoneFacts PhoneFactsLookup::Private::remember(const QString& key, PhoneFacts facts, const QString& regionOfLookup)
{
    facts.region = shared(facts.region);
    facts.location = shared(facts.location);
    if (regionOfLookup != region)
        return facts;
    if (cache.size() >= MaxRemembered)
        cache.clear();
    cache.insert(key, facts);
    return facts;
}

QString PhoneFactsLookup::Private::countryName(const std::string& code) const
{
    const QMutexLocker lock(&namesMutex);
    auto at = countryNames.find(code);
    if (at == countryNames.end()) {
        QString name;
        // As the geocoder names a country: none for "ZZ" or for numbers of no country ("001").
        if (code != "ZZ" && code != "001") {
            icu::UnicodeString text;
            icu::Locale("", code.c_str()).getDisplayCountry(icu::Locale::getEnglish(), text);
            std::string utf8;
            text.toUTF8String(utf8);
            name = QString::fromStdString(utf8);
        }
        at = countryNames.emplace(code, name).first;
    }
    return at->second;
}

QString PhoneFactsLookup::Private::shared(const QString& text)
{
    if (text.isEmpty())
        return {};
    auto at = texts.constFind(text);
    if (at == texts.cend())
        at = texts.insert(text);
    return *at;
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
    d->cache = {};
}

void PhoneFactsLookup::forget()
{
    const QMutexLocker lock(&d->mutex);
    // Assigned afresh, as clear() may keep the table's room.
    d->cache = {};
    d->texts = {};
}

qsizetype PhoneFactsLookup::rememberedCount() const
{
    const QMutexLocker lock(&d->mutex);
    return d->cache.size();
}

PhoneFacts PhoneFactsLookup::facts(const QString& digits, QStringView line)
{
    const QString key = keyOf(digits, line);
    QString region;
    std::string regionCode;
    {
        const QMutexLocker lock(&d->mutex);
        const auto at = d->cache.constFind(key);
        if (at != d->cache.cend())
            return *at;
        region = d->region;
        regionCode = d->regionCode;
    }
    PhoneFacts found = d->lookUp(key, regionCode);
    const QMutexLocker lock(&d->mutex);
    return d->remember(key, std::move(found), region);
}

QList<PhoneFacts> PhoneFactsLookup::facts(const QList<NumberInLine>& numbers)
{
    QStringList keys(numbers.size());
    QString* keyOut = keys.data();
    runOnFreePoolThreads(sliceCount(numbers.size()), [&](qsizetype slice) {
        for (qsizetype i = slice * SliceSize; i < std::min(numbers.size(), (slice + 1) * SliceSize); ++i)
            keyOut[i] = keyOf(numbers.at(i).digits, numbers.at(i).line);
    });
    QList<PhoneFacts> facts(numbers.size());
    // For each number not remembered, the index of its key in missing.
    std::vector<qsizetype> missingAt(static_cast<size_t>(numbers.size()), -1);
    QStringList missing;
    QString region;
    std::string regionCode;
    {
        QHash<QString, qsizetype> missingIndex;
        const QMutexLocker lock(&d->mutex);
        region = d->region;
        regionCode = d->regionCode;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& key = keys.at(i);
            if (const auto at = d->cache.constFind(key); at != d->cache.cend()) {
                facts[i] = *at;
                continue;
            }
            auto index = missingIndex.constFind(key);
            if (index == missingIndex.cend()) {
                index = missingIndex.insert(key, missing.size());
                missing.append(key);
            }
            missingAt[static_cast<size_t>(i)] = *index;
        }
    }
    if (missing.isEmpty())
        return facts;

    QList<PhoneFacts> found(missing.size());
    PhoneFacts* result = found.data();
    runOnFreePoolThreads(sliceCount(missing.size()), [&](qsizetype slice) {
        for (qsizetype j = slice * SliceSize; j < std::min(missing.size(), (slice + 1) * SliceSize); ++j)
            result[j] = d->lookUp(missing.at(j), regionCode);
    });
    const QMutexLocker lock(&d->mutex);
    for (qsizetype j = 0; j < found.size(); ++j)
        found[j] = d->remember(missing.at(j), std::move(found[j]), region);
    for (qsizetype i = 0; i < facts.size(); ++i) {
        if (const qsizetype index = missingAt[static_cast<size_t>(i)]; index >= 0)
            facts[i] = found.at(index);
    }
    return facts;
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

QString PhoneFactsLookup::describe(const QString& digits, QStringView line)
{
    const PhoneFacts found = facts(digits, line);
    if (!found.valid)
        return u"Not a valid number in the %1"_s.arg(region());
    QString text = u"Valid %1 number, %2: %3"_s.arg(found.region, phoneTypeWords(found.type), internationalForm(found));
    if (!found.location.isEmpty())
        text += u" ("_s + found.location + u')';
    return text;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonefactslookup.h"

#include "poolwork.h"

#include <QHash>
#include <QMutex>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <mutex>
#include <optional>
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

// A key of up to 17 digits (every phone number, with an international prefix of its own too) packed in 64 bits:
// its digits as a number below 2^57, whether a "+" stands before them, and their count, as "012" and "12" differ.
// Returns 0 for any other key, which is then remembered by its text.
constexpr qsizetype PackedDigits = 17;

quint64 packedKey(QStringView key)
{
    const bool plus = key.startsWith(u'+');
    const QStringView digits = plus ? key.sliced(1) : key;
    if (digits.isEmpty() || digits.size() > PackedDigits)
        return 0;
    quint64 value = 0;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c))
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return (quint64(digits.size()) << 58) | (quint64(plus) << 57) | value;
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
    // Keeps facts, unless the region has changed since the lookup, and returns them with their texts shared with
    // the facts already kept. The mutex is held.
    PhoneFacts remember(const QString& key, const PhoneFacts& facts, const QString& regionOfLookup);
    // Returns the facts kept for a key, if any. The mutex is held.
    std::optional<PhoneFacts> recall(const QString& key, quint64 packed) const;
    // Returns the index of a short text that many numbers carry (a region, a place) in texts. The mutex is held.
    quint32 textIndex(const QString& text);
    // Forgets every number and text. The mutex is held.
    void forgetAll();
    // Returns the English name of the region of a code, "" for numbers of no country; safe on any thread.
    QString countryName(const std::string& code) const;

    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    // Made at the first valid number, as it loads its tables as countries come up; it locks them itself.
    mutable std::unique_ptr<PhoneNumberOfflineGeocoder> geocoder;
    mutable std::once_flag geocoderMade;

    mutable QMutex namesMutex;
    mutable std::unordered_map<std::string, QString> countryNames; // guarded by namesMutex

    // A number's facts as they are remembered, in 24 bytes: a million distinct numbers take some 40 MB.
    struct Kept
    {
        quint64 e164 = 0; // the E.164 form's digits, which never begin with 0; 0 when there is none
        quint32 region = 0; // indexes into texts
        quint32 location = 0;
        PhoneType type = PhoneType::Unknown;
        bool valid = false;
        bool possible = false;
    };

    mutable QMutex mutex; // guards everything below
    QString region;
    std::string regionCode;
    QHash<quint64, Kept> cache; // by packedKey
    QHash<QString, Kept> otherCache; // the keys that do not pack
    QStringList texts{QString()};
    QHash<QString, quint32> indexOfText;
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

PhoneFacts PhoneFactsLookup::Private::remember(const QString& key, const PhoneFacts& facts,
                                               const QString& regionOfLookup)
{
    Kept kept;
    kept.e164 = facts.e164.isEmpty() ? 0 : QStringView(facts.e164).sliced(1).toULongLong();
    kept.region = textIndex(facts.region);
    kept.location = textIndex(facts.location);
    kept.type = facts.type;
    kept.valid = facts.valid;
    kept.possible = facts.possible;
    PhoneFacts shared = facts;
    shared.region = texts.at(kept.region);
    shared.location = texts.at(kept.location);
    if (regionOfLookup != region)
        return shared;
    if (cache.size() + otherCache.size() >= MaxRemembered) {
        cache = {};
        otherCache = {};
    }
    if (const quint64 packed = packedKey(key))
        cache.insert(packed, kept);
    else
        otherCache.insert(key, kept);
    return shared;
}

std::optional<PhoneFacts> PhoneFactsLookup::Private::recall(const QString& key, quint64 packed) const
{
    const Kept* kept = nullptr;
    if (packed) {
        const auto at = cache.constFind(packed);
        kept = at == cache.cend() ? nullptr : &*at;
    } else {
        const auto at = otherCache.constFind(key);
        kept = at == otherCache.cend() ? nullptr : &*at;
    }
    if (!kept)
        return std::nullopt;
    PhoneFacts facts;
    facts.valid = kept->valid;
    facts.possible = kept->possible;
    facts.type = kept->type;
    if (kept->e164)
        facts.e164 = u'+' + QString::number(kept->e164);
    facts.region = texts.at(kept->region);
    facts.location = texts.at(kept->location);
    return facts;
}

quint32 PhoneFactsLookup::Private::textIndex(const QString& text)
{
    if (text.isEmpty())
        return 0;
    auto at = indexOfText.constFind(text);
    if (at == indexOfText.cend()) {
        at = indexOfText.insert(text, static_cast<quint32>(texts.size()));
        texts.append(text);
    }
    return *at;
}

void PhoneFactsLookup::Private::forgetAll()
{
    // Assigned afresh, as clear() may keep the tables' room.
    cache = {};
    otherCache = {};
    texts = {QString()};
    indexOfText = {};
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
    d->forgetAll();
}

void PhoneFactsLookup::forget()
{
    const QMutexLocker lock(&d->mutex);
    d->forgetAll();
}

qsizetype PhoneFactsLookup::rememberedCount() const
{
    const QMutexLocker lock(&d->mutex);
    return d->cache.size() + d->otherCache.size();
}

PhoneFacts PhoneFactsLookup::facts(const QString& digits, QStringView line)
{
    const QString key = keyOf(digits, line);
    const quint64 packed = packedKey(key);
    QString region;
    std::string regionCode;
    {
        const QMutexLocker lock(&d->mutex);
        if (std::optional<PhoneFacts> kept = d->recall(key, packed))
            return *std::move(kept);
        region = d->region;
        regionCode = d->regionCode;
    }
    const PhoneFacts found = d->lookUp(key, regionCode);
    const QMutexLocker lock(&d->mutex);
    return d->remember(key, found, region);
}

QList<PhoneFacts> PhoneFactsLookup::facts(const QList<NumberInLine>& numbers)
{
    QStringList keys(numbers.size());
    std::vector<quint64> packed(static_cast<size_t>(numbers.size()));
    QString* keyOut = keys.data();
    runOnFreePoolThreads(sliceCount(numbers.size()), [&](qsizetype slice) {
        for (qsizetype i = slice * SliceSize; i < std::min(numbers.size(), (slice + 1) * SliceSize); ++i) {
            keyOut[i] = keyOf(numbers.at(i).digits, numbers.at(i).line);
            packed[static_cast<size_t>(i)] = packedKey(keyOut[i]);
        }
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
            if (std::optional<PhoneFacts> kept = d->recall(key, packed[static_cast<size_t>(i)])) {
                facts[i] = *std::move(kept);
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
        found[j] = d->remember(missing.at(j), found.at(j), region);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonematcher.h"

#include "contextlabels.h"
#include "phoneregions.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <QCache>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using i18n::phonenumbers::PhoneNumberMatch;
using i18n::phonenumbers::PhoneNumberMatcher;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

// The fewest digits of a valid number in any region libphonenumber knows (Niue's and Saint Helena's are shorter
// still only as short codes, which are no phone numbers here).
constexpr int FewestDigits = 4;
// The matcher's attempts on one line: enough for a table row of numbers, bounded for a line of digit noise.
constexpr int MostTries = 4096;
// An international prefix is read as such only before a country code: "00" and "011", without a further zero.
constexpr int InternationalPrefixes = 2;
// The lines a thread keeps with their numbers: a few pages' worth, enough for what repeats on every page.
constexpr int LinesKept = 512;

struct Span
{
    qsizetype start = 0;
    qsizetype end = 0;

    bool overlaps(const Span& other) const { return start < other.end && other.start < end; }
};

// A line as libphonenumber reads it, UTF-8, with the position in the line of each byte's character.
struct Utf8Line
{
    std::string bytes;
    std::vector<qsizetype> positionOf; // one more entry than bytes: the line's end

    explicit Utf8Line(QStringView line)
    {
        bytes.reserve(static_cast<size_t>(line.size()));
        positionOf.reserve(static_cast<size_t>(line.size()) + 1);
        const auto put = [this](char32_t c, qsizetype at) {
            char encoded[4];
            int length = 0;
            if (c < 0x80) {
                encoded[length++] = static_cast<char>(c);
            } else if (c < 0x800) {
                encoded[length++] = static_cast<char>(0xC0 | (c >> 6));
                encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                encoded[length++] = static_cast<char>(0xE0 | (c >> 12));
                encoded[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                encoded[length++] = static_cast<char>(0xF0 | (c >> 18));
                encoded[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                encoded[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
            }
            bytes.append(encoded, static_cast<size_t>(length));
            positionOf.insert(positionOf.end(), static_cast<size_t>(length), at);
        };
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
                put(QChar::surrogateToUcs4(c, line.at(i + 1)), i);
                ++i;
            } else if (c.isSurrogate()) {
                put(QChar::ReplacementCharacter, i);
            } else if (c != u'\t' && (c.isSpace() || c.category() == QChar::Separator_Space)) {
                // No-break, thin and other spaces separate a number's groups as a blank does ("844 111 140").
                put(U' ', i);
            } else {
                put(c.unicode(), i);
            }
        }
        positionOf.push_back(line.size());
    }

    qsizetype position(int byte) const { return positionOf.at(static_cast<size_t>(byte)); }
};

const PhoneNumberUtil& phoneUtil()
{
    return *PhoneNumberUtil::GetInstance();
}

// Returns the valid numbers libphonenumber's matcher finds in text, with their places in line.
QList<PhoneMatch> matcherFinds(const Utf8Line& text, const std::string& region)
{
    QList<PhoneMatch> found;
    PhoneNumberMatcher matcher(phoneUtil(), text.bytes, region, PhoneNumberMatcher::VALID, MostTries);
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
        std::string e164;
        phoneUtil().Format(match.number(), PhoneNumberUtil::E164, &e164);
        const int end = match.start() + static_cast<int>(match.raw_string().size());
        PhoneMatch phone{QString::fromStdString(e164), QString::fromStdString(match.number().extension()),
                         text.position(match.start()), text.position(end)};
        // The matcher takes an opening bracket with the number even when it closes nothing: "(2125550147, or".
        if (text.bytes[static_cast<size_t>(match.start())] == '(' && match.raw_string().find(')') == std::string::npos)
            ++phone.start;
        found.append(std::move(phone));
    }
    return found;
}

bool passesLuhn(QStringView digits)
{
    int sum = 0;
    bool twice = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int digit = digits.at(i).digitValue();
        if (twice && (digit *= 2) > 9)
            digit -= 9;
        sum += digit;
        twice = !twice;
    }
    return sum % 10 == 0;
}

bool isIsbn13(QStringView digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return sum % 10 == 0;
}

QString digitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

// A form of writing that holds digits but is never a phone number, with a check of what the pattern found where
// the pattern alone says too little.
struct NotANumber
{
    QRegularExpression pattern;
    bool (*holds)(const QRegularExpressionMatch&) = nullptr;
};

bool isDate(const QRegularExpressionMatch& match)
{
    const int first = match.captured(u"first"_s).toInt();
    const int second = match.captured(u"second"_s).toInt();
    return first >= 1 && second >= 1 && first <= 31 && second <= 31 && (first <= 12 || second <= 12);
}

bool isCardNumber(const QRegularExpressionMatch& match)
{
    const QString digits = digitsOf(match.capturedView());
    return digits.size() >= 13 && digits.size() <= 19 && passesLuhn(digits);
}

// Four groups of a dotted phone number ("012.34.56.62", "901.12.88.83") are no address: an address's parts are at
// most 255 and written without a leading zero.
bool isNetworkAddress(const QRegularExpressionMatch& match)
{
    for (QStringView part : match.capturedView().tokenize(u'.')) {
        if ((part.size() > 1 && part.front() == u'0') || part.toInt() > 255)
            return false;
    }
    return true;
}

bool isIsbn(const QRegularExpressionMatch& match)
{
    const QString digits = digitsOf(match.capturedView());
    return digits.size() == 13 && isIsbn13(digits);
}

const QList<NotANumber>& notNumbers()
{
    // Amounts: grouped by thousands, or plain, with cents; before or after a currency.
    static const QString amount = u"\\d{1,3}(?:[.,' ]\\d{3})+(?:[.,]\\d{1,2})?|\\d+(?:[.,]\\d{1,2})?"_s;
    static const QString currency =
        u"(?:[$€£¥₹₽₩]|\\b(?:EUR|USD|GBP|CHF|JPY|CAD|AUD|NZD|SEK|NOK|DKK|PLN|CZK|HUF|BRL|MXN|INR|RUB|CNY|ZAR|"
        "Fr|Rs|R\\$|zł|Kč|kr)\\b\\.?)"_s;
    static const QList<NotANumber> list{
        // Dates: 2024-03-15, 2024/03/15, 15.03.2024, 03/15/24 (a day and a month, either first).
        {QRegularExpression(u"(?<![\\d.\\-/])\\d{4}([-/.])[01]?\\d\\1[0-3]?\\d(?![\\d]|[-/.]\\d)"_s)},
        {QRegularExpression(
             u"(?<![\\d.\\-/])(?<first>\\d{1,2})([-/.])(?<second>\\d{1,2})\\2(?:\\d{4}|\\d{2})(?![\\d]|[-/.]\\d)"_s),
         isDate},
        // Times: 14:30, 9:05:10, 14h30.
        {QRegularExpression(u"(?<!\\d)\\d{1,2}(?::\\d{2}){1,2}(?!\\d)|(?<!\\d)\\d{1,2}h\\d{2}(?!\\d)"_s)},
        // Amounts with a currency, and numbers grouped by thousands with commas or with cents.
        {QRegularExpression(currency + u"\\s?-?(?:"_s + amount + u")|(?<![\\d.,])-?(?:"_s + amount + u")\\s?"_s +
                            currency)},
        {QRegularExpression(u"(?<![\\d.,])\\d{1,3}(?:,\\d{3})+(?:\\.\\d+)?(?![\\d]|[.,]\\d)"_s)},
        {QRegularExpression(u"(?<![\\d.,])\\d{1,3}(?:[. ']\\d{3})+,\\d{1,2}(?!\\d)"_s)},
        // Decimals, as a spreadsheet's numeric cell writes them (0.3729468743, 814.380842606, 12,34567), but not a
        // number after "+" or one whose first group starts with its trunk zero ("01.271649829").
        {QRegularExpression(u"(?<![\\d.,+\\-])-?(?:0[.,]\\d{4,}|[1-9]\\d{0,2}[.,]\\d{5,})(?![\\d]|[.,]\\d)"_s)},
        // Coordinates: 48.8566, 2.3522; 48.8566° N 2.3522° E; 48°51′24″.
        {QRegularExpression(
            u"-?\\d{1,3}\\.\\d{3,}\\s*°?\\s*[NSns]?\\s*[,;/]\\s*-?\\d{1,3}\\.\\d{3,}|"
            "-?\\d{1,3}\\.\\d{3,}\\s*°?\\s*[NSns]\\s+-?\\d{1,3}\\.\\d{3,}|\\d{1,3}°\\s?\\d{1,2}['′]"_s)},
        // Versions and network addresses: v2.13.4512, version 1.2, 192.168.1.12.
        {QRegularExpression(u"\\b(?:[vV]|[Vv]ersion|[Vv]er\\.?)\\s?\\d+(?:\\.\\d+){1,3}\\b"_s)},
        {QRegularExpression(u"(?<![\\d.])(?:\\d{1,3}\\.){3}\\d{1,3}(?![\\d]|\\.\\d)"_s), isNetworkAddress},
        // Card numbers: sixteen digits in groups of four (more than any phone number has), and other groupings
        // that pass the Luhn check.
        {QRegularExpression(u"(?<![\\d])\\d{4}([ -])\\d{4}\\1\\d{4}\\1\\d{4}(?![\\d])"_s)},
        {QRegularExpression(
             u"(?<![\\d])\\d{4}([ -])\\d{4}\\1\\d{4}\\1\\d{1,7}(?!\\d)|(?<!\\d)\\d{4} \\d{6} \\d{5}(?!\\d)"_s),
         isCardNumber},
        // IBANs: two letters, two check digits, then groups of four.
        {QRegularExpression(u"\\b[A-Z]{2}\\d{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\\b"_s)},
        // ISBN-13 with its check digit, hyphenated or not.
        {QRegularExpression(u"(?<![\\d-])97[89](?:[- ]?\\d){10}(?![\\d])"_s), isIsbn},
    };
    return list;
}

// Returns the stretches of line written as something that is not a phone number.
QList<Span> notNumberSpans(QStringView line)
{
    // QRegularExpression may be used from one thread at a time: each scan thread gets its own copies.
    thread_local const QList<NotANumber> patterns = notNumbers();
    QList<Span> spans;
    for (const NotANumber& notNumber : patterns) {
        auto matches = notNumber.pattern.globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            if (!notNumber.holds || notNumber.holds(match))
                spans.append(Span{match.capturedStart(), match.capturedEnd()});
        }
    }
    return spans;
}

// Returns whether a cell of a table row holds only what a number is written with, and a digit.
bool isNumberCell(QStringView cell)
{
    bool digit = false;
    for (const QChar c : cell) {
        if (c.isDigit())
            digit = true;
        else if (!c.isSpace() && !u"+()-./"_s.contains(c))
            return false;
    }
    return digit;
}

} // namespace

struct PhoneMatcher::Private
{
    // Tells matchers apart for the lines each thread keeps (an address may be used again by a later matcher).
    quint64 serial = 0;
    QString region;
    std::string matcherRegion;
    const ContextLabels* labels = nullptr;

    bool isFree(const QList<PhoneMatch>& found, const Span& span) const
    {
        return std::none_of(found.begin(), found.end(), [&](const PhoneMatch& match) {
            return span.overlaps(Span{match.start, match.end});
        });
    }

    // Numbers written with an international prefix that the default region does not dial ("0044 20 7946 0958" in
    // the US, "011 44 ..." in Germany): read as if written with "+".
    void addInternationallyPrefixed(QStringView line, QList<PhoneMatch>& found) const
    {
        static const QString prefixes[InternationalPrefixes] = {u"00"_s, u"011"_s};
        QString asPlus;
        QHash<qsizetype, qsizetype> prefixAtPlus; // where a "+" was put, and where its prefix begins
        for (const QString& prefix : prefixes) {
            for (qsizetype at = line.indexOf(prefix); at >= 0; at = line.indexOf(prefix, at + 1)) {
                const qsizetype after = at + prefix.size();
                const auto isCountryDigit = [&](qsizetype i) {
                    return i < line.size() && line.at(i).isDigit() && line.at(i) != u'0';
                };
                const bool startsNumber = (at == 0 || !line.at(at - 1).isDigit()) &&
                    (isCountryDigit(after) ||
                     (after < line.size() && line.at(after) == u' ' && isCountryDigit(after + 1)));
                if (!startsNumber || !isFree(found, Span{at, after}))
                    continue;
                if (asPlus.isNull())
                    asPlus = line.toString();
                // The same length, so places in the copy are places in the line.
                asPlus.replace(at, prefix.size(), QString(prefix.size() - 1, u' ') + u'+');
                prefixAtPlus.insert(after - 1, at);
            }
        }
        if (prefixAtPlus.isEmpty())
            return;
        for (PhoneMatch match : matcherFinds(Utf8Line(asPlus), matcherRegion)) {
            const auto prefix = prefixAtPlus.constFind(match.start);
            if (prefix == prefixAtPlus.cend())
                continue;
            // Written from the prefix's first digit, as the line holds it.
            match.start = *prefix;
            if (isFree(found, Span{match.start, match.end}))
                found.append(match);
        }
    }

    // The numbers of text (a line with what is never a number masked out): libphonenumber's, and those written
    // with an international prefix the region does not dial.
    QList<PhoneMatch> numbersIn(QStringView text) const
    {
        QList<PhoneMatch> found = matcherFinds(Utf8Line(text), matcherRegion);
        addInternationallyPrefixed(text, found);
        return found;
    }

    // A number whose country or area code stands in one cell of a table row and its rest in the next ("+49" and
    // "30 1234567", "(212)" and "555-0147", "222" and "103 3871"): the two cells read as one, in place of what the
    // second cell alone reads as.
    void addAcrossCells(QStringView text, QList<PhoneMatch>& found) const
    {
        if (!text.contains(u'\t'))
            return;
        QList<Span> cells;
        for (qsizetype from = 0;;) {
            const qsizetype tab = text.indexOf(u'\t', from);
            cells.append(Span{from, tab < 0 ? text.size() : tab});
            if (tab < 0)
                break;
            from = tab + 1;
        }
        for (qsizetype i = 0; i + 1 < cells.size(); ++i) {
            const Span first = cells.at(i);
            const Span second = cells.at(i + 1);
            const QStringView head = text.sliced(first.start, first.end - first.start).trimmed();
            const QStringView rest = text.sliced(second.start, second.end - second.start);
            if (!isCodeCell(head) || !isNumberCell(rest))
                continue;
            // Nothing of the first cell may already belong to a number.
            if (!isFree(found, first))
                continue;
            QString joined = text.sliced(0, second.end).toString();
            joined[first.end] = u' ';
            for (const PhoneMatch& match : numbersIn(joined)) {
                if (match.start >= first.end || match.end <= second.start)
                    continue;
                found.removeIf(
                    [&](const PhoneMatch& inRest) { return inRest.start >= second.start && inRest.end <= second.end; });
                found.append(match);
                ++i;
                break;
            }
        }
    }

    // Returns whether cell holds only a country or area code, or the start of a number: "+49", "0044", "(030)",
    // "222", "08-12", "074117".
    static bool isCodeCell(QStringView cell)
    {
        int digits = 0;
        for (const QChar c : cell) {
            if (c.isDigit())
                ++digits;
            else if (!u"+()- "_s.contains(c))
                return false;
        }
        return digits >= 1 && digits <= 6 && (digits >= 2 || cell.startsWith(u'+'));
    }

    // Returns whether the number at [start, end) of line is a piece of a longer run of digits ("086/30971" of
    // "14/086/30971", "1234" of "2021-1234-5"), which the matcher reads from where a group begins.
    static bool isFragment(QStringView line, qsizetype start, qsizetype end)
    {
        const auto joins = [](QChar c) { return c == u'/' || c == u'-' || c == u'.'; };
        if (start > 0 &&
            (line.at(start - 1).isDigit() || (start > 1 && joins(line.at(start - 1)) && line.at(start - 2).isDigit())))
            return true;
        return end < line.size() &&
            (line.at(end).isDigit() ||
             (end + 1 < line.size() && line.at(end) != u'.' && joins(line.at(end)) && line.at(end + 1).isDigit()));
    }

    QList<PhoneMatch> matchesIn(QStringView line, const QStringList& headings) const
    {
        // What is never a phone number is masked before the matcher reads the line, so that no number is found in
        // it and none runs into it ("Fax: 02 1211 05825 (05/26/2012)").
        QString text = line.toString();
        for (const Span& notNumber : notNumberSpans(line)) {
            for (qsizetype i = notNumber.start; i < notNumber.end; ++i)
                text[i] = u'#';
        }
        QList<PhoneMatch> found = numbersIn(text);
        addAcrossCells(text, found);
        found.removeIf([&](const PhoneMatch& match) {
            if (isFragment(line, match.start, match.end))
                return true;
            const ContextLabels::Kind before = labels->kindBefore(line, match.start);
            if (before != ContextLabels::Kind::None)
                return before == ContextLabels::Kind::Other;
            if (headings.isEmpty())
                return false;
            // In a table row under a row of headings, the heading of the number's column tells what it is.
            const qsizetype column = line.first(match.start).count(u'\t');
            return column < headings.size() && labels->kindOfHeading(headings.at(column)) == ContextLabels::Kind::Other;
        });
        std::sort(found.begin(), found.end(),
                  [](const PhoneMatch& a, const PhoneMatch& b) { return a.start < b.start; });
        return found;
    }
};

PhoneMatcher::PhoneMatcher(const QString& region)
{
    static std::atomic<quint64> matchersMade{0};
    auto made = std::make_unique<Private>();
    made->serial = ++matchersMade;
    made->region = region;
    // "ZZ", libphonenumber's unknown region, finds only numbers written with their country code.
    made->matcherRegion = isSupportedPhoneRegion(region) ? region.toStdString() : std::string("ZZ");
    made->labels = &ContextLabels::builtIn();
    // The matcher's own tables are made at its first use: made here, before scan threads share them.
    matcherFinds(Utf8Line(u"+1 212 555 0147"), made->matcherRegion);
    d = std::move(made);
}

PhoneMatcher::~PhoneMatcher() = default;

QString PhoneMatcher::region() const
{
    return d->region;
}

QList<PhoneMatch> PhoneMatcher::matchesIn(QStringView line, const QStringList& headings) const
{
    if (!mayHoldNumber(line))
        return {};
    // Letterheads, footers and the rows of a table say the same line again and again, and the matcher's regular
    // expressions cost tens of microseconds a line: each thread keeps what the lines it read last hold.
    struct RecentLines
    {
        quint64 matcher = 0;
        QCache<QString, QList<PhoneMatch>> matches{LinesKept};
    };
    thread_local RecentLines recent;
    if (recent.matcher != d->serial) {
        recent.matches.clear();
        recent.matcher = d->serial;
    }
    QString key = line.toString();
    for (const QString& heading : headings)
        key += u'\x1f' + heading;
    if (const QList<PhoneMatch>* kept = recent.matches.object(key))
        return *kept;
    const QList<PhoneMatch> found = d->matchesIn(line, headings);
    recent.matches.insert(key, new QList<PhoneMatch>(found));
    return found;
}

bool PhoneMatcher::mayHoldNumber(QStringView line)
{
    int digits = 0;
    for (const QChar c : line) {
        if (c.isDigit() && ++digits >= FewestDigits)
            return true;
    }
    return false;
}

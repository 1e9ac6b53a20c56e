// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonefactslookup.h"

#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// The numbers below stand in ranges whose meaning is fixed by their numbering plans (New York's 212, London's 20,
// Berlin's 30, North American toll-free 800 and premium 900, an area code cannot begin with 0 or 1), so their facts
// hold whatever metadata version is installed.
class TestPhoneFactsLookup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void factsOfNumbers_data();
    void factsOfNumbers();
    void repeatedLookupGivesTheSameFacts();
    void anotherRegionReadsRememberedNumbersAfresh();
    void threadsSharingALookupGetTheSameFacts();
    void poolThreadsAskingForManyAtOnceAllGetTheirFacts();
    void describeSaysWhatANumberIs_data();
    void describeSaysWhatANumberIs();
};

void TestPhoneFactsLookup::factsOfNumbers_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("possible");
    QTest::addColumn<QString>("e164");
    QTest::addColumn<QString>("numberRegion");
    QTest::addColumn<PhoneType>("type");
    QTest::addColumn<QString>("location");

    // These are short aliases for the rows. New York rows expect FixedLineOrMobile rather than
    // FixedLine, and every row that is not valid expects PhoneType::Unknown.
    const auto FixedOrMobile = PhoneType::FixedLineOrMobile;
    const auto None = PhoneType::Unknown;
    // This row and the next differ only by the trunk 1 in the digits, yet both must reach the same
    // E.164 form and place.
    QTest::newRow("US: New York without the trunk prefix")
        << u"US"_s << u"Call (212) 234-5678"_s << u"2122345678"_s << true << true << u"+12122345678"_s << u"US"_s
        << FixedOrMobile << u"New York, NY"_s;
    QTest::newRow("US: New York with the trunk prefix")
        << u"US"_s << u"1-212-234-5678"_s << u"12122345678"_s << true << true << u"+12122345678"_s << u"US"_s
        << FixedOrMobile << u"New York, NY"_s;
    QTest::newRow("US: toll free") << u"US"_s << u"800 234 5678"_s << u"8002345678"_s << true << true
                                   << u"+18002345678"_s << u"US"_s << PhoneType::TollFree << u"United States"_s;
    QTest::newRow("US: premium rate") << u"US"_s << u"900.234.5678"_s << u"9002345678"_s << true << true
                                      << u"+19002345678"_s << u"US"_s << PhoneType::PremiumRate << u"United States"_s;
    // Not valid: no E.164 form, type, region or place that would pass it off as a number that exists.
    QTest::newRow("US: area code beginning with 0") << u"US"_s << u"Ref 012 234 5678"_s << u"0122345678"_s << false
                                                    << true << QString() << QString() << None << QString();
    // The row is possible but not valid. The two facts are judged apart, so seven digits can pass
    // one and fail the other.
    QTest::newRow("US: seven digits") << u"US"_s << u"855-2880"_s << u"8552880"_s << false << true << QString()
                                      << QString() << None << QString();
    // The row reads as neither valid nor attached to another region. The empty region shows the
    // lookup does not hand the digits to some other country sharing code 1.
    QTest::newRow("US: exchange beginning with 1 is no number of the Dominican Republic")
        << u"US"_s << u"800-123-4567"_s << u"8001234567"_s << false << true << QString() << QString() << None
        << QString();
    // The row is neither possible nor valid. Compare the GB row of the same digits near the end,
    // where they count as possible.
    QTest::newRow("US: too short") << u"US"_s << u"12345"_s << u"12345"_s << false << false << QString() << QString()
                                   << None << QString();
    // The leading 0 is GB's trunk prefix, but under region US these digits are read nationally and
    // fail even as possible.
    QTest::newRow("US: London with the trunk prefix is not a US number")
        << u"US"_s << u"020 7946 0958"_s << u"02079460958"_s << false << false << QString() << QString() << None
        << QString();
    // The digits column holds no plus. The lookup must read the plus from the line around the
    // digits to take them as international.
    QTest::newRow("US: London after a plus")
        << u"US"_s << u"Tel. +44 20 7946 0958"_s << u"442079460958"_s << true << true << u"+442079460958"_s << u"GB"_s
        << PhoneType::FixedLine << u"London"_s;
    // A no-break space between the plus and the country code must still tie the plus to the
    // digits.
    QTest::newRow("US: London after a plus and a no-break space")
        << u"US"_s << u"+\u00a044 20 7946 0958"_s << u"442079460958"_s << true << true << u"+442079460958"_s << u"GB"_s
        << PhoneType::FixedLine << u"London"_s;
    QTest::newRow("US: London with the country code in brackets")
        << u"US"_s << u"Phone (+44) 20 7946 0958"_s << u"442079460958"_s << true << true << u"+442079460958"_s
        << u"GB"_s << PhoneType::FixedLine << u"London"_s;
    // The 011 stands in the line but not in the digits. The lookup must see it before the digits,
    // past the tab, as the US international prefix.
    QTest::newRow("US: London after 011") << u"US"_s << u"011\t44 20 7946 0958"_s << u"442079460958"_s << true << true
                                          << u"+442079460958"_s << u"GB"_s << PhoneType::FixedLine << u"London"_s;
    // Here the 011 is part of the digits themselves, and the same London facts must come out.
    QTest::newRow("US: London with 011 in the number, the US's own prefix")
        << u"US"_s << u"011 44 20 7946 0958"_s << u"011442079460958"_s << true << true << u"+442079460958"_s << u"GB"_s
        << PhoneType::FixedLine << u"London"_s;
    // Without a plus or prefix, the country code is read as part of a national US number.
    QTest::newRow("US: country code without a plus is no US number")
        << u"US"_s << u"Ref 442079460958"_s << u"442079460958"_s << false << false << QString() << QString() << None
        << QString();
    // A plus that belongs to an earlier number in the line must not make these digits
    // international. The lookup has to find where these digits sit in the line.
    QTest::newRow("US: a plus before another number does not count")
        << u"US"_s << u"+1 5 and 442079460958"_s << u"442079460958"_s << false << false << QString() << QString()
        << None << QString();
    QTest::newRow("US: Berlin after a plus") << u"US"_s << u"+49 30 12345678"_s << u"493012345678"_s << true << true
                                             << u"+493012345678"_s << u"DE"_s << PhoneType::FixedLine << u"Berlin"_s;
    QTest::newRow("DE: a German mobile written internationally")
        << u"DE"_s << u"+49 1512 3456789"_s << u"4915123456789"_s << true << true << u"+4915123456789"_s << u"DE"_s
        << PhoneType::Mobile << u"Germany"_s;
    // The 00 prefix inside the digits is DE's own international prefix, so the result equals the
    // row above.
    QTest::newRow("DE: a German mobile after 00")
        << u"DE"_s << u"0049 1512 3456789"_s << u"004915123456789"_s << true << true << u"+4915123456789"_s << u"DE"_s
        << PhoneType::Mobile << u"Germany"_s;
    // Under region DE, a leading 1 is not taken as the North American country code. The digits are
    // possible but not valid.
    QTest::newRow("DE: eleven digits beginning with 1 are no US number")
        << u"DE"_s << u"Account 12345678901"_s << u"12345678901"_s << false << true << QString() << QString() << None
        << QString();
    QTest::newRow("GB: London with the trunk prefix")
        << u"GB"_s << u"020 7946 0958"_s << u"02079460958"_s << true << true << u"+442079460958"_s << u"GB"_s
        << PhoneType::FixedLine << u"London"_s;
    // Without GB's trunk 0 the digits must still give the same E.164 form as the row above.
    QTest::newRow("GB: London without the trunk prefix")
        << u"GB"_s << u"20 7946 0958"_s << u"2079460958"_s << true << true << u"+442079460958"_s << u"GB"_s
        << PhoneType::FixedLine << u"London"_s;
    QTest::newRow("GB: freephone") << u"GB"_s << u"0800 123 4567"_s << u"08001234567"_s << true << true
                                   << u"+448001234567"_s << u"GB"_s << PhoneType::TollFree << u"United Kingdom"_s;
    // A plus in a GB line switches the reading to the US, so the number's region differs from the
    // lookup's.
    QTest::newRow("GB: New York after a plus")
        << u"GB"_s << u"NY office: +1 (212) 234-5678"_s << u"12122345678"_s << true << true << u"+12122345678"_s
        << u"US"_s << FixedOrMobile << u"New York, NY"_s;
    // The same digits that are valid under US are only possible under GB, so facts depend on the
    // lookup's region.
    QTest::newRow("GB: New York without the country code is no GB number")
        << u"GB"_s << u"(212) 234-5678"_s << u"2122345678"_s << false << true << QString() << QString() << None
        << QString();
    // The row is possible under GB, while the US row with the same five digits is not.
    QTest::newRow("GB: too short") << u"GB"_s << u"12345"_s << u"12345"_s << false << true << QString() << QString()
                                   << None << QString();
}

// Each field is compared on its own so that a failure names the field that differs. Then three
// other paths must give equal facts: a second call on the same lookup, the list overload with one
// pair, and a fresh lookup given a list in which the number sits after another and appears twice.
void TestPhoneFactsLookup::factsOfNumbers()
{
    QFETCH(QString, region);
    QFETCH(QString, line);
    QFETCH(QString, digits);
    QFETCH(bool, valid);
    QFETCH(bool, possible);
    QFETCH(QString, e164);
    QFETCH(QString, numberRegion);
    QFETCH(PhoneType, type);
    QFETCH(QString, location);

    PhoneFactsLookup lookup(region);
    const PhoneFacts facts = lookup.facts(digits, line);
    QCOMPARE(facts.valid, valid);
    QCOMPARE(facts.possible, possible);
    QCOMPARE(facts.e164, e164);
    QCOMPARE(facts.region, numberRegion);
    QCOMPARE(facts.type, type);
    QCOMPARE(facts.location, location);
    // Remembered, the number's facts are the same.
    QCOMPARE(lookup.facts(digits, line), facts);
    QCOMPARE(lookup.facts({NumberInLine{digits, line}}).constFirst(), facts);
    // Looked up with others, on the pool's threads, the number's facts are the same.
    const QList<PhoneFacts> many = PhoneFactsLookup(region).facts(
        {NumberInLine{u"2079460958"_s, u"20 7946 0958"_s}, NumberInLine{digits, line}, NumberInLine{digits, line}});
    QCOMPARE(many.at(1), facts);
    QCOMPARE(many.at(2), facts);
}

void TestPhoneFactsLookup::repeatedLookupGivesTheSameFacts()
{
    PhoneFactsLookup lookup(u"US"_s);
    // These facts are kept as the reference. Each later check of this number must equal them
    // whether served from memory or worked out anew.
    const PhoneFacts first = lookup.facts(u"2122345678"_s, u"212 234 5678"_s);
    // Another number is looked up in between, so the next check shows one remembered entry does
    // not displace or overwrite another.
    lookup.facts(u"442079460958"_s, u"+44 20 7946 0958"_s);
    QCOMPARE(lookup.facts(u"2122345678"_s, u"212 234 5678"_s), first);
    // A fresh lookup has nothing remembered, so this checks that a remembered answer equals a
    // computed one.
    QCOMPARE(PhoneFactsLookup(u"US"_s).facts(u"2122345678"_s, u"212 234 5678"_s), first);
    // The same digits written internationally are another number.
    QCOMPARE(lookup.facts(u"442079460958"_s, u"+44 20 7946 0958"_s).region, u"GB"_s);
    // The same digits without a plus in the line are a separate entry with other facts. Memory is
    // therefore keyed on more than the digits.
    QVERIFY(!lookup.facts(u"442079460958"_s, u"442079460958"_s).valid);
    // Digits alike but for a leading zero are another number, and a key too long to be kept packed is kept too.
    QVERIFY(!lookup.facts(u"02122345678"_s, u"02122345678"_s).valid);
    const QString longDigits = u"442079460958000000"_s;
    const PhoneFacts longFacts = lookup.facts(longDigits, u"+"_s + longDigits);
    QCOMPARE(lookup.facts(longDigits, u"+"_s + longDigits), longFacts);
    // There are five entries: 2122345678, 442079460958 with a plus, the same digits without one,
    // 02122345678, and the 18-digit number. The repeated lookups add none.
    QCOMPARE(lookup.rememberedCount(), 5);
    lookup.forget();
    QCOMPARE(lookup.rememberedCount(), 0);
    // After forget the facts are worked out again and must match those remembered before.
    QCOMPARE(lookup.facts(u"2122345678"_s, u"212 234 5678"_s), first);
}

void TestPhoneFactsLookup::anotherRegionReadsRememberedNumbersAfresh()
{
    PhoneFactsLookup lookup(u"US"_s);
    // This US reading is remembered before the region changes. The next lookup of the same digits
    // and line must not reuse it.
    QVERIFY(!lookup.facts(u"02079460958"_s, u"020 7946 0958"_s).valid);
    lookup.setRegion(u"GB"_s);
    QCOMPARE(lookup.region(), u"GB"_s);
    const PhoneFacts london = lookup.facts(u"02079460958"_s, u"020 7946 0958"_s);
    QVERIFY(london.valid);
    QCOMPARE(london.e164, u"+442079460958"_s);
    // The text names the new region, so describe follows setRegion too.
    QCOMPARE(lookup.describe(u"8552880"_s, u"855-2880"_s), u"Not a valid number in the GB"_s);
}

// A save on a worker thread and the window's tooltips may ask one lookup at the same time.
void TestPhoneFactsLookup::threadsSharingALookupGetTheSameFacts()
{
    // The numbers cover a valid national number, a foreign number, toll-free, an invalid area code
    // and a too-short number. Both threads thus read and write memory entries of every kind.
    const QStringList numbers{u"2122345678"_s, u"442079460958"_s, u"8002345678"_s, u"0122345678"_s, u"12345"_s};
    // The expected facts come from a separate lookup, so the shared lookup's memory plays no part
    // in producing them.
    PhoneFactsLookup alone(u"US"_s);
    QList<PhoneFacts> expected;
    for (const QString& number : numbers)
        expected.append(alone.facts(number, number));

    PhoneFactsLookup shared(u"US"_s);
    // Each thread appends only to its own list, so the results need no locking.
    QList<PhoneFacts> seen[2];
    const auto ask = [&](int which) {
        // The first round fills the shared memory while the other thread may be filling it too.
        // Later rounds read entries as they are written.
        for (int round = 0; round < 20; ++round) {
            for (const QString& number : numbers)
                seen[which].append(shared.facts(number, number));
        }
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    first.join();
    second.join();
    for (const QList<PhoneFacts>& facts : seen) {
        // Each list holds 20 × 5 = 100 entries. Entry i belongs to numbers[i % 5]; for example, i
        // = 7 gives index 2, the toll-free 8002345678.
        QCOMPARE(facts.size(), 20 * numbers.size());
        for (qsizetype i = 0; i < facts.size(); ++i)
            QCOMPARE(facts.at(i), expected.at(i % numbers.size()));
    }
}

// Saves, copies and the window's filter ask on pool threads: with every pool thread asking, none may wait for
// another to take its share.
void TestPhoneFactsLookup::poolThreadsAskingForManyAtOnceAllGetTheirFacts()
{
    QList<NumberInLine> numbers;
    // These are 500 distinct New York numbers, 2122340000 to 2122340499, all given the same line
    // text, so none is found in memory before its first lookup.
    for (int i = 0; i < 500; ++i)
        numbers.append(NumberInLine{QString::number(2122340000 + i), u"(212) 234-0000"_s});
    PhoneFactsLookup lookup(u"US"_s);
    // There is one task more than the pool has threads, so every pool thread is busy with a task
    // while one task still waits in the queue.
    const int tasks = QThreadPool::globalInstance()->maxThreadCount() + 1;
    std::vector<QList<PhoneFacts>> answers(static_cast<size_t>(tasks));
    // The counter is atomic because pool threads increment it while the test thread polls it.
    std::atomic<int> answered = 0;
    for (QList<PhoneFacts>& answer : answers) {
        // The lambda captures by reference. This holds because answers is sized before the loop
        // and never resized, and the test waits for every task before leaving scope.
        QThreadPool::globalInstance()->start([&lookup, &numbers, &answer, &answered] {
            answer = lookup.facts(numbers);
            ++answered;
        });
    }
    // The wait lasts up to 60000 ms, so a hang shows as a failed comparison instead of a run that
    // never ends.
    QTRY_COMPARE_WITH_TIMEOUT(answered.load(), tasks, 60000);
    for (const QList<PhoneFacts>& answer : answers) {
        QCOMPARE(answer.size(), numbers.size());
        // Index 7 holds 2122340000 + 7, whose E.164 form is +12122340007. This checks that each
        // task's list keeps input order.
        QCOMPARE(answer.at(7).e164, u"+12122340007"_s);
    }
}

// In each row, found is the number as written in the source text and line is the exact sentence
// describe must return.
void TestPhoneFactsLookup::describeSaysWhatANumberIs_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("line");

    // A valid number's sentence gives its region, its type in words, an international written form
    // and its place in brackets.
    QTest::newRow("valid with a place") << u"US"_s << u"2122345678"_s << u"(212) 234-5678"_s
                                        << u"Valid US number, fixed line or mobile: +1 212-234-5678 (New York, NY)"_s;
    // The sentence names the number's own region, GB, not the lookup's region, US.
    QTest::newRow("valid from another region") << u"US"_s << u"442079460958"_s << u"+44 20 7946 0958"_s
                                               << u"Valid GB number, fixed line: +44 20 7946 0958 (London)"_s;
    // An invalid number's sentence names the lookup's region, since the number has none of its
    // own.
    QTest::newRow("not valid in the US") << u"US"_s << u"0122345678"_s << u"012 234 5678"_s
                                         << u"Not a valid number in the US"_s;
    QTest::newRow("seven digits not valid in the US")
        << u"US"_s << u"8552880"_s << u"855-2880"_s << u"Not a valid number in the US"_s;
    QTest::newRow("not valid in GB") << u"GB"_s << u"12345"_s << u"12345"_s << u"Not a valid number in the GB"_s;
}

void TestPhoneFactsLookup::describeSaysWhatANumberIs()
{
    QFETCH(QString, region);
    QFETCH(QString, digits);
    QFETCH(QString, found);
    QFETCH(QString, line);

    PhoneFactsLookup lookup(region);
    QCOMPARE(lookup.describe(digits, found), line);
}

QTEST_GUILESS_MAIN(TestPhoneFactsLookup)
#include "tst_phonefactslookup.moc"

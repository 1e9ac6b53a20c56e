// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonefactslookup.h"

#include <QTest>

#include <thread>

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
    void describeSaysWhatANumberIs_data();
    void describeSaysWhatANumberIs();
};

void TestPhoneFactsLookup::factsOfNumbers_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("possible");
    QTest::addColumn<QString>("e164");
    QTest::addColumn<QString>("numberRegion");
    QTest::addColumn<PhoneType>("type");
    QTest::addColumn<QString>("location");

    const auto FixedOrMobile = PhoneType::FixedLineOrMobile;
    QTest::newRow("US: New York without the trunk prefix")
        << u"US"_s << u"2122345678"_s << true << true << u"+12122345678"_s << u"US"_s << FixedOrMobile
        << u"New York, NY"_s;
    QTest::newRow("US: New York with the country code")
        << u"US"_s << u"12122345678"_s << true << true << u"+12122345678"_s << u"US"_s << FixedOrMobile
        << u"New York, NY"_s;
    QTest::newRow("US: toll free") << u"US"_s << u"8002345678"_s << true << true << u"+18002345678"_s << u"US"_s
                                   << PhoneType::TollFree << u"United States"_s;
    QTest::newRow("US: premium rate") << u"US"_s << u"9002345678"_s << true << true << u"+19002345678"_s << u"US"_s
                                      << PhoneType::PremiumRate << u"United States"_s;
    QTest::newRow("US: area code beginning with 0") << u"US"_s << u"0122345678"_s << false << true << u"+10122345678"_s
                                                    << QString() << PhoneType::Unknown << QString();
    QTest::newRow("US: too short") << u"US"_s << u"12345"_s << false << false << u"+112345"_s << QString()
                                   << PhoneType::Unknown << QString();
    QTest::newRow("US: London with the country code, read as international")
        << u"US"_s << u"442079460958"_s << true << true << u"+442079460958"_s << u"GB"_s << PhoneType::FixedLine
        << u"London"_s;
    QTest::newRow("US: Berlin with the country code, read as international")
        << u"US"_s << u"493012345678"_s << true << true << u"+493012345678"_s << u"DE"_s << PhoneType::FixedLine
        << u"Berlin"_s;
    QTest::newRow("US: London with the trunk prefix is not a US number")
        << u"US"_s << u"02079460958"_s << false << false << u"+102079460958"_s << QString() << PhoneType::Unknown
        << QString();
    QTest::newRow("GB: London with the trunk prefix")
        << u"GB"_s << u"02079460958"_s << true << true << u"+442079460958"_s << u"GB"_s << PhoneType::FixedLine
        << u"London"_s;
    QTest::newRow("GB: London without the trunk prefix")
        << u"GB"_s << u"2079460958"_s << true << true << u"+442079460958"_s << u"GB"_s << PhoneType::FixedLine
        << u"London"_s;
    QTest::newRow("GB: London with the country code")
        << u"GB"_s << u"442079460958"_s << true << true << u"+442079460958"_s << u"GB"_s << PhoneType::FixedLine
        << u"London"_s;
    QTest::newRow("GB: freephone") << u"GB"_s << u"08001234567"_s << true << true << u"+448001234567"_s << u"GB"_s
                                   << PhoneType::TollFree << u"United Kingdom"_s;
    QTest::newRow("GB: New York with the country code, read as international")
        << u"GB"_s << u"12122345678"_s << true << true << u"+12122345678"_s << u"US"_s << FixedOrMobile
        << u"New York, NY"_s;
    QTest::newRow("GB: New York without the country code is no GB number")
        << u"GB"_s << u"2122345678"_s << false << true << u"+442122345678"_s << QString() << PhoneType::Unknown
        << QString();
    QTest::newRow("GB: too short") << u"GB"_s << u"12345"_s << false << true << u"+4412345"_s << QString()
                                   << PhoneType::Unknown << QString();
}

void TestPhoneFactsLookup::factsOfNumbers()
{
    QFETCH(QString, region);
    QFETCH(QString, digits);
    QFETCH(bool, valid);
    QFETCH(bool, possible);
    QFETCH(QString, e164);
    QFETCH(QString, numberRegion);
    QFETCH(PhoneType, type);
    QFETCH(QString, location);

    PhoneFactsLookup lookup(region);
    const PhoneFacts facts = lookup.facts(digits);
    QCOMPARE(facts.valid, valid);
    QCOMPARE(facts.possible, possible);
    QCOMPARE(facts.e164, e164);
    QCOMPARE(facts.region, numberRegion);
    QCOMPARE(facts.type, type);
    QCOMPARE(facts.location, location);
}

void TestPhoneFactsLookup::repeatedLookupGivesTheSameFacts()
{
    PhoneFactsLookup lookup(u"US"_s);
    const PhoneFacts first = lookup.facts(u"2122345678"_s);
    lookup.facts(u"442079460958"_s);
    QCOMPARE(lookup.facts(u"2122345678"_s), first);
    QCOMPARE(PhoneFactsLookup(u"US"_s).facts(u"2122345678"_s), first);
}

void TestPhoneFactsLookup::anotherRegionReadsRememberedNumbersAfresh()
{
    PhoneFactsLookup lookup(u"US"_s);
    QVERIFY(!lookup.facts(u"02079460958"_s).valid);
    lookup.setRegion(u"GB"_s);
    QCOMPARE(lookup.region(), u"GB"_s);
    const PhoneFacts london = lookup.facts(u"02079460958"_s);
    QVERIFY(london.valid);
    QCOMPARE(london.e164, u"+442079460958"_s);
    QCOMPARE(lookup.describe(u"8552880"_s), u"Not a valid number in the GB"_s);
}

// A save on a worker thread and the window's tooltips may ask one lookup at the same time.
void TestPhoneFactsLookup::threadsSharingALookupGetTheSameFacts()
{
    const QStringList numbers{u"2122345678"_s, u"442079460958"_s, u"8002345678"_s, u"0122345678"_s, u"12345"_s};
    PhoneFactsLookup alone(u"US"_s);
    QList<PhoneFacts> expected;
    for (const QString& number : numbers)
        expected.append(alone.facts(number));

    PhoneFactsLookup shared(u"US"_s);
    QList<PhoneFacts> seen[2];
    const auto ask = [&](int which) {
        for (int round = 0; round < 20; ++round) {
            for (const QString& number : numbers)
                seen[which].append(shared.facts(number));
        }
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    first.join();
    second.join();
    for (const QList<PhoneFacts>& facts : seen) {
        QCOMPARE(facts.size(), 20 * numbers.size());
        for (qsizetype i = 0; i < facts.size(); ++i)
            QCOMPARE(facts.at(i), expected.at(i % numbers.size()));
    }
}

void TestPhoneFactsLookup::describeSaysWhatANumberIs_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("line");

    QTest::newRow("valid with a place") << u"US"_s << u"2122345678"_s
                                        << u"Valid US number, fixed line or mobile: +1 212-234-5678 (New York, NY)"_s;
    QTest::newRow("valid from another region")
        << u"US"_s << u"442079460958"_s << u"Valid GB number, fixed line: +44 20 7946 0958 (London)"_s;
    QTest::newRow("not valid in the US") << u"US"_s << u"0122345678"_s << u"Not a valid number in the US"_s;
    QTest::newRow("not valid in GB") << u"GB"_s << u"12345"_s << u"Not a valid number in the GB"_s;
}

void TestPhoneFactsLookup::describeSaysWhatANumberIs()
{
    QFETCH(QString, region);
    QFETCH(QString, digits);
    QFETCH(QString, line);

    PhoneFactsLookup lookup(region);
    QCOMPARE(lookup.describe(digits), line);
}

QTEST_GUILESS_MAIN(TestPhoneFactsLookup)
#include "tst_phonefactslookup.moc"

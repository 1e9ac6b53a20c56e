// SPDX-License-Identifier: GPL-3.0-or-later
#include "phoneregions.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPhoneRegions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The list must contain real country codes, leave out ZZ and the non-geographic 001, and be
    // sorted.
    void supportedRegionsAreSortedCountryCodes();
    void regionCodesAreChecked_data();
    void regionCodesAreChecked();
    void regionsHaveEnglishNames();
    void localeWithoutACountryGivesUs();
};

void TestPhoneRegions::supportedRegionsAreSortedCountryCodes()
{
    const QStringList regions = supportedPhoneRegions();
    QVERIFY(regions.contains(u"US"_s));
    QVERIFY(regions.contains(u"GB"_s));
    QVERIFY(regions.contains(u"DE"_s));
    QVERIFY(!regions.contains(u"ZZ"_s));
    QVERIFY(!regions.contains(u"001"_s));
    QVERIFY(std::is_sorted(regions.cbegin(), regions.cend()));
}

void TestPhoneRegions::regionCodesAreChecked_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("supported");

    QTest::newRow("US") << u"US"_s << true;
    QTest::newRow("IN") << u"IN"_s << true;
    // Codes are checked as given, so lower case is rejected rather than converted.
    QTest::newRow("lower case") << u"us"_s << false;
    QTest::newRow("unknown region") << u"ZZ"_s << false;
    QTest::newRow("numbers of no country") << u"001"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPhoneRegions::regionCodesAreChecked()
{
    QFETCH(QString, code);
    QFETCH(bool, supported);
    QCOMPARE(isSupportedPhoneRegion(code), supported);
}

void TestPhoneRegions::regionsHaveEnglishNames()
{
    // These names are expected in English whatever the locale.
    QCOMPARE(phoneRegionName(u"GB"_s), u"United Kingdom"_s);
    QCOMPARE(phoneRegionName(u"DE"_s), u"Germany"_s);
    QCOMPARE(phoneRegionName(u"US"_s), u"United States"_s);
}

// The tests run under LANG=C.UTF-8, a locale of no country.
void TestPhoneRegions::localeWithoutACountryGivesUs()
{
    // With no country in the locale, the region expected is US.
    QCOMPARE(systemPhoneRegion(), u"US"_s);
}

QTEST_GUILESS_MAIN(TestPhoneRegions)
#include "tst_phoneregions.moc"

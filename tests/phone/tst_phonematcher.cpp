// SPDX-License-Identifier: GPL-3.0-or-later
#include "contextlabels.h"
#include "phonematcher.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The numbers stand in ranges whose meaning their numbering plans fix (New York's 212, London's 20, Berlin's 30,
// Paris's 1, Rome's 06, Warsaw-area mobile ranges), so the rows hold whatever metadata version is installed.
class TestPhoneMatcher final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsPhoneNumbersAsWritten_data();
    void findsPhoneNumbersAsWritten();
    void writtenFormAndExtensionAreKept();
    void linesWithoutDigitsNeverReachTheMatcher();
    void labelsOfSeveralWordsAndStems();
    void columnHeadingsSayWhatARowHolds();
};

// Each row gives a line, the region used for numbers written nationally, and the E.164 forms
// expected in the order found. An empty list means the line holds no number.
void TestPhoneMatcher::findsPhoneNumbersAsWritten_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QStringList>("expected");

    // The region comes in as a Latin-1 C string and becomes a QString for the row.
    const auto row = [](const char* name, const QString& line, const char* region, const QStringList& expected) {
        QTest::newRow(name) << line << QString::fromLatin1(region) << expected;
    };
    // Written forms.
    row("national", u"Call (212) 555-0147 today"_s, "US", {u"+12125550147"_s});
    // The bracketed trunk 0 is dropped: +44 (0)20 gives +4420.
    row("international with the trunk zero in brackets", u"Tel. +44 (0)20 7946 0958"_s, "US", {u"+442079460958"_s});
    // For Italy the bracketed 0 stays part of the number: +39 (0)6 gives +3906.
    row("Italy keeps its leading zero", u"Tel. +39 (0)6 6982 1234"_s, "US", {u"+390669821234"_s});
    row("E.164", u"+4930123456789"_s, "FR", {u"+4930123456789"_s});
    row("tel: link", u"tel:+1-212-555-0147"_s, "DE", {u"+12125550147"_s});
    row("dotted", u"212.555.0147"_s, "US", {u"+12125550147"_s});
    row("German slash", u"Telefon 030/123456"_s, "DE", {u"+4930123456"_s});
    // The 00 prefix is taken as international even under region US, whose own prefix is 011, as
    // the next row shows.
    row("00 prefix outside its region", u"0044 20 7946 0958"_s, "US", {u"+442079460958"_s});
    row("011 prefix in its region", u"011 44 20 7946 0958"_s, "US", {u"+442079460958"_s});
    // U+00A0, U+2009 and U+202F all count as separators inside a number, and the two numbers come
    // back in line order.
    row("no-break and thin spaces", u"+48 85 74 81\u00a0819 or +33\u20091\u202f42\u00a068\u00a053\u00a000"_s, "PL",
        {u"+48857481819"_s, u"+33142685300"_s});
    // A tab between cells still joins the country code to the rest of the number.
    row("country code and number in two cells", u"Berlin office\t+49\t30 1234567\topen"_s, "US", {u"+49301234567"_s});
    row("area code and number in two cells", u"Smith\t(212)\t555-0147"_s, "US", {u"+12125550147"_s});
    row("two numbers in one line", u"Tel 030 1234567, Fax 030 1234568"_s, "DE", {u"+49301234567"_s, u"+49301234568"_s});
    // Never numbers.
    row("ISO date and time", u"Meeting 2024-03-15 14:30"_s, "US", {});
    row("dotted date", u"Am 15.03.2024 um 10:30"_s, "DE", {});
    row("slashed date", u"Due 03/15/2024"_s, "US", {});
    row("amount with thousands separators", u"Total $12,345,678.90 or EUR 1.234.567,89"_s, "US", {});
    row("decimal of a numeric cell", u"0.3729468743"_s, "GB", {});
    row("coordinates", u"48.8566, 2.3522"_s, "FR", {});
    row("version", u"Version 2.13.4512"_s, "US", {});
    row("card number", u"4111 1111 1111 1111"_s, "US", {});
    row("IBAN", u"DE89 3704 0044 0532 0130 00"_s, "DE", {});
    row("ISBN", u"978-3-16-148410-0"_s, "DE", {});
    // Context.
    row("account number that reads as a US number", u"Account 12345678901"_s, "US", {});
    row("labelled order number", u"Order no. 2125550147"_s, "US", {});
    row("German invoice number", u"Rechnungsnummer: 030123456"_s, "DE", {});
    row("French customer number", u"N° client : 0142685300"_s, "FR", {});
    row("phone label nearer than another", u"Invoice questions? Call 212-555-0147"_s, "US", {u"+12125550147"_s});
    row("phone phrase over a word of something else", u"Customer service: (212) 555-0147"_s, "US", {u"+12125550147"_s});
    row("French phone phrase", u"Service client : 01 42 68 53 00"_s, "FR", {u"+33142685300"_s});
    // The invoice label speaks of 4711, the number right after it, so the phone label alone
    // governs the later digits.
    row("label behind another number speaks of that one", u"Invoice 4711, phone 212 555 0147"_s, "US",
        {u"+12125550147"_s});
    row("a question about an order is no label", u"Questions about your order? +44 20 7946 0958"_s, "US",
        {u"+442079460958"_s});
    row("a department in a staff list is no label", u"Anna Berg\tAccounts\t020 7946 0958\tanna@example.com"_s, "GB",
        {u"+442079460958"_s});
    row("a piece of a tax number", u"Steuernummer 14/086/30971"_s, "DE", {});
    // The dotted national form 01.271649829 loses its trunk 0 and gains 43.
    row("dotted national", u"Zentrale: 01.271649829"_s, "AT", {u"+431271649829"_s});
    row("dotted after the country code", u"Fax +34.611152325"_s, "ES", {u"+34611152325"_s});
    row("decimal of three digits", u"Sklad 2\t814.380842606\t437"_s, "CZ", {});
    row("sixteen digits in fours", u"Karte 4980 3056 6715 6730"_s, "DE", {});
    // A leading +34 cell wins over any national reading under CZ.
    row("country code cell over a national reading", u"+34\t810 12 35 83\tSupport"_s, "CZ", {u"+34810123583"_s});
}

// The E.164 forms are collected in match order, so the list comparison checks both count and
// order.
void TestPhoneMatcher::findsPhoneNumbersAsWritten()
{
    QFETCH(QString, line);
    QFETCH(QString, region);
    QFETCH(QStringList, expected);

    QStringList found;
    for (const PhoneMatch& match : PhoneMatcher(region).matchesIn(line))
        found.append(match.e164);
    QCOMPARE(found, expected);
}

// start and end are offsets into the line with end exclusive. The first span reaches through "ext.
// 12", while extension holds only the digits. The second span begins at 0044, not at "home".
void TestPhoneMatcher::writtenFormAndExtensionAreKept()
{
    const PhoneMatcher matcher(u"US"_s);
    const QString line = u"Office: +1 (212) 555-0147 ext. 12; home 0044 20 7946 0958"_s;
    const QList<PhoneMatch> found = matcher.matchesIn(line);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).e164, u"+12125550147"_s);
    QCOMPARE(found.at(0).extension, u"12"_s);
    QCOMPARE(line.sliced(found.at(0).start, found.at(0).end - found.at(0).start), u"+1 (212) 555-0147 ext. 12"_s);
    QCOMPARE(found.at(1).extension, QString());
    QCOMPARE(line.sliced(found.at(1).start, found.at(1).end - found.at(1).start), u"0044 20 7946 0958"_s);
}

void TestPhoneMatcher::linesWithoutDigitsNeverReachTheMatcher()
{
    // mayHoldNumber is a static check run before matching. Digits scattered one at a time fail it,
    // while a run of four passes.
    QVERIFY(!PhoneMatcher::mayHoldNumber(u"No number here, only 1 2 3"_s));
    QVERIFY(PhoneMatcher::mayHoldNumber(u"Ext 1234"_s));
    QVERIFY(PhoneMatcher(u"US"_s).matchesIn(u"no digits at all"_s).isEmpty());
}

void TestPhoneMatcher::labelsOfSeveralWordsAndStems()
{
    // The text uses # for comment lines and [phone], [number] and [other] for section headings.
    // Each remaining line is a label, and a trailing * matches any word beginning with that stem.
    const ContextLabels labels(
        u"# comment\n[phone]\ntel*\ncustomer service\n[number]\nnr\n[other]\ncustomer\nrechnung*\n"_s);
    // kindBefore judges the text before the given offset. Passing text.size() asks about a number
    // that would follow the whole text.
    const auto kindAtEnd = [&](const QString& text) { return labels.kindBefore(text, text.size()); };
    QCOMPARE(kindAtEnd(u"Telefonnummer: "_s), ContextLabels::Kind::Phone);
    // The stem rechnung* matches "Rechnungs", and the result is Other even though nr sits in
    // [number].
    QCOMPARE(kindAtEnd(u"Rechnungs-Nr. "_s), ContextLabels::Kind::Other);
    QCOMPARE(kindAtEnd(u"Customer "_s), ContextLabels::Kind::Other);
    // The two-word phrase beats its first word, which alone gives Other.
    QCOMPARE(kindAtEnd(u"Customer service "_s), ContextLabels::Kind::Phone);
    // The label is followed by another number, so it speaks of that number and not of what comes
    // after.
    QCOMPARE(kindAtEnd(u"Rechnung 12, "_s), ContextLabels::Kind::None);
    // A stem must begin the word; "tel" inside "Retel" does not match.
    QCOMPARE(kindAtEnd(u"Retel "_s), ContextLabels::Kind::None);
    // An unlisted word after the label breaks the label, so nothing is found.
    QCOMPARE(kindAtEnd(u"Customer support "_s), ContextLabels::Kind::None);
}

// The second argument gives one heading per tab-separated cell. The Kundennr. heading rules out
// the first number, while without headings both are found.
void TestPhoneMatcher::columnHeadingsSayWhatARowHolds()
{
    const PhoneMatcher matcher(u"DE"_s);
    const QString row = u"030 1234567\t030 1234568"_s;
    QStringList found;
    for (const PhoneMatch& match : matcher.matchesIn(row, {u"Kundennr."_s, u"Telefon"_s}))
        found.append(match.e164);
    QCOMPARE(found, QStringList{u"+49301234568"_s});
    QCOMPARE(matcher.matchesIn(row).size(), 2);
}

QTEST_GUILESS_MAIN(TestPhoneMatcher)
#include "tst_phonematcher.moc"

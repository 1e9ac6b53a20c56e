// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonescanner.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Table-driven checks of the phone-number scanner: one table gives each line with the digit tokens
// expected, and a second gives where each token starts and ends in the line.
class TestPhoneScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scansTokens_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("tokens");

        // A plain blank between digits joins them, and brackets and hyphens drop out of the
        // digits, so "(12) 34-56" yields the single token 123456.
        QTest::newRow("brackets and hyphen are stripped") << u"Tel: (12) 34-56"_s << QStringList{u"123456"_s};
        QTest::newRow("blanks join the parts of a number") << u"12 34 56"_s << QStringList{u"123456"_s};
        // Even three blanks between two numbers join them into one token of fourteen digits.
        QTest::newRow("two numbers apart only by blanks join")
            << u"555 1234   555 9876"_s << QStringList{u"55512345559876"_s};
        // Slash, tab, form feed and the non-breaking space split tokens, unlike the plain blank.
        QTest::newRow("slash separates") << u"12/34/56"_s << QStringList{u"12"_s, u"34"_s, u"56"_s};
        QTest::newRow("plus sign is skipped") << u"+12 3.4"_s << QStringList{u"1234"_s};
        QTest::newRow("plus sign ends a token") << u"12+34"_s << QStringList{u"12"_s, u"34"_s};
        QTest::newRow("curly and round brackets") << u"{1}x(23)"_s << QStringList{u"1"_s, u"23"_s};
        // A hyphen with no digits still yields a token, an empty one, and the positions table
        // places it at 2 to 3.
        QTest::newRow("punctuation alone gives an empty token") << u"a - b"_s << QStringList{QString()};
        QTest::newRow("punctuation alone at the end too") << u"ab-"_s << QStringList{QString()};
        QTest::newRow("no digits, no tokens") << u"no digits here"_s << QStringList();
        QTest::newRow("empty line") << QString() << QStringList();
        QTest::newRow("blanks only") << u"     "_s << QStringList();
        QTest::newRow("tab separates") << u"12\t34"_s << QStringList{u"12"_s, u"34"_s};
        QTest::newRow("form feed separates") << u"\f12\f34\f"_s << QStringList{u"12"_s, u"34"_s};
        QTest::newRow("non-breaking space separates") << u"12\u00a034"_s << QStringList{u"12"_s, u"34"_s};
        QTest::newRow("token runs to the last character") << u"call 0800.123.4567"_s << QStringList{u"08001234567"_s};
        // Only ASCII digits count: the Arabic-Indic digits end the token "12" as a letter would,
        // so "56" stands alone.
        QTest::newRow("other scripts' digits do not count") << u"12\u0663\u0664 56"_s << QStringList{u"12"_s, u"56"_s};
        QTest::newRow("full-width digits do not count") << u"\uff11\uff12"_s << QStringList();
        // Trace: letters end tokens, "(1)" gives 1, "-" gives an empty token, ".2." gives 2, and
        // tokens keep the order in which they appear.
        QTest::newRow("tokens in order, empties kept") << u"a(1)b-c.2.d"_s << QStringList{u"1"_s, QString(), u"2"_s};
    }
    // Both entry points are held to the same table, so the plain token list and the placed tokens'
    // digits cannot drift apart.
    void scansTokens()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, tokens);
        QCOMPARE(ScanPhoneTokens(line), tokens);

        QStringList placed;
        for (const PhoneToken& token : scanPhoneTokensAt(line))
            placed.append(token.digits);
        QCOMPARE(placed, tokens);
    }

    void tokensKnowWhereTheyStand_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qsizetype>>("places"); // start and end of each token in turn

        // End is one past the last character: "(212) 555-0147" starts at the bracket, index 5, and
        // spans 14 characters, ending at 19.
        QTest::newRow("number inside a sentence") << u"Call (212) 555-0147 today"_s << QList<qsizetype>{5, 19};
        // "12 34" covers indices 2 to 6, so it ends at 7, and the blanks on either side fall
        // outside it.
        QTest::newRow("inner blanks belong to the token, outer ones do not")
            << u"  12 34  x"_s << QList<qsizetype>{2, 7};
        // "1" covers [1,2) and "22" covers [3,5).
        QTest::newRow("two tokens") << u"a1b22"_s << QList<qsizetype>{1, 2, 3, 5};
        QTest::newRow("punctuation alone") << u"a - b"_s << QList<qsizetype>{2, 3};
    }
    void tokensKnowWhereTheyStand()
    {
        QFETCH(QString, line);
        QFETCH(QList<qsizetype>, places);
        QList<qsizetype> found;
        for (const PhoneToken& token : scanPhoneTokensAt(line))
            found << token.start << token.end;
        QCOMPARE(found, places);
    }
};

QTEST_GUILESS_MAIN(TestPhoneScanner)
#include "tst_phonescanner.moc"

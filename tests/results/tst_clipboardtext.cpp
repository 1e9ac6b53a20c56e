// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipboardtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestClipboardText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a list of found numbers with the exact clipboard text expected. Every entry
    // goes on its own line ended by CR LF, trailing blanks are dropped, and leading blanks and
    // repeats are kept. An empty list gives an empty string.
    void oneRowPerLineWithoutPaddingOrHeading_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty list leaves the clipboard alone") << QStringList() << QString();
        QTest::newRow("shorter number carries no blanks")
            << QStringList{u"8552880"_s, u"3556505551"_s} << u"8552880\r\n3556505551\r\n"_s;
        QTest::newRow("single result") << QStringList{u"3556505551"_s} << u"3556505551\r\n"_s;
        QTest::newRow("blanks a row ends with go") << QStringList{u"12345  "_s, u" 678"_s} << u"12345\r\n 678\r\n"_s;
        QTest::newRow("repeats kept") << QStringList{u"55555"_s, u"55555"_s} << u"55555\r\n55555\r\n"_s;
    }
    void oneRowPerLineWithoutPaddingOrHeading()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        // The comparison is exact, so a missing final CR LF or a padded row fails it.
        QCOMPARE(clipboardText(rows), expected);
    }
};

QTEST_GUILESS_MAIN(TestClipboardText)
#include "tst_clipboardtext.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "elidedname.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestElidedName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rooms are measured in the font at hand, so the cases hold whatever font the machine has.
    void nameKeepsItsStartAndExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("roomOf"); // the text whose width is the room, plus extra pixels
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("shown"); // "" where only the rule below is checked

        const QString scan = u"Scanned page (image only).pdf"_s;
        QTest::newRow("fits whole") << scan << scan << 0 << scan;
        QTest::newRow("no room: start and extension still") << scan << QString() << 0 << u"Scanned pa….pdf"_s;
        QTest::newRow("room for start and extension only") << scan << u"Scanned pa….pdf"_s << 0 << u"Scanned pa….pdf"_s;
        QTest::newRow("more room: the middle goes") << scan << u"Scanned page (i…pdf"_s << 0 << QString();
        QTest::newRow("a character short of whole") << scan << scan << -1 << QString();
        QTest::newRow("no extension: the start and the end")
            << u"Quarterly report of the branches"_s << u"Quarterly report…"_s << 0 << QString();
        QTest::newRow("a dot-file's dot is no extension")
            << u".config-of-the-branch-office"_s << QString() << 0 << u".config-of…"_s;
        QTest::newRow("a long suffix is no extension")
            << u"report.final-version-for-print"_s << QString() << 0 << u"report.fin…"_s;
        QTest::newRow("a short name stays whole") << u"Scanned pag.pdf"_s << QString() << 0 << u"Scanned pag.pdf"_s;
    }
    void nameKeepsItsStartAndExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, roomOf);
        QFETCH(int, extra);
        QFETCH(QString, shown);
        const QFontMetrics metrics(QGuiApplication::font());
        const int room = roomOf.isEmpty() ? 0 : metrics.horizontalAdvance(roomOf) + extra;
        const QString elided = elidedFileName(name, metrics, room);
        if (!shown.isEmpty())
            QCOMPARE(elided, shown);
        if (elided == name)
            return;
        // Cut in the middle: the first ten characters, then some of the rest, and the extension.
        QVERIFY2(elided.startsWith(name.left(10)), qPrintable(elided));
        QVERIFY2(elided.contains(u'…'), qPrintable(elided));
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0 && name.size() - dot <= 8)
            QVERIFY2(elided.endsWith(name.sliced(dot)), qPrintable(elided));
        // What the room holds beyond that is shown; never more than it holds.
        if (room >= metrics.horizontalAdvance(name.left(10) + u"…"_s + name.sliced(dot > 0 ? dot : name.size())))
            QVERIFY2(metrics.horizontalAdvance(elided) <= room, qPrintable(elided));
    }
};

QTEST_MAIN(TestElidedName)
#include "tst_elidedname.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackbudget.h"

#include <QTest>

class TestUnpackBudget final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void budgetIsTheLessOfAHundredTimesAndOneGibibyte_data()
    {
        QTest::addColumn<quint64>("packedSize");
        QTest::addColumn<quint64>("budget");
        QTest::newRow("small archive: a hundred times") << quint64(1000) << quint64(100000);
        QTest::newRow("at the turn") << quint64((1u << 30) / 100) << quint64((1u << 30) / 100 * 100);
        QTest::newRow("large archive: one gibibyte") << (quint64(64) << 20) << (quint64(1) << 30);
        QTest::newRow("huge archive: one gibibyte, no overflow") << (quint64(1) << 62) << (quint64(1) << 30);
    }

    void budgetIsTheLessOfAHundredTimesAndOneGibibyte()
    {
        QFETCH(quint64, packedSize);
        QFETCH(quint64, budget);
        UnpackBudget unpack(packedSize);
        QCOMPARE(unpack.remaining(), budget);
        QVERIFY(!unpack.take(budget + 1));
        QCOMPARE(unpack.remaining(), budget);
        QVERIFY(unpack.take(budget));
        QCOMPARE(unpack.remaining(), quint64(0));
        QVERIFY(!unpack.take(1));
    }

    void innerArchiveSpendsTheBudgetsAroundIt()
    {
        UnpackBudget outer(1000); // 100000 bytes
        QVERIFY(outer.take(40000));
        UnpackBudget inner(10000, &outer); // a million of its own, but only 60000 left outside
        QCOMPARE(inner.remaining(), quint64(60000));
        QVERIFY(!inner.take(60001));
        QCOMPARE(outer.remaining(), quint64(60000));
        // Both stop; the outer one is the archive that would unpack to too much.
        QVERIFY(inner.exceeded() && outer.exceeded());
        QVERIFY(outer.overdrawn());
        QVERIFY(!inner.overdrawn());
        QVERIFY(inner.take(50000));
        QCOMPARE(outer.remaining(), quint64(10000));
        QCOMPARE(inner.remaining(), quint64(10000));
    }
};

QTEST_GUILESS_MAIN(TestUnpackBudget)
#include "tst_unpackbudget.moc"

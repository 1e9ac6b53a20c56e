// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackbudget.h"

#include <QTest>

class TestUnpackBudget final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a packed size with the budget expected from it: a hundred times the size,
    // kept between 256 MiB and 1 GiB. For example, 3 MiB gives 300 MiB, and 50 MiB gives 5000 MiB,
    // which is capped at 1024 MiB.
    void budgetIsAHundredTimesBetween256MiBAnd1GiB_data()
    {
        constexpr quint64 MiB = quint64(1) << 20;
        QTest::addColumn<quint64>("packedSize");
        QTest::addColumn<quint64>("budget");
        QTest::newRow("small archive: 256 MiB") << quint64(1000) << 256 * MiB;
        QTest::newRow("a hundred times just above 256 MiB") << 3 * MiB << 300 * MiB;
        // (1 << 30) / 100 is 10737418, and a hundred times that is 1073741800, just under 1 GiB.
        // So the hundredfold value is kept as it is.
        QTest::newRow("at the turn") << quint64((1u << 30) / 100) << quint64((1u << 30) / 100 * 100);
        QTest::newRow("large archive: one gibibyte") << 50 * MiB << 1024 * MiB;
        // 2^62 times a hundred does not fit in 64 bits, yet the expected budget is still the 1 GiB
        // cap.
        QTest::newRow("huge archive: one gibibyte, no overflow") << (quint64(1) << 62) << (quint64(1) << 30);
    }

    // A take larger than what remains fails and leaves the budget untouched. A take of exactly
    // what remains succeeds and brings it to zero, after which even one byte is refused.
    void budgetIsAHundredTimesBetween256MiBAnd1GiB()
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
        constexpr quint64 MiB = quint64(1) << 20;
        UnpackBudget outer(3 * MiB); // 300 MiB
        QVERIFY(outer.take(200 * MiB));
        // An inner budget gets its own 256 MiB, but remaining reports the smaller of its own and
        // the outer one's, so here it reports 100 MiB.
        UnpackBudget inner(1000, &outer); // 256 MiB of its own, but only 100 MiB left outside
        QCOMPARE(inner.remaining(), 100 * MiB);
        // The refused take draws nothing from either budget, as the next check on outer confirms.
        QVERIFY(!inner.take(100 * MiB + 1));
        QCOMPARE(outer.remaining(), 100 * MiB);
        // Both stop; the outer one is the archive that would unpack to too much, and its limit is the one named.
        QVERIFY(inner.exceeded() && outer.exceeded());
        // overdrawn tells which budget was actually short, and refusingLimit gives that budget's
        // full limit of 300 MiB rather than the inner 256 MiB.
        QVERIFY(outer.overdrawn());
        QVERIFY(!inner.overdrawn());
        QCOMPARE(inner.refusingLimit(), 300 * MiB);
        // A later take that fits still succeeds after the refusal: 90 MiB is drawn from both
        // budgets, leaving 10 MiB visible in each.
        QVERIFY(inner.take(90 * MiB));
        QCOMPARE(outer.remaining(), 10 * MiB);
        QCOMPARE(inner.remaining(), 10 * MiB);
    }
};

QTEST_GUILESS_MAIN(TestUnpackBudget)
#include "tst_unpackbudget.moc"

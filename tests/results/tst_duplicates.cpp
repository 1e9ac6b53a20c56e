// SPDX-License-Identifier: GPL-3.0-or-later
#include "duplicates.h"
#include "resultsmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The rows the command line's filter lets through, one by one.
QStringList passedBy(DuplicateFilter& filter, const QStringList& rows)
{
    // Rows go through isNew one at a time, and the filter keeps what it has seen between calls. A
    // second call with the same filter therefore treats rows from earlier calls as already seen.
    QStringList passed;
    for (const QString& row : rows) {
        if (filter.isNew(row))
            passed.append(row);
    }
    return passed;
}

// The rows the window keeps when it removes repeats.
QStringList keptByMerging(const QStringList& rows)
{
    // Rows built from bare texts carry no sources. withRepeatsMerged returns a new list, and
    // numbers() gives only the kept texts in their order.
    ResultRows list;
    list.appendTexts(rows);
    return list.withRepeatsMerged().numbers();
}

} // namespace

class TestDuplicates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The window and the command line leave repeats out alike.
    void repeatsAreLeftOutKeepingTheFirstOfEach_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        // Both paths must agree on every row. Comparison is on the exact text, so a leading 1 or
        // 0, a change of letter case or a trailing blank makes a different number, and the first
        // occurrence fixes each survivor's place.
        QTest::newRow("empty") << QStringList() << QStringList();
        QTest::newRow("single row") << QStringList{u"8552880"_s} << QStringList{u"8552880"_s};
        QTest::newRow("two numbers repeated")
            << QStringList{u"3556505551"_s, u"8552880"_s, u"3556505551"_s, u"8552880"_s, u"8552880"_s}
            << QStringList{u"3556505551"_s, u"8552880"_s};
        QTest::newRow("three equal rows")
            << QStringList{u"5551234"_s, u"5551234"_s, u"5551234"_s} << QStringList{u"5551234"_s};
        QTest::newRow("leading one is another number")
            << QStringList{u"8552880"_s, u"18552880"_s, u"8552880"_s} << QStringList{u"8552880"_s, u"18552880"_s};
        QTest::newRow("leading zero is another number")
            << QStringList{u"08552880"_s, u"8552880"_s} << QStringList{u"08552880"_s, u"8552880"_s};
        QTest::newRow("case and blanks count")
            << QStringList{u"a1"_s, u"A1"_s, u"a1 "_s, u"a1"_s} << QStringList{u"a1"_s, u"A1"_s, u"a1 "_s};
        QTest::newRow("order of survivors kept") << QStringList{u"3"_s, u"1"_s, u"2"_s, u"1"_s, u"3"_s, u"4"_s}
                                                 << QStringList{u"3"_s, u"1"_s, u"2"_s, u"4"_s};
    }
    void repeatsAreLeftOutKeepingTheFirstOfEach()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        // A fresh filter is needed for each data row, since a filter carries what it has seen into
        // later calls.
        DuplicateFilter filter;
        QCOMPARE(passedBy(filter, rows), expected);
        QCOMPARE(keptByMerging(rows), expected);
    }

    // The survivors must be those of comparing every row with every earlier one, also on a large list.
    void manyRowsGiveTheSameSurvivorsAsAPairwisePass()
    {
        QStringList rows;
        // i * 7919 mod 1009 takes values from 0 to 1008. The check below confirms that all 1009 of
        // them appear within the 3000 rows, so most rows are repeats lying far from their first
        // occurrence.
        for (int i = 0; i < 3000; ++i)
            rows.append(QString::number((i * 7919) % 1009));
        // This pass calls contains for every row, and it is the reference that both filters must
        // match in content and in order.
        QStringList pairwise;
        for (const QString& row : std::as_const(rows)) {
            if (!pairwise.contains(row))
                pairwise.append(row);
        }
        QCOMPARE(pairwise.size(), 1009);
        DuplicateFilter filter;
        QCOMPARE(passedBy(filter, rows), pairwise);
        QCOMPARE(keptByMerging(rows), pairwise);
    }

    // A number seen in an earlier batch stays out of every later one; nothing repeated inside a batch gets through.
    void filterLetsEachRowThroughOnceAcrossBatches()
    {
        // One filter serves three batches. The empty batch passes nothing and changes nothing, and
        // in the third batch only 4155550132 is new, so it passes once although it occurs twice.
        DuplicateFilter filter;
        QCOMPARE(passedBy(filter, {u"8552880"_s, u"3556505551"_s, u"8552880"_s}),
                 (QStringList{u"8552880"_s, u"3556505551"_s}));
        QCOMPARE(passedBy(filter, {}), QStringList());
        QCOMPARE(passedBy(filter, {u"3556505551"_s, u"4155550132"_s, u"8552880"_s, u"4155550132"_s}),
                 QStringList{u"4155550132"_s});
        QCOMPARE(passedBy(filter, {u"8552880"_s, u"4155550132"_s}), QStringList());
    }

    void removeDuplicateItemsResetsTheModelOnce()
    {
        ResultsModel list(u"Results"_s);
        // The tester checks every change the model signals against the item model rules and fails
        // the test on a breach.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.appendRows({u"3556505551"_s, u"8552880"_s, u"3556505551"_s, u"8552880"_s, u"8552880"_s});
        // The spies are made after the rows go in, so they count only signals from the removal.
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);

        // The removal must arrive as a single model reset, never as row-by-row removals.
        RemoveDuplicateItems(list);

        QCOMPARE(list.numbers(), (QStringList{u"3556505551"_s, u"8552880"_s}));
        QCOMPARE(reset.size(), 1);
        QCOMPARE(removed.size(), 0);
    }

    // The kept row keeps where the number was first found and learns how often and in how many files it occurred.
    void removeDuplicateItemsCountsWhatItRemoves()
    {
        const auto at = [](const char* file, int page) {
            return NumberSource{QString::fromUtf8(file), page, {}, 2, u"line"_s};
        };
        ResultsModel list(u"Results"_s);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.appendFound({{u"3556505551"_s, at("/a.pdf", 1)},
                          {u"8552880"_s, at("/a.pdf", 2)},
                          {u"3556505551"_s, at("/a.pdf", 5)},
                          {u"3556505551"_s, at("/b.pdf", 1)},
                          {u"8552880"_s, at("/a.pdf", 7)}});

        RemoveDuplicateItems(list);

        QCOMPARE(list.numbers(), (QStringList{u"3556505551"_s, u"8552880"_s}));
        // 3556505551 occurs at a.pdf page 1, a.pdf page 5 and b.pdf page 1, giving 3 occurrences
        // in 2 files, and the first source is kept. 8552880 occurs twice, both times in a.pdf.
        QCOMPARE(list.rowSource(0), (RowSource{at("/a.pdf", 1), 3, 2}));
        QCOMPARE(list.rowSource(1), (RowSource{at("/a.pdf", 2), 2, 1}));

        // A later run's repeats add to the counts already made, files counted once.
        list.appendFound({{u"8552880"_s, at("/c.pdf", 1)}, {u"3556505551"_s, at("/b.pdf", 9)}});
        // A second append before merging, so repeats gathered from more than one call merge
        // together.
        list.appendFound({{u"8552880"_s, at("/c.pdf", 4)}});
        RemoveDuplicateItems(list);
        // 3556505551 gains b.pdf page 9 and reaches 4 occurrences; b.pdf was already counted, so
        // its files stay at 2. 8552880 gains c.pdf twice and reaches 4 occurrences, and c.pdf adds
        // one file, giving 2.
        QCOMPARE(list.rowSource(0), (RowSource{at("/a.pdf", 1), 4, 2}));
        QCOMPARE(list.rowSource(1), (RowSource{at("/a.pdf", 2), 4, 2}));
    }

    void mergingKeepsTheSurvivorsOfWithoutDuplicates()
    {
        QStringList rows;
        // i * 7919 mod 101 over 500 rows gives each value many times.
        for (int i = 0; i < 500; ++i)
            rows.append(QString::number((i * 7919) % 101));
        ResultRows list;
        list.appendTexts(rows);
        const ResultRows merged = list.withRepeatsMerged();
        DuplicateFilter filter;
        QCOMPARE(merged.numbers(), passedBy(filter, rows));
        qsizetype occurrences = 0;
        // The survivors' occurrence counts must add back up to the 500 input rows, so no repeat is
        // lost or counted twice. Rows made from bare texts have no file, hence a fileCount of 0.
        for (qsizetype i = 0; i < merged.size(); ++i) {
            occurrences += merged.source(i).occurrences;
            QCOMPARE(merged.source(i).fileCount, 0);
        }
        QCOMPARE(occurrences, rows.size());
    }

    void removeDuplicateItemsLeavesAListWithoutRepeatsAlone()
    {
        ResultsModel list(u"Results"_s);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // It is called once on an empty model, which must pass the tester's checks.
        RemoveDuplicateItems(list);
        list.appendRows({u"1"_s, u"2"_s});
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

        // With no repeats there is nothing to merge, and the spy confirms that no reset is sent.
        RemoveDuplicateItems(list);

        QCOMPARE(list.numbers(), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(reset.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_duplicates.moc"

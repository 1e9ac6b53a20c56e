// SPDX-License-Identifier: GPL-3.0-or-later
#include "duplicates.h"
#include "resultsmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestResultsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The source rides along with its row through every change, and what the row shows stays the number alone.
    void foundRowsCarryTheirSources()
    {
        ResultsModel model(u"Results"_s);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const NumberSource a{u"/docs/a.pdf"_s, 3, {}, 12, u"Call (212) 555-0147 today"_s};
        const NumberSource b{u"/docs/b.txt"_s, 1, {}, 1, u"8552880"_s};
        model.appendRows({u"12345"_s});
        model.appendFound({{u"2125550147"_s, a}, {u"8552880"_s, b}});

        QCOMPARE(model.numbers(), (QStringList{u"12345"_s, u"2125550147"_s, u"8552880"_s}));
        QCOMPARE(model.data(model.index(1)).toString(), u"2125550147"_s);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Results"_s);
        QVERIFY(!model.data(model.index(0), ResultsModel::SourceRole).isValid());
        QCOMPARE(model.data(model.index(1), ResultsModel::SourceRole).value<RowSource>(), (RowSource{a, 1, 1}));
        QCOMPARE(model.rowSource(2).first, b);

        model.removeRowAt(1);
        QCOMPARE(model.rowSource(0), RowSource{});
        QCOMPARE(model.rowSource(1), (RowSource{b, 1, 1}));
        model.removeRowAt(-1);
        model.removeRowAt(2);
        QCOMPARE(model.count(), 2);
        model.clear();
        QCOMPARE(model.count(), 0);
    }

    // Numbers of one line share it, and every number keeps its own line, page, part and file, also where texts are
    // long, not ASCII, or fill more than one block of the store.
    void everyRowKeepsItsOwnSourceAcrossManyRows()
    {
        ResultsModel model(u"Results"_s);
        QList<FoundNumber> expected;
        for (int file = 0; file < 3; ++file) {
            QList<FoundNumber> found;
            for (int line = 1; line <= 4000; ++line) {
                // Some lines stand in named parts, a few names again and again.
                const QString part = line % 7 == 0 ? u"sheet %1"_s.arg(line % 5) : QString();
                const NumberSource source{u"/docs/Müller %1.pdf"_s.arg(file), 1 + line / 100, part, line,
                                          QString(line % 180 + 1, QChar(u'a' + line % 26)) + u" € 555-%1"_s.arg(line)};
                found.append({QString::number(5550000 + line), source});
                if (line % 3 == 0)
                    found.append({QString::number(8880000 + line), source});
            }
            model.appendFound(found);
            expected += found;
        }
        QCOMPARE(model.count(), expected.size());
        for (int row = 0; row < model.count(); ++row) {
            QCOMPARE(model.rows().number(row), expected.at(row).number);
            QCOMPARE(model.rowSource(row), (RowSource{expected.at(row).source, 1, 1}));
        }
    }

    // A copy taken for work elsewhere still reads what it copied while the list goes on growing or is cleared.
    void aCopyIsUntouchedByLaterChanges()
    {
        ResultsModel model(u"Results"_s);
        const NumberSource a{u"/a.pdf"_s, 1, {}, 1, u"first line"_s};
        model.appendFound({{u"2125550147"_s, a}});
        const ResultRows copy = model.rows();
        for (int i = 0; i < 50000; ++i)
            model.appendFound({{QString::number(3120000000LL + i), a}});
        QCOMPARE(copy.size(), 1);
        QCOMPARE(copy.number(0), u"2125550147"_s);
        QCOMPARE(copy.source(0).first, a);
        model.clear();
        QCOMPARE(copy.numbers(), QStringList{u"2125550147"_s});
    }

    // Rows made elsewhere join with their sources, their files told apart by name and their repeat counts kept; the
    // rows they came from still read what they held while the list goes on.
    void rowsMadeElsewhereJoinAsTheyWere()
    {
        const NumberSource a{u"/a.pdf"_s, 1, {}, 1, u"first"_s};
        const NumberSource b{u"/b.xlsx"_s, 2, u"Sheet2"_s, 5, u"second"_s};
        const NumberSource c{u"/c.xlsx"_s, 3, u"Totals"_s, 7, u"third"_s};
        ResultsModel model(u"Results"_s);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.appendFound({{u"1"_s, a}});
        ResultRows plain;
        plain.append(QList<FoundNumber>{{u"2"_s, b}, {u"1"_s, c}});
        plain.squeeze();
        ResultRows repeats;
        repeats.append(QList<FoundNumber>{{u"3"_s, c}, {u"3"_s, a}, {u"3"_s, c}});
        repeats = repeats.withRepeatsMerged();

        model.appendRows(plain);
        model.appendRows(repeats);
        model.appendFound({{u"4"_s, b}});

        QCOMPARE(model.numbers(), (QStringList{u"1"_s, u"2"_s, u"1"_s, u"3"_s, u"4"_s}));
        QCOMPARE(model.rowSource(1), (RowSource{b, 1, 1}));
        QCOMPARE(model.rowSource(2), (RowSource{c, 1, 1}));
        QCOMPARE(model.rowSource(3), (RowSource{c, 3, 2}));
        QCOMPARE(model.rowSource(4), (RowSource{b, 1, 1}));
        QCOMPARE(plain.numbers(), (QStringList{u"2"_s, u"1"_s}));
        QCOMPARE(plain.source(1).first, c);

        const ResultRows merged = model.rows().withRepeatsMerged();
        QCOMPARE(merged.numbers(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(merged.source(0), (RowSource{a, 2, 2}));
        QCOMPARE(merged.source(2), (RowSource{c, 3, 2}));
    }

    // Repeats removed on a copy come back after the rows appended meanwhile, which stay as they are; after any other
    // change the merged rows are refused, as the list they came from is gone.
    void mergedRowsComeBackOnlyToTheListTheyCameFrom()
    {
        const NumberSource a{u"/a.pdf"_s, 1, {}, 1, u"line"_s};
        const NumberSource b{u"/b.pdf"_s, 2, {}, 5, u"line"_s};
        ResultsModel model(u"Results"_s);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.appendFound({{u"1"_s, a}, {u"2"_s, a}, {u"1"_s, b}});
        ResultRows merged = model.rows().withRepeatsMerged();
        model.appendFound({{u"1"_s, b}});
        QVERIFY(model.adoptMerged(merged, 3, 0));
        QCOMPARE(model.numbers(), (QStringList{u"1"_s, u"2"_s, u"1"_s}));
        QCOMPARE(model.rowSource(0), (RowSource{a, 2, 2}));
        QCOMPARE(model.rowSource(2), (RowSource{b, 1, 1}));

        merged = model.rows().withRepeatsMerged();
        const quint64 edits = model.edits();
        model.removeRowAt(1);
        QVERIFY(!model.adoptMerged(merged, 3, edits));
        QCOMPARE(model.numbers(), (QStringList{u"1"_s, u"1"_s}));
    }
};

QTEST_GUILESS_MAIN(TestResultsModel)
#include "tst_resultsmodel.moc"

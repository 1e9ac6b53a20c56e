// SPDX-License-Identifier: GPL-3.0-or-later
#include "textlistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTextListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsKeepInsertionOrderAndDuplicates()
    {
        TextListModel model(u"File(s)"_s);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.appendRow(u"/a.pdf"_s);
        model.appendRows({u"/b.pdf"_s, u"/a.pdf"_s});
        model.appendRows({});

        QCOMPARE(model.rows(), (QStringList{u"/a.pdf"_s, u"/b.pdf"_s, u"/a.pdf"_s}));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"File(s)"_s);
        QCOMPARE(model.data(model.index(1)).toString(), u"/b.pdf"_s);
    }

    void removingARowMovesTheLaterOnesUp()
    {
        TextListModel model(u"Results"_s);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.appendRows({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s});
        model.removeRowAt(2);
        QCOMPARE(model.rows(), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s}));
        model.removeRowAt(-1);
        model.removeRowAt(4);
        QCOMPARE(model.count(), 4);
        model.clear();
        QCOMPARE(model.count(), 0);
        model.clear();
    }

    void settingARowTextSignalsOnlyARealChange()
    {
        TextListModel model(u"File(s)"_s);
        model.appendRows({u"A"_s, u"B"_s});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setRowText(0, u"B"_s);
        model.setRowText(1, u"B"_s);
        model.setRowText(7, u"C"_s);
        QCOMPARE(model.rows(), (QStringList{u"B"_s, u"B"_s}));
        QCOMPARE(changed.size(), 1);
    }

    // The source rides along with its row through every change, and what the row shows stays the number alone.
    void foundRowsCarryTheirSources()
    {
        TextListModel model(u"Results"_s);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const NumberSource a{u"/docs/a.pdf"_s, 3, 12, u"Call (212) 555-0147 today"_s};
        const NumberSource b{u"/docs/b.txt"_s, 1, 1, u"8552880"_s};
        model.appendRow(u"12345"_s);
        model.appendFound({{u"2125550147"_s, a}, {u"8552880"_s, b}});

        QCOMPARE(model.rows(), (QStringList{u"12345"_s, u"2125550147"_s, u"8552880"_s}));
        QCOMPARE(model.data(model.index(1)).toString(), u"2125550147"_s);
        QVERIFY(!model.data(model.index(0), TextListModel::SourceRole).isValid());
        QCOMPARE(model.data(model.index(1), TextListModel::SourceRole).value<RowSource>(), (RowSource{a, 1, {}}));
        QCOMPARE(model.rowSource(2).first, b);

        model.setRowText(2, u"8552881"_s);
        QCOMPARE(model.rowSource(2).first, b);
        model.removeRowAt(1);
        QCOMPARE(model.sources(), (QList<RowSource>{RowSource{}, RowSource{b, 1, {}}}));
        model.setRows({u"1"_s, u"2"_s});
        QCOMPARE(model.sources(), (QList<RowSource>{RowSource{}, RowSource{}}));
        model.clear();
        QVERIFY(model.sources().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTextListModel)
#include "tst_textlistmodel.moc"

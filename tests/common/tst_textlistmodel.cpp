// SPDX-License-Identifier: GPL-3.0-or-later
#include "textlistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// QAbstractItemModelTester watches each model change and fails the test through QtTest when the
// model breaks the item model rules.
class TestTextListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows keep their order and duplicates, and appending an empty list changes nothing. The
    // header text is the one given to the constructor.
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

    // Removing row 2 of five moves "4" and "5" up. Indexes outside 0..count−1, here −1 and 4 when
    // four rows remain, are ignored. clear() on an empty model does nothing.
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

    // Only the edit of row 0 from "A" to "B" changes text, so dataChanged fires once. Setting row
    // 1 to its current text and setting row 7, which does not exist, both emit nothing.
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
};

QTEST_GUILESS_MAIN(TestTextListModel)
#include "tst_textlistmodel.moc"

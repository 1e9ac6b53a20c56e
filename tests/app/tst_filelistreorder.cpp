// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "testfiles.h"
#include "textlistmodel.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <optional>

using namespace Qt::StringLiterals;

class TestFileListReorder : public QObject
{
    Q_OBJECT

private:
    // Reaches the window's file list model, so it is only valid between init(), which emplaces
    // m_window, and cleanup(), which resets it.
    TextListModel& files() { return m_window->fileList(); }
    QTreeView* list() { return m_window->control<QTreeView>(u"ListView1"_s); }
    QWidget* viewport() { return list()->viewport(); }
    // Gives the centre of the row's rectangle in viewport coordinates, since all the mouse helpers
    // below send their events to the viewport rather than to the tree view.
    QPoint rowCentre(int row) { return list()->visualRect(files().index(row)).center(); }
    // Returns -1 when no row or several rows are selected, so a comparison with a row number fails
    // in either case instead of picking one of them.
    int selectedRow()
    {
        const QModelIndexList selected = list()->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.first().row() : -1;
    }

    // Item views take their mouse input on the viewport, so the press goes there at the centre of
    // the given row with no modifiers.
    void press(int row) { QTest::mousePress(viewport(), Qt::LeftButton, {}, rowCentre(row)); }
    // Moves with the button held, as testlib remembers it from the last press.
    void dragTo(QPoint at) { QTest::mouseMove(viewport(), at); }
    void release(QPoint at) { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at); }
    // Plain movement over the list, no button held.
    void hover(QPoint at)
    {
        // The event is built by hand with Qt::NoButton for both button arguments, because
        // QTest::mouseMove would report the button still held from the last press.
        QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers the move at once, so the row order can be checked on the next line
        // without processing the event loop.
        QApplication::sendEvent(viewport(), &move);
    }

    // The window takes its drag pointer from drag.ico in its data folder at start, so the shipped
    // file must be copied in before start() for the pointer to exist; with shipped false the
    // folder keeps whatever the test put there.
    void startWithDragImage(bool shipped)
    {
        if (shipped)
            QVERIFY(
                QFile::copy(QStringLiteral(DIALGLEANER_SHARE_DIR) + u"/drag.ico"_s, m_window->dataFile(u"drag.ico"_s)));
        m_window->start();
    }

    // Emplaced fresh in init() and reset in cleanup(), so each test function, and each data row,
    // starts with a new window.
    std::optional<WindowFixture> m_window;

private Q_SLOTS:
    void initTestCase() { WindowFixture::prepareApplication(); }

    void init() { m_window.emplace(); }

    void cleanup() { m_window.reset(); }

    // Each move onto the next row exchanges the held row with it straight away, and the selection
    // follows the held row; the release then changes nothing more.
    void draggingTheFirstRowDownOneRowAtATime()
    {
        startWithDragImage(true);
        files().setRows({u"A"_s, u"B"_s, u"C"_s});
        // Reordering comes from the list's own press and move handling, not from Qt drag and drop,
        // which stays off.
        QVERIFY(!list()->dragEnabled());

        press(0);
        dragTo(rowCentre(1));
        QCOMPARE(files().rows(), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
        QCOMPARE(selectedRow(), 1);
        dragTo(rowCentre(2));
        QCOMPARE(files().rows(), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
        QCOMPARE(selectedRow(), 2);
        release(rowCentre(2));
        QCOMPARE(files().rows(), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
    }

    // Moving straight from row 0 onto row 2 exchanges A and C only, so B keeps its place: the
    // result is C B A, not the rotation B C A.
    void jumpExchangesWithTheRowReachedOnly()
    {
        startWithDragImage(true);
        files().setRows({u"A"_s, u"B"_s, u"C"_s});

        press(0);
        dragTo(rowCentre(2));
        release(rowCentre(2));

        QCOMPARE(files().rows(), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
        QCOMPARE(selectedRow(), 2);
    }

    // With two rows both reading "A", moving onto row 1 leaves the rows and the selection as they
    // were; the next move onto row 2 then exchanges row 0's A with B, giving B A A.
    void rowsOfEqualTextAreNeverExchanged()
    {
        startWithDragImage(true);
        files().setRows({u"A"_s, u"A"_s, u"B"_s});

        press(0);
        dragTo(rowCentre(1));
        QCOMPARE(files().rows(), (QStringList{u"A"_s, u"A"_s, u"B"_s}));
        QCOMPARE(selectedRow(), 0);
        dragTo(rowCentre(2));
        QCOMPARE(files().rows(), (QStringList{u"B"_s, u"A"_s, u"A"_s}));
        release(rowCentre(2));
    }

    void movingBelowTheLastRowChangesNothing()
    {
        startWithDragImage(true);
        files().setRows({u"A"_s, u"B"_s});
        const QPoint below(rowCentre(1).x(), viewport()->height() - 2);
        // Makes sure the point lies in empty space under the last row, so the case really covers a
        // move onto no row.
        QVERIFY(!list()->indexAt(below).isValid());

        press(1);
        dragTo(below);
        release(below);

        QCOMPARE(files().rows(), (QStringList{u"A"_s, u"B"_s}));
    }

    // A release that lands on another widget never reaches the list, so a plain hover still moves
    // the held row; only a release on the list ends the hold, after which hovering over row 2
    // changes nothing.
    void pressedFlagLastsUntilAReleaseOnTheList()
    {
        startWithDragImage(true);
        files().setRows({u"A"_s, u"B"_s, u"C"_s});

        press(0);
        // The release lands elsewhere and never reaches the list: movement alone keeps moving the row.
        QTest::mouseRelease(m_window->control<QPushButton>(u"PushButton1"_s), Qt::LeftButton);
        hover(rowCentre(1));
        QCOMPARE(files().rows(), (QStringList{u"B"_s, u"A"_s, u"C"_s}));

        release(rowCentre(1));
        hover(rowCentre(2));
        QCOMPARE(files().rows(), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    }

    void listScrollsOneRowNearItsEdges()
    {
        startWithDragImage(true);
        QStringList rows;
        // Forty rows are more than the list shows, so it has room to scroll both ways.
        for (int i = 0; i < 40; ++i)
            rows.append(u"row %1"_s.arg(i, 2, 10, QChar(u'0')));
        files().setRows(rows);
        QScrollBar* bar = list()->verticalScrollBar();
        const int rowHeight = list()->visualRect(files().index(0)).height();
        const auto visible = [&](int row) {
            return viewport()->rect().contains(list()->visualRect(files().index(row)));
        };

        // The row that sits against the bottom edge, moved onto from the row above it.
        const QPoint nearBottom(5, viewport()->height() - rowHeight / 4);
        // A point a quarter of a row height above the bottom edge falls in the last row shown,
        // which may be only partly visible.
        const int bottom = list()->indexAt(nearBottom).row();
        // The row below it must be hidden at first, or the later check that it became visible
        // would prove nothing.
        QVERIFY(bottom > 1 && !visible(bottom + 1));
        press(bottom - 1);
        dragTo(nearBottom);
        release(nearBottom);
        // The held row from just above took the bottom row's place, and the list scrolled by one
        // row, bringing bottom + 1 into view.
        QCOMPARE(files().rowText(bottom), rows[bottom - 1]);
        QVERIFY(visible(bottom + 1));

        // Between the edges nothing scrolls.
        const int scrolled = bar->value();
        // A row halfway down is away from both edges, so exchanging it with the row below must
        // leave the scroll bar where it was.
        const int middle = list()->indexAt(QPoint(5, viewport()->height() / 2)).row();
        const QString moved = files().rowText(middle);
        press(middle);
        dragTo(rowCentre(middle + 1));
        release(rowCentre(middle + 1));
        QCOMPARE(files().rowText(middle + 1), moved);
        QCOMPARE(bar->value(), scrolled);

        // Against the top edge the row above comes into view.
        const QPoint nearTop(5, rowHeight / 4);
        // The top row shown must have a hidden row above it, which moving onto the top edge then
        // brings into view.
        const int top = list()->indexAt(nearTop).row();
        QVERIFY(top > 0 && !visible(top - 1));
        press(top + 1);
        dragTo(nearTop);
        release(nearTop);
        QVERIFY(visible(top - 1));
    }

    void listShowsTheDragPointerWhileARowIsHeld_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("dragPointer");

        // The drag pointer shows only when the shipped image is in place and the window is not
        // busy.
        QTest::newRow("shipped drag.ico") << u"shipped"_s << false << true;
        QTest::newRow("shipped drag.ico, window busy") << u"shipped"_s << true << false;
        QTest::newRow("drag.ico missing") << u"missing"_s << false << false;
        QTest::newRow("drag.ico damaged") << u"damaged"_s << false << false;
    }

    void listShowsTheDragPointerWhileARowIsHeld()
    {
        QFETCH(QString, image);
        QFETCH(bool, busy);
        QFETCH(bool, dragPointer);
        // Invalid bytes are written to drag.ico before start, and startWithDragImage(false) then
        // leaves them in place.
        if (image == u"damaged"_s)
            QVERIFY(writeFile(m_window->dataFile(u"drag.ico"_s), "not an icon"));
        startWithDragImage(image == u"shipped"_s);
        files().setRows({u"A"_s, u"B"_s});
        // The busy state begins before the press, so the press finds the window busy and sets no
        // drag pointer.
        if (busy)
            m_window->busy().begin();

        press(0);
        // WA_SetCursor tells whether a cursor was set on the viewport itself, not one inherited
        // from a parent.
        QCOMPARE(viewport()->testAttribute(Qt::WA_SetCursor), dragPointer);
        if (dragPointer) {
            // The shipped image becomes a 32 by 32 bitmap cursor rather than one of Qt's standard
            // shapes.
            QCOMPARE(viewport()->cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(viewport()->cursor().pixmap().size(), QSize(32, 32));
        }
        dragTo(rowCentre(1));
        release(rowCentre(1));
        QCOMPARE(files().rows(), (QStringList{u"B"_s, u"A"_s}));
        // After the release the viewport's own cursor is unset again, so it shows what its parents
        // show: the wait cursor while busy, otherwise the arrow.
        QVERIFY(!viewport()->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(viewport()->cursor().shape(), busy ? Qt::WaitCursor : Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestFileListReorder)
#include "tst_filelistreorder.moc"

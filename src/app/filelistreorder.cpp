// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelistreorder.h"

#include "textlistmodel.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QTreeView>

FileListReorder::FileListReorder(QTreeView* list, TextListModel* rows, QString dragPointerFile,
                                 std::function<bool()> isBusy)
    : QObject(list)
    , m_list(list)
    , m_rows(rows)
    , m_dragPointerFile(std::move(dragPointerFile))
    , m_isBusy(std::move(isBusy))
{
    // Pressing and moving moves texts here; it must never start a drag of rows out of the list.
    m_list->setDragEnabled(false);
    // After a release that never reached the list the pressed flag stays, and plain movement goes on moving rows.
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (index.model() == m_rows)
            ListView1_ItemClick(index.row());
    });
}

void FileListReorder::ListView1_MouseDown()
{
    m_pressed = true;
}

void FileListReorder::ListView1_ItemClick(int row)
{
    if (!m_isBusy()) {
        if (const std::optional<QCursor>& pointer = dragPointer())
            m_list->viewport()->setCursor(*pointer);
    }
    m_dragged = QPersistentModelIndex(m_rows->index(row));
}

void FileListReorder::ListView1_MouseMove(QPoint position)
{
    if (!m_pressed)
        return;
    const QModelIndex hit = m_list->indexAt(position);
    if (!hit.isValid() || hit.model() != m_rows || !m_dragged.isValid())
        return;
    const int from = m_dragged.row();
    const int to = hit.row();
    const QString keep = m_rows->rowText(from);
    if (keep == m_rows->rowText(to))
        return;
    m_rows->setRowText(from, m_rows->rowText(to));
    m_rows->setRowText(to, keep);
    m_list->setCurrentIndex(m_rows->index(to));
    m_dragged = QPersistentModelIndex(m_rows->index(to));
    scrollNear(to, position.y());
}

void FileListReorder::ListView1_MouseUp()
{
    m_pressed = false;
    // The list's arrow is the window's pointer, which may be the wait pointer by now.
    m_list->viewport()->unsetCursor();
}

// Near the top edge the row above comes into view, near the bottom edge the row below; the band between scrolls
// nothing. The band is one row high at each edge, whatever the window's place on the screen.
void FileListReorder::scrollNear(int row, int y)
{
    const int edge = m_list->visualRect(m_rows->index(row)).height();
    if (y < edge) {
        if (row - 1 >= 0)
            m_list->scrollTo(m_rows->index(row - 1));
    } else if (y > m_list->viewport()->height() - edge) {
        if (row + 1 < m_rows->count())
            m_list->scrollTo(m_rows->index(row + 1));
    }
}

const std::optional<QCursor>& FileListReorder::dragPointer()
{
    if (!m_dragPointer) {
        QPixmap image;
        if (!m_dragPointerFile.isEmpty() && image.load(m_dragPointerFile, "ICO"))
            m_dragPointer.emplace(QCursor(image));
        else
            m_dragPointer.emplace(std::nullopt);
    }
    return *m_dragPointer;
}

bool FileListReorder::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            ListView1_MouseDown();
            return false;
        case QEvent::MouseMove:
            ListView1_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            // While a row is held the view must not move its selection or scroll on its own.
            return m_pressed;
        case QEvent::MouseButtonRelease:
            ListView1_MouseUp();
            return false;
        default:
            return false;
    }
}

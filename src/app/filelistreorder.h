// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QObject>
#include <QPersistentModelIndex>

#include <functional>
#include <optional>

class QTreeView;
class TextListModel;

// Moves a file-list row by pressing on it and moving the pointer over the others: the row's text changes places with
// the text of each row the pointer reaches (a swap, not an insertion), and the list scrolls a row at a time near its
// top and bottom edges. The list shows the drag pointer from its own image file while a row is held.
class FileListReorder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListReorder)

public:
    // dragPointerFile may be "" or unreadable: the list then keeps its ordinary pointer. While isBusy answers true
    // the list never shows the drag pointer, so the wait pointer stays in sight.
    FileListReorder(QTreeView* list, TextListModel* rows, QString dragPointerFile, std::function<bool()> isBusy);

    void ListView1_MouseDown();
    void ListView1_ItemClick(int row);
    void ListView1_MouseMove(QPoint position);
    void ListView1_MouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const std::optional<QCursor>& dragPointer();
    void scrollNear(int row, int y);

    QTreeView* m_list;
    TextListModel* m_rows;
    QString m_dragPointerFile;
    std::function<bool()> m_isBusy;
    std::optional<std::optional<QCursor>> m_dragPointer;
    bool m_pressed = false;
    QPersistentModelIndex m_dragged;
};

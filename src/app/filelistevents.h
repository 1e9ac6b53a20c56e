// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QAbstractItemView;
class QMimeData;

// Turns the key presses and file drops that reach the file list into signals for the window's handlers. Only a drag
// of local files and folders is accepted, and only as a copy; anything else shows the no-drop pointer and adds
// nothing.
class FileListEvents final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListEvents)

public:
    explicit FileListEvents(QAbstractItemView* list);

    // Returns the local paths of a drag in its order, or nullopt unless it holds local files and folders only.
    static std::optional<QStringList> droppedPaths(const QMimeData* data);

Q_SIGNALS:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void filesDropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_list;
};

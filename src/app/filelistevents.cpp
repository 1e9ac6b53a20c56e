// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelistevents.h"

#include "filenames.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The list only reads the dropped paths. Answering "move" would let a file manager delete the user's files after
// the drop, whatever the user held down, so a drop is always taken as a copy (or a link), never as a move.
bool acceptAsCopy(QDropEvent* event)
{
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions().testFlag(action)) {
            event->setDropAction(action);
            return true;
        }
    }
    return false;
}

// A file manager percent-encodes the bytes of a name; decoding them as UTF-8, as QUrl::toLocalFile() does, would
// lose every byte that is not valid UTF-8, so they are taken as bytes.
QString localPath(const QUrl& url)
{
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

FileListEvents::FileListEvents(QAbstractItemView* list)
    : QObject(list)
    , m_list(list)
{
    // The view's own drop handling would hand the data to the model; the drop is ours alone.
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

std::optional<QStringList> FileListEvents::droppedPaths(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            return std::nullopt;
        paths.append(localPath(url));
    }
    if (paths.isEmpty())
        return std::nullopt;
    return paths;
}

bool FileListEvents::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::KeyPress:
            if (watched == m_list) {
                const auto* key = static_cast<QKeyEvent*>(event);
                Q_EMIT keyDown(key->key(), key->modifiers());
            }
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (droppedPaths(drag->mimeData()) && acceptAsCopy(drag))
                drag->accept();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QStringList> paths = droppedPaths(drop->mimeData());
            if (!paths || !acceptAsCopy(drop)) {
                drop->ignore();
                return true;
            }
            drop->accept();
            Q_EMIT filesDropped(*paths);
            return true;
        }
        default:
            return false;
    }
}

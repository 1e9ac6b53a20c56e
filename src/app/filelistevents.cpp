#include "filelistevents.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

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
        paths.append(url.toLocalFile());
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
            if (droppedPaths(drag->mimeData()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QStringList> paths = droppedPaths(drop->mimeData());
            if (!paths) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            Q_EMIT filesDropped(*paths);
            return true;
        }
        default:
            return false;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "foldersnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A link is described by its target and not followed, so a new target shows. A folder is described
// only by kind, since its entries are listed themselves. A pipe or device is described only by its
// time, without being opened.
QString describe(const QFileInfo& info)
{
    if (info.isSymLink())
        return u"link -> "_s + info.symLinkTarget();
    if (info.isDir())
        return u"folder"_s;
    const QString times = info.lastModified().toString(Qt::ISODateWithMs);
    if (!info.isFile())
        return u"special "_s + times;

    // A file that cannot be opened is still compared by size and time.
    QString hash = u"unreadable"_s;
    QFile file(info.filePath());
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash sha(QCryptographicHash::Sha256);
        sha.addData(&file);
        hash = QString::fromLatin1(sha.result().toHex());
    }
    return u"file "_s + QString::number(info.size()) + u' ' + times + u' ' + hash;
}

} // namespace

FolderSnapshot FolderSnapshot::take(const QString& folder)
{
    FolderSnapshot snapshot;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Keys are paths relative to the folder, so snapshots of one folder match key by key. The
        // walk covers hidden entries and subfolders but does not enter linked folders.
        snapshot.m_entries.insert(root.relativeFilePath(it.filePath()), describe(it.fileInfo()));
    }
    return snapshot;
}

QString FolderSnapshot::differencesFrom(const FolderSnapshot& other) const
{
    QStringList lines;
    // This snapshot is read as the later one: keys only here are reported as "only now", and keys
    // only in other as "gone".
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const auto there = other.m_entries.constFind(it.key());
        if (there == other.m_entries.cend())
            lines << u"only now: "_s + it.key();
        else if (there.value() != it.value())
            lines << u"changed: "_s + it.key() + u" (was "_s + there.value() + u", now "_s + it.value() + u')';
    }
    for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it) {
        if (!m_entries.contains(it.key()))
            lines << u"gone: "_s + it.key();
    }
    return lines.join(u'\n');
}

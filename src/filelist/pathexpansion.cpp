// SPDX-License-Identifier: GPL-3.0-or-later
#include "pathexpansion.h"

#include "errorreport.h"
#include "filenames.h"
#include "folderwalk.h"
#include "locations.h"
#include "pathutils.h"

#include <QDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A dangling link is still an entry the user dropped, so only a path with nothing at all behind it counts as gone.
bool entryExists(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(encodeFileName(path).constData(), &st) == 0;
}

} // namespace

QStringList FilesOfPaths(const QStringList& paths, MissingPath missing, ErrorReporter& reporter,
                         const std::atomic_bool* cancel, QSet<QString>* walked)
{
    // Only a drop can fail to examine a path, so failures carry the drop handler's name.
    ErrorTrap trap(Location::ListView1_OLEDragDrop, reporter);
    QStringList rows;
    for (const QString& path : paths) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return {};
        bool folder = false;
        const bool examined = trap.step(100, [&] {
            if (missing == MissingPath::Report && !entryExists(path))
                throw Failure(u"File not found: "_s + displayFileName(QDir::toNativeSeparators(path)));
            folder = IsFolder(path);
        });
        if (!examined)
            continue;
        if (folder) {
            trap.step(102, [&] {
                // A folder that cannot be entered stays on the list as well, after the files found.
                QStringList dropped;
                const QStringList found = FilesOfFolderTree(path, u"*.*"_s, reporter, cancel,
                                                            missing == MissingPath::Keep ? &dropped : nullptr);
                if (walked)
                    walked->unite(QSet<QString>(found.begin(), found.end()));
                rows.append(found);
                rows.append(dropped);
            });
        } else {
            trap.step(104, [&] { rows.append(path); });
        }
    }
    if (cancel && cancel->load(std::memory_order_relaxed))
        return {};
    return rows;
}

QStringList FilesOfDrop(const QStringList& paths, ErrorReporter& reporter, const std::atomic_bool* cancel,
                        QSet<QString>* walked)
{
    return FilesOfPaths(paths, MissingPath::Report, reporter, cancel, walked);
}

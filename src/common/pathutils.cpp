// SPDX-License-Identifier: GPL-3.0-or-later
#include "pathutils.h"

#include "filenames.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns false when nothing that can be followed to an entry is at path.
bool statPath(const QString& path, struct stat& st)
{
    // An empty path is refused before stat is called. The name goes to stat as its bytes, so a
    // name with undecodable bytes still reaches its entry. stat follows links, so a dangling link
    // counts as absent.
    return !path.isEmpty() && ::stat(encodeFileName(path).constData(), &st) == 0;
}

} // namespace

bool FileExists(const QString& path)
{
    struct stat st;
    return statPath(path, st);
}

void DeleteFileQuietly(const QString& path)
{
    if (!path.isEmpty())
        ::unlink(encodeFileName(path).constData());
}

QString FileNameOf(const QString& path)
{
    // With no "/", lastIndexOf gives -1 and mid(0) returns the whole path; "a/b/" gives "".
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString StripExtension(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    // With "dir.v2/file", nameStart is 7 and the dot is at 3, so the path is kept whole. With
    // "dir/a.tar.gz", only ".gz" goes. A name that starts with a dot, such as "dir/.bashrc", has
    // its dot at nameStart and becomes "dir/".
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= nameStart ? path.left(dot) : path;
}

bool IsFolder(const QString& path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const QString& path)
{
    struct stat st;
    return statPath(path, st) && S_ISREG(st.st_mode);
}

QString CollapseSeparators(const QString& path)
{
    QString result;
    result.reserve(path.size());
    for (const QChar c : path) {
        // A "/" is dropped only when the kept text already ends in one, so "a//b///c" becomes
        // "a/b/c".
        if (c == u'/' && result.endsWith(u'/'))
            continue;
        result.append(c);
    }
    return result;
}

QString absoluteCleanPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

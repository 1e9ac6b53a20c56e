// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafiles.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Returns two folders, the executable's first; cleanPath resolves any "." and ".." in the
// build-configured relative data path, so the second is a plain path.
QStringList defaultDataFolders()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    return {executableFolder, QDir::cleanPath(executableFolder + u'/' + QStringLiteral(DIALGLEANER_RELATIVE_DATADIR))};
}

QStringList defaultHelpFolders()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    return {executableFolder + u"/help"_s,
            QDir::cleanPath(executableFolder + u'/' + QStringLiteral(DIALGLEANER_RELATIVE_HELPDIR))};
}

// Tries the folders in order and returns on the first hit. QFileInfo::exists accepts a folder as
// well as a file, and an empty folder list gives "".
QString findDataFile(const QStringList& folders, const QString& relativePath)
{
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + relativePath;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

// Falls back to "Samples" in the first folder only when none was found; with no folders at all the
// empty result is returned as is.
QString samplesFolder(const QStringList& folders)
{
    const QString found = findDataFile(folders, u"Samples"_s);
    if (!found.isEmpty() || folders.isEmpty())
        return found;
    return folders.first() + u"/Samples"_s;
}

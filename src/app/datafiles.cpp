#include "datafiles.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QStringList defaultDataFolders()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    return {executableFolder, QDir::cleanPath(executableFolder + u'/' + QStringLiteral(DIALGLEANER_RELATIVE_DATADIR))};
}

QString findDataFile(const QStringList& folders, const QString& relativePath)
{
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + relativePath;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

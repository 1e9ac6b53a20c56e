#include "filenames.h"

#include <QFile>

QByteArray encodeFileName(const QString& path)
{
    return QFile::encodeName(path);
}

QString decodeFileName(const QByteArray& bytes)
{
    return QFile::decodeName(bytes);
}

QString displayFileName(const QString& path)
{
    return path;
}

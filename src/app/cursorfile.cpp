// SPDX-License-Identifier: GPL-3.0-or-later
#include "cursorfile.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace {
constexpr qsizetype DirectorySize = 6;
constexpr qsizetype EntrySize = 16;
constexpr quint16 CursorType = 2;
} // namespace

std::optional<QCursor> loadCursorFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < DirectorySize + EntrySize)
        return std::nullopt;
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (qFromLittleEndian<quint16>(data) != 0 || qFromLittleEndian<quint16>(data + 2) != CursorType ||
        qFromLittleEndian<quint16>(data + 4) == 0)
        return std::nullopt;

    // The icon reader skips the hot spot, which a cursor keeps where an icon keeps its planes and bit count.
    const int hotX = qFromLittleEndian<quint16>(data + DirectorySize + 4);
    const int hotY = qFromLittleEndian<quint16>(data + DirectorySize + 6);
    const QImage image = QImage::fromData(bytes, "ICO");
    if (image.isNull())
        return std::nullopt;
    return QCursor(QPixmap::fromImage(image), qMin(hotX, image.width() - 1), qMin(hotY, image.height() - 1));
}

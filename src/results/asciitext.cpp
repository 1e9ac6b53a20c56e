// SPDX-License-Identifier: GPL-3.0-or-later
#include "asciitext.h"

QString asciiOnly(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() > 127)
            c = u'?';
    }
    return result;
}

QByteArray asciiBytes(const QString& text)
{
    return asciiOnly(text).toLatin1();
}

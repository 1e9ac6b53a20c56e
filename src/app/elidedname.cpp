// SPDX-License-Identifier: GPL-3.0-or-later
#include "elidedname.h"

#include <QFontMetrics>

using namespace Qt::StringLiterals;

namespace {

// The characters of a name's start that always stay: enough to tell one file of a folder from another.
constexpr qsizetype KeptStart = 10;
// What follows a name's last dot is its extension when it is at most this long (the dot too): ".pdf", ".xlsx".
constexpr qsizetype LongestExtension = 8;

} // namespace

QString elidedFileName(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot-file's dot starts its name, not an extension.
    const qsizetype stemSize = dot > 0 && name.size() - dot <= LongestExtension ? dot : name.size();
    qsizetype keptStart = KeptStart;
    if (keptStart < stemSize && name.at(keptStart - 1).isHighSurrogate())
        ++keptStart;
    if (stemSize <= keptStart + 1)
        return name; // nothing to cut but a character, which the ellipsis would only replace
    const QString start = name.left(keptStart);
    const QString extension = name.sliced(stemSize);
    const int room = width - metrics.horizontalAdvance(start) - metrics.horizontalAdvance(extension);
    // The rest of the name's stem gives way in its middle, down to the ellipsis alone.
    QString rest = metrics.elidedText(name.sliced(keptStart, stemSize - keptStart), Qt::ElideMiddle, room);
    if (rest.isEmpty())
        rest = u"…"_s;
    return start + rest + extension;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "fieldtext.h"

#include "controlcharacter.h"

#include <algorithm>

namespace {

bool isControl(char16_t c)
{
    // Of the control characters, only the tab is kept.
    return (isControlCharacter(c) && c != u'\t') || c == 0x2028 || c == 0x2029;
}

} // namespace

QString blankControls(const QString& text)
{
    // When there is nothing to blank, the same QString is returned, and Qt shares it without
    // copying its characters.
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); });
    if (first == text.cend())
        return text;
    QString blanked = text;
    for (QChar& c : blanked) {
        if (isControl(c.unicode()))
            c = u' ';
    }
    return blanked;
}

QString guardFormula(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Only the first character is looked at: "-12" becomes "'-12", while "1-2" stays as it is. An
    // empty text has already been returned above.
    switch (text.front().unicode()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\t':
        case u'\r':
            return u'\'' + text;
        default:
            return text;
    }
}

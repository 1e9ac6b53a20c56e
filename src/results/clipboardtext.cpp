// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipboardtext.h"

#include "asciitext.h"

using namespace Qt::StringLiterals;

QString clipboardText(const QStringList& rows)
{
    // With one column the padding to the widest row is trimmed off again at once, so each line is just its row
    // without the blanks it ends with.
    QString text;
    for (const QString& row : rows) {
        qsizetype end = row.size();
        while (end > 0 && row.at(end - 1) == u' ')
            --end;
        text += QStringView(row).first(end);
        text += u"\r\n"_s;
    }
    return asciiOnly(text);
}

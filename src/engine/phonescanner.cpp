// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonescanner.h"

#include <QString>
#include <QVarLengthArray>

namespace {

bool isTokenCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'(' || u == u')' || u == u'{' || u == u'}';
}

// Calls sink(digits, start, end) for each token of text, in order; digits is valid during the call only.
template <typename Sink>
void scanTokens(QStringView text, Sink sink)
{
    // Digits are gathered here and copied out once per token: a token seldom has more than 20.
    QVarLengthArray<QChar, 32> digits;
    bool inside = false;
    qsizetype start = 0;
    qsizetype end = 0;

    // Blanks are skipped rather than ending a token, so "12 34 56" reads as one number. Only the space counts as a
    // blank: a tab or a form feed still separates.
    const auto finish = [&] {
        sink(QStringView(digits.constData(), digits.size()), start, end);
        digits.clear();
        inside = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ')
            continue;
        if (isTokenCharacter(c)) {
            if (!inside)
                start = i;
            inside = true;
            end = i + 1;
            if (c.isDigit())
                digits.append(c);
        } else if (inside) {
            finish();
        }
    }
    if (inside)
        finish();
}

} // namespace

QStringList ScanPhoneTokens(QStringView text)
{
    QStringList tokens;
    scanTokens(text, [&](QStringView digits, qsizetype, qsizetype) { tokens.append(digits.toString()); });
    return tokens;
}

QList<PhoneToken> scanPhoneTokensAt(QStringView text)
{
    QList<PhoneToken> tokens;
    scanTokens(text, [&](QStringView digits, qsizetype start, qsizetype end) {
        tokens.append(PhoneToken{digits.toString(), start, end});
    });
    return tokens;
}

#include "phonescanner.h"

#include <QString>

namespace {

bool isTokenCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'(' || u == u')' || u == u'{' || u == u'}';
}

// Calls sink(digits, start, end) for each token of text, in order.
template <typename Sink>
void scanTokens(QStringView text, Sink sink)
{
    QString current;
    bool inside = false;
    qsizetype start = 0;
    qsizetype end = 0;

    // Blanks are skipped rather than ending a token, so "12 34 56" reads as one number. Only the space counts as a
    // blank: a tab or a form feed still separates.
    const auto finish = [&] {
        sink(current, start, end);
        current.clear();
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
                current.append(c);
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
    scanTokens(text, [&](const QString& digits, qsizetype, qsizetype) { tokens.append(digits); });
    return tokens;
}

QList<PhoneToken> scanPhoneTokensAt(QStringView text)
{
    QList<PhoneToken> tokens;
    scanTokens(text, [&](const QString& digits, qsizetype start, qsizetype end) {
        tokens.append(PhoneToken{digits, start, end});
    });
    return tokens;
}

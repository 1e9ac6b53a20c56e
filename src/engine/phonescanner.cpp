#include "phonescanner.h"

#include <QString>

namespace {

bool isTokenCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'(' || u == u')' || u == u'{' || u == u'}';
}

} // namespace

QStringList ScanPhoneTokens(QStringView text)
{
    QStringList tokens;
    QString current;
    bool inside = false;

    // Blanks are skipped rather than ending a token, so "12 34 56" reads as one number. Only the space counts as a
    // blank: a tab or a form feed still separates.
    const auto finish = [&] {
        tokens.append(current);
        current.clear();
        inside = false;
    };
    for (const QChar c : text) {
        if (c == u' ')
            continue;
        if (isTokenCharacter(c)) {
            inside = true;
            if (c.isDigit())
                current.append(c);
        } else if (inside) {
            finish();
        }
    }
    if (inside)
        finish();
    return tokens;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "processerror.h"

#include <QProcess>

using namespace Qt::StringLiterals;

QString startFailureMessage(const QProcess& process)
{
    // Qt words a failed start as "execvp: <the system's message>".
    QString message = process.errorString();
    const qsizetype colon = message.indexOf(u": "_s);
    if (message.startsWith(u"exec"_s) && colon >= 0)
        message = message.mid(colon + 2);
    return message;
}

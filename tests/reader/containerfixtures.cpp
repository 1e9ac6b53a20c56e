// SPDX-License-Identifier: GPL-3.0-or-later
#include "containerfixtures.h"

#include <QProcess>

using namespace Qt::StringLiterals;

QString makeContainers(const QString& folder, const QStringList& extraArguments)
{
    QProcess script;
    script.start(u"python3"_s, QStringList{QStringLiteral(DLG_MAKECONTAINERS), folder} + extraArguments);
    // Waits at most two minutes; a timeout, a crash or any exit status but 0 returns the process
    // error string and the script's standard error instead of an empty string.
    if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return script.errorString() + u": "_s + QString::fromLocal8Bit(script.readAllStandardError());
    return {};
}

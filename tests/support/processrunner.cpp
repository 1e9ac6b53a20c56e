// SPDX-License-Identifier: GPL-3.0-or-later
#include "processrunner.h"

#include <QEventLoop>
#include <QProcess>

namespace {

// The value a failed start has always given: a negative number that no exit code can take.
constexpr int FailedToStartResult = -2147221504;

} // namespace

int RunAndWait(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });

    process.start(program, arguments, QIODevice::NotOpen);
    // Depending on the platform a failed start is known at once or only once the event loop runs.
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec();
    if (failedToStart || process.error() == QProcess::FailedToStart)
        return FailedToStartResult;
    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}

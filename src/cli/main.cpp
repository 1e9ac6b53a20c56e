// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandlinetool.h"
#include "filenames.h"
#include "signalwatcher.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dialgleaner-cli"));

    // Unbuffered: numbers reach a pipe as each file is done, and nothing is left in a buffer at exit.
    QFile out;
    QFile err;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        std::fputs("dialgleaner-cli: cannot open standard output or standard error\n", stderr);
        return CommandLineTool::CannotRun;
    }

    SignalWatcher signalWatcher;
    CommandLineTool tool(out, err);
    tool.setShowProgress(::isatty(STDERR_FILENO) == 1);
    tool.setCancelFlag(&SignalWatcher::arrivedFlag());
    QObject::connect(&signalWatcher, &SignalWatcher::arrived, &tool, &CommandLineTool::interrupt);
    QObject::connect(&tool, &CommandLineTool::finished, &app, &QCoreApplication::exit);

    // QCoreApplication::arguments() would turn each byte of a name that is not valid UTF-8 into U+FFFD.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeFileName(QByteArray(argv[i])));
    const std::optional<int> status = tool.start(arguments);
    const int exitStatus = status ? *status : QCoreApplication::exec();
    return SignalWatcher::firstSignal() != 0 ? 128 + SignalWatcher::firstSignal() : exitStatus;
}

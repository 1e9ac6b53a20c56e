// SPDX-License-Identifier: GPL-3.0-or-later
#include "converterprocesses.h"

#include <QDirIterator>
#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// comm is cut to 15 characters by the kernel: "dialgleaner-rea" for the reader workers.
QStringList childrenNamed(const QStringList& comms)
{
    // Scans every /proc entry. One whose stat file cannot be opened is skipped, such as a process
    // that has already gone or an entry that is no process.
    QStringList found;
    const QString self = QString::number(::getpid());
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile stat(it.next() + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromLocal8Bit(stat.readAll());
        // comm may itself hold spaces or parentheses, so the last ')' ends it. After the following
        // space come the state and then the parent pid: for "4242 (pdftotext) S 1000 ..." rest is
        // [S, 1000, ...], and 1000 is compared with this process's pid.
        const qsizetype close = line.lastIndexOf(u')');
        const QStringList rest = line.mid(close + 2).split(u' ');
        const qsizetype open = line.indexOf(u'(');
        const QString comm = line.mid(open + 1, close - open - 1);
        if (comms.contains(comm) && rest.size() > 1 && rest.at(1) == self)
            found << line.left(close + 1);
    }
    return found;
}

const QString ConverterName = u"pdftotext"_s;
const QString ReaderName = u"dialgleaner-rea"_s;

} // namespace

QStringList convertersOfThisProcess()
{
    return childrenNamed({ConverterName});
}

QStringList readerWorkersOfThisProcess()
{
    return childrenNamed({ReaderName});
}

QStringList readersAndConvertersOfThisProcess()
{
    return childrenNamed({ConverterName, ReaderName});
}

QStringList commandLinesHolding(const QByteArray& secret)
{
    QStringList found;
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString process = it.next();
        QFile file(process + u"/cmdline"_s);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // cmdline holds the arguments separated by NUL bytes, which are shown as spaces.
        // process.mid(6) drops "/proc/" to leave the pid.
        QByteArray commandLine = file.readAll();
        if (commandLine.contains(secret))
            found << process.mid(6) + u": "_s + QString::fromLocal8Bit(commandLine.replace('\0', ' '));
    }
    return found;
}

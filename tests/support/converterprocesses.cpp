#include "converterprocesses.h"

#include <QDirIterator>
#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

QStringList convertersOfThisProcess()
{
    QStringList found;
    const QString self = QString::number(::getpid());
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile stat(it.next() + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromLocal8Bit(stat.readAll());
        const qsizetype close = line.lastIndexOf(u')');
        const QStringList rest = line.mid(close + 2).split(u' ');
        if (line.contains(u"(pdftotext)"_s) && rest.size() > 1 && rest.at(1) == self)
            found << line.left(close + 1);
    }
    return found;
}

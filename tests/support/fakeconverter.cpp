// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeconverter.h"

#include "converter.h"
#include "testfiles.h"

#include <QFile>

using namespace Qt::StringLiterals;

FakeConverter::FakeConverter(Fault fault, const QByteArray& argumentPattern)
{
    const QByteArray pidFile = QFile::encodeName(m_folder.filePath(u"pid"_s));
    // exec sleep keeps the shell's pid, so the pid written to the file belongs to the process that
    // hangs. The crash case sends SIGSEGV to the script's own shell.
    const QByteArray faultLines = fault == Fault::Hang ? "echo $$ > '" + pidFile + "'; exec sleep 60" : "kill -SEGV $$";
    // The empty loop leaves the last argument in $last. The pattern is inserted unquoted into the
    // case, so shell wildcards in it apply. Arguments that match nothing go by exec to the located
    // real converter.
    const QByteArray script = "#!/bin/sh\nfor last; do :; done\ncase \"$*\" in\n" + argumentPattern +
        ")\n    echo 'part of a page' > \"$last\"\n    " + faultLines + ";;\nesac\nexec '" +
        QFile::encodeName(Converter::locate()) + "' \"$@\"\n";
    const QString path = m_folder.filePath(u"converter"_s);
    if (writeFile(path, script) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        m_program = path;
}

pid_t FakeConverter::hangingPid() const
{
    QFile file(m_folder.filePath(u"pid"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

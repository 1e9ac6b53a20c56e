// SPDX-License-Identifier: GPL-3.0-or-later
#include "standinreader.h"

#include "documentreader.h"
#include "readerprotocol.h"
#include "testfiles.h"

#include <QFile>

using namespace Qt::StringLiterals;

StandInReader::StandInReader(Fault fault)
{
    // Frames as the real worker writes them: a type byte, a 4-byte little-endian length, the payload.
    // The hello names the protocol version this program speaks, so only the fault differs from a real worker.
    static_assert(ReaderProtocol::Version < 256);
    const QByteArray hello = R"(printf 'H\004\000\000\000\)" +
        QByteArray::number(ReaderProtocol::Version, 8).rightJustified(3, '0') + R"(\000\000\000')";
    const QByteArray readable = R"(printf 'S\012\000\000\000\000\000\000\000\000\001\000\000\000\001')";
    const QByteArray firstPage = R"(printf 'P\010\000\000\000\001\000\000\000\001\000\000\000')";
    const QByteArray takeRequestHeader = "dd bs=1 count=5 status=none >/dev/null";
    const QByteArray faultLine = fault == Fault::HangOnFirstPage ? "exec sleep 600" : "kill -SEGV $$";
    const QByteArray marker = QFile::encodeName(m_folder.filePath(u"crashed"_s));
    const QByteArray onceOnly = fault == Fault::CrashOnceThenRead ? "[ -e '" + marker + "' ] && exec '" +
            QFile::encodeName(DocumentReader::locateWorker()) + "'\ntouch '" + marker + "'\n"
                                                                  : QByteArray();
    const QByteArray script = "#!/bin/sh\n" + onceOnly + hello + "\n" + takeRequestHeader + "\n" + readable + "\n" +
        firstPage + "\n" + faultLine + "\n";
    const QString path = m_folder.filePath(u"reader"_s);
    if (writeFile(path, script) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        m_program = path;
}

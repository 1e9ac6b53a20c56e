// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

// A stand-in for the text converter, for what the real one does only on a bad day: a shell script in a folder of
// its own that gets the converter's arguments, the output file last. Keep it alive while the program may run.
class FakeConverter final
{
public:
    enum class Fault {
        Hang, // as the converter might on a difficult document, until it is killed
        Crash, // of a segmentation fault
    };

    // Makes a converter that writes part of its output and then shows fault for every file whose arguments match
    // the shell pattern, and hands any other file to the real converter.
    explicit FakeConverter(Fault fault, const QByteArray& argumentPattern = "*");

    // Returns the program to run, empty when it could not be written.
    QString program() const { return m_program; }

    // Returns the process id of the converter that hangs, 0 until one does.
    pid_t hangingPid() const;

private:
    QTemporaryDir m_folder;
    QString m_program;
};

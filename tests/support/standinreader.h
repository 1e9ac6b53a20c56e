// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// A stand-in for the reader worker, for what the real one does only on a bad day: a shell script that greets as
// the real worker does, takes a request, starts its first page and then never finishes it, or crashes.
class StandInReader final
{
public:
    enum class Fault {
        HangOnFirstPage,
        CrashOnFirstPage, // of a segmentation fault
        CrashOnceThenRead, // the first worker crashes as CrashOnFirstPage does, every later one is the real worker
    };

    explicit StandInReader(Fault fault);

    // Returns the program to run, empty when it could not be written.
    QString program() const { return m_program; }

private:
    QTemporaryDir m_folder;
    QString m_program;
};

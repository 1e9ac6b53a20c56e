// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clioptions.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>

class QIODevice;

// A lone "-" among the paths, and as the --files-from list, is standard input.
inline const QString StandardInputPath = QStringLiteral("-");
// How a document read from standard input is named in the output and in messages.
inline const QString StandardInputName = QStringLiteral("(standard input)");

// The documents one command line names: its paths and those of its --files-from list, in order, each folder among
// them standing for the files a walk of it finds. A path that names nothing stays, so that it is reported with the
// unreadable files and their reasons.
struct CommandLineInputs
{
    enum class Problem {
        None,
        ListUnreadable, // the --files-from list could not be read
        Interrupted, // the cancel flag ended the folder walk
        StandardOutputIsInput, // standard output goes into a file that is named to be read
        OutputFileIsInput, // the -o file is one of the files to read, or the password file
    };

    Problem problem = Problem::None;
    QString message; // what is wrong, for the error line
    QStringList files; // StandardInputPath stands for standard input
    QSet<QString> walkedFiles; // the files that folders stood for, rather than named ones

    // Gathers what options name, before anything is read or written. The output is never read as it is written: a
    // walk leaves out the file that out writes to and the -o file, and naming either is a problem (unless --quiet
    // writes nothing). cancel, when set, ends the walk early.
    static CommandLineInputs gather(const CliOptions& options, QIODevice& out, const std::atomic_bool* cancel);
};

// Copies all of standard input to the file at path. Returns false, with errorString set, when that fails.
bool copyStandardInput(const QString& path, QString& errorString);

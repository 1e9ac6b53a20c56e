// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowarguments.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

// Turns the window's command line into a WindowArguments. parse walks the arguments after the
// program name once, collecting flags and paths, and chooses the action only at the end, so help
// beats version and both beat an unknown option wherever they stand. usage returns the fixed help
// text.
WindowArguments WindowArguments::parse(const QStringList& arguments, const QString& currentFolder)
{
    WindowArguments parsed;
    bool help = false;
    bool version = false;
    // After a "--", every argument is a path, even "-h" or "--x"; a second "--" then becomes a
    // path too.
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == u"--"_s) {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == u"-h"_s || argument == u"--help"_s)) {
            help = true;
        } else if (!optionsEnded && argument == u"--version"_s) {
            version = true;
        } else if (!optionsEnded && argument.startsWith(u'-') && argument != u"-"_s) {
            // Only the first unknown option is named. Later ones are skipped, and the paths after
            // them are still collected.
            if (parsed.error.isEmpty())
                parsed.error = u"Unknown option \""_s + argument + u"\"."_s;
        } else {
            // A desktop that passes URLs (%U) rather than paths (%F) still opens local files.
            const QString path = argument.startsWith(u"file://"_s) ? QUrl(argument).toLocalFile() : argument;
            if (!path.isEmpty())
                parsed.paths.append(QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path)));
        }
    }
    // Help is chosen over version, and version over an error. With none of them, action stays Open
    // even when paths is empty.
    if (help)
        parsed.action = Action::Help;
    else if (version)
        parsed.action = Action::Version;
    else if (!parsed.error.isEmpty())
        parsed.action = Action::UsageError;
    return parsed;
}

QString WindowArguments::usage()
{
    return uR"(Usage: dialgleaner [options] [PATH...]
Opens Dialgleaner's window, which finds phone numbers in documents.
Each PATH is added to the file list as if it had been dropped on it: a file as it is, a folder as
every file in it and in all folders below it.

Options:
  -h, --help     Show this help.
      --version  Show the version.

dialgleaner-cli does the same work without a window.
)"_s;
}

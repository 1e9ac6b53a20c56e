// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the window's command line asks for: its help, its version, or documents and folders to add to the file list
// as a drop adds them (a file manager's "Open With" passes them this way). Qt's own options (-platform, -style, ...)
// are taken out by QApplication before this sees the arguments.
struct WindowArguments
{
    enum class Action {
        Open,
        Help,
        Version,
        UsageError, // error says what is wrong
    };

    Action action = Action::Open;
    QString error;
    QStringList paths; // absolute, in the order given

    // Parses arguments, the program name first. Relative paths are taken from currentFolder; "file://" URLs become
    // their local paths. --help and --version win over anything else on the line.
    static WindowArguments parse(const QStringList& arguments, const QString& currentFolder);

    // Returns the help text, ending with a line feed.
    static QString usage();
};

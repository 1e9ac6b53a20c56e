// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Runs program with arguments, no shell involved, and returns its exit code once it has ended. Window events keep
// being handled meanwhile. A program that cannot be started gives a negative number at once; a crash gives -1.
int RunAndWait(const QString& program, const QStringList& arguments);

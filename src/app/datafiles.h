// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The program's own files (the "Samples" folder, pointer images, the skin marker "x/o.cjs") live beside the
// executable in a build tree and in share/dialgleaner once installed.

// Returns the folders to look in, in order: the executable's folder, then the installed data folder.
QStringList defaultDataFolders();

// Returns the folders the guidance pages are looked for in, in order: "help" beside the executable, then the
// program's installed help folder (share/dialgleaner/help: a program may not read its pages from share/doc).
QStringList defaultHelpFolders();

// Returns relativePath inside the first folder that holds it, or "" when none does.
QString findDataFile(const QStringList& folders, const QString& relativePath);

// Returns the folder of the shipped sample documents: the first "Samples" found, else where the first folder would
// hold it (it may not exist).
QString samplesFolder(const QStringList& folders);

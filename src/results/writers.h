// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFileDevice;

// Bytes of the results saved for reading in a plain text viewer: a heading line, then one line per row, each field
// padded with blanks to the widest of heading and rows and followed by a tab; every line ends with CR LF.
QByteArray properlySpacedText(const QString& heading, const QStringList& rows);

// Bytes of the results saved comma-delimited: one row per line, a comma after every row but the last, CR LF after
// every line; no heading. An empty list gives no bytes at all.
QByteArray commaDelimitedText(const QStringList& rows);

struct SaveResult
{
    bool ok = false;
    QString errorString; // the system's reason when ok is false
};

// Writes bytes to the file at path exactly as named. The old file, if any, is replaced only once the whole new
// content is on disk: a failed save leaves it as it was.
SaveResult saveBytesAtomically(const QByteArray& bytes, const QString& path);

// Returns why a write to file failed: the system's words for error, the errno right after the failure (Qt words a
// full disk as "Unknown error"), else the file's own errorString().
QString writeFailureText(const QFileDevice& file, int error);

// Save the results with saveBytesAtomically. Neither asks about overwriting; the caller does.
SaveResult SaveListviewProperlySpaced(const QString& heading, const QStringList& rows, const QString& path);
SaveResult SaveListviewAsCommaDelimToFile(const QStringList& rows, const QString& path);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// The one crossing between a file name's bytes on disk and the QString the program carries. Every path that goes
// to the system, a reader worker or a converter is turned into bytes here, and every name read from the system
// (a folder listing, a command-line argument, a drop) comes back through here, so a name survives the trip unchanged.
//
// Linux names are bytes, and old archives hold names in Latin-1 or other code pages that are not valid UTF-8. Each
// byte that is not part of a valid UTF-8 sequence is carried as the lone surrogate U+DC80..U+DCFF (the byte plus
// U+DC00), a code point that decoding valid UTF-8 never produces, so the mapping is reversible for every name.

// Returns the bytes on disk of a path the program carries.
QByteArray encodeFileName(const QString& path);

// Opens the file at path for reading into file, by the bytes of its name (QFile would take the name as text). flags
// are added to O_RDONLY | O_CLOEXEC | O_NOCTTY. Returns 0, or the errno of the failure.
int openByNameBytes(QFile& file, const QString& path, int flags = 0);

// Returns the path the program carries for the bytes of a name on disk.
QString decodeFileName(const QByteArray& bytes);

// Returns path as it is shown to a person and written to text output: always valid text, with U+FFFD in place of
// each byte that was not valid UTF-8.
QString displayFileName(const QString& path);

// Returns text on one line, its control characters escaped as a terminal shows them (\n, \t, \r, \x1b): a name can
// hold a line break or an escape sequence, which written raw would split a line of a report or drive the terminal.
QString escapeControlCharacters(const QString& text);

// Returns true when path holds a byte that is not valid UTF-8, so that it cannot pass through an interface that
// takes text (a process argument, a URL) and has to be handed over as bytes.
bool hasUndecodableBytes(const QString& path);

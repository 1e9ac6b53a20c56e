#pragma once

#include <QByteArray>
#include <QString>

// The one crossing between a file name's bytes on disk and the QString the program carries. Every path that goes
// to the system, a reader worker or a converter is turned into bytes here, and every name read from the system
// (a folder listing, a command-line argument) comes back through here, so a name survives the trip unchanged.

// Returns the bytes on disk of a path the program carries.
QByteArray encodeFileName(const QString& path);

// Returns the path the program carries for the bytes of a name on disk.
QString decodeFileName(const QByteArray& bytes);

// Returns path as it is shown to a person and written to text output: always valid text.
QString displayFileName(const QString& path);

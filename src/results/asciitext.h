// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Saved result files and the clipboard hold ASCII only. Results are digits, so this never changes them; anything
// else would become "?" rather than bytes in some encoding a reader has to guess.
QString asciiOnly(const QString& text);
QByteArray asciiBytes(const QString& text);

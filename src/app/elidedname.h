// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFontMetrics;

// Returns a file's name fitted into width pixels of metrics' font: whole when it fits, otherwise with its middle
// cut. Its first characters and its extension always stay, even when they alone are wider than width: a status
// line that shows "S…f" of a name tells the user nothing.
QString elidedFileName(const QString& name, const QFontMetrics& metrics, int width);

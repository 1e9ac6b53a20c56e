// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class ErrorReporter;

// Reads the text file at path and judges it with NoTextInLines, reporting a file that cannot be read.
bool NoTextPDF(const QString& path, ErrorReporter& reporter);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "notextpdf.h"

#include "errorreport.h"
#include "locations.h"
#include "textreading.h"

#include <QStringList>

bool NoTextPDF(const QString& path, ErrorReporter& reporter)
{
    ErrorTrap trap(Location::NoTextPDF, reporter);
    // noText starts false and is returned as is whenever the second step does not assign it. The
    // lines read by the first step feed the second.
    bool noText = false;
    trap.at(100);
    QStringList lines;
    trap.step(102, [&] { lines = ReadFileToStringFSOLine(path, reporter); });
    trap.step(106, [&] { noText = NoTextInLines(lines); });
    return noText;
}

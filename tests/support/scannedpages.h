// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testpdfs.h"

#include <QColor>
#include <QStringList>

// Pictures of printed pages, as a scanner or a fax machine would hand them over, for text recognition tests.
// Drawing text needs a QGuiApplication (the offscreen platform will do).

// How a page's lines are set.
enum class ScanLayout {
    Lines, // one line under the other
    TwoColumns, // the first half of the lines in the left column, the rest in the right one
    RuledTable, // each line a table row, its cells split at "|", every cell boxed in by ruled lines
};

// How a scan looks besides its text.
struct ScanLook
{
    int dpi = 300;
    int pointSize = 12;
    double skewDegrees = 0; // the sheet lay this much askew, clockwise
    double noise = 0; // share of pixels turned into dark or light specks, 0 to 1
    int ink = 0; // grey level of the print: 0 is black, 255 would be paper white
    quint32 seed = 1; // the same seed gives the same specks
    int quarterTurns = 0; // the sheet was fed turned this many quarter turns clockwise
    QColor paper = Qt::white; // a colour that is not a grey makes a colour scan
    double shadow = 0; // uneven light: the far corner gets this much darker (0 to 1), as under a lamp at one side
    int blur = 0; // radius in pixels of the blur of a shaky or out-of-focus capture
    ScanLayout layout = ScanLayout::Lines;
};

// Returns a US Letter page at look.dpi with lines drawn top to bottom in Liberation Sans, one inch from the edges.
GreyPicture drawScan(const QStringList& lines, const ScanLook& look = {});

#pragma once

#include "testpdfs.h"

#include <QStringList>

// Pictures of printed pages, as a scanner or a fax machine would hand them over, for text recognition tests.
// Drawing text needs a QGuiApplication (the offscreen platform will do).

// How a scan looks besides its text.
struct ScanLook
{
    int dpi = 300;
    int pointSize = 12;
    double skewDegrees = 0; // the sheet lay this much askew, clockwise
    double noise = 0; // share of pixels turned into dark or light specks, 0 to 1
    int ink = 0; // grey level of the print: 0 is black, 255 would be paper white
    quint32 seed = 1; // the same seed gives the same specks
};

// Returns a US Letter page at look.dpi with lines drawn top to bottom in Liberation Sans, one inch from the edges.
GreyPicture drawScan(const QStringList& lines, const ScanLook& look = {});

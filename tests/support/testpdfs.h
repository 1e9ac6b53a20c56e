// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Small PDF documents made on the spot, so converter tests run on real files that nobody had to ship.

// Writes a PDF whose pages hold the given lines of text, top to bottom, in standard Helvetica with WinAnsiEncoding
// (Latin-1 letters work; other characters become "?"). The page grows taller when the lines need it, so every line
// is on its page. cropBox, when given ("[x0 y0 x1 y1]"), is every page's crop box: a viewer then shows only that part.
// Returns false when the file cannot be written.
bool writeTextPdf(const QString& path, const QList<QStringList>& pages, const QByteArray& cropBox = QByteArray());

// Writes a well-formed PDF whose page tree holds no page.
bool writePagelessPdf(const QString& path);

// Writes a PDF of pageCount pages, each holding only a small grey image and no text: a scanned document, as the
// converter sees it.
bool writeImagePdf(const QString& path, int pageCount);

// A picture as a scanner hands it over: one byte per pixel (0 black, 255 white), or three (red, green, blue) when
// colour is set, rows top to bottom.
struct GreyPicture
{
    int width = 0;
    int height = 0;
    int dpi = 300; // decides the page size: the picture fills its page exactly
    QByteArray pixels; // width * height bytes, three times that in colour
    bool colour = false;

    bool isNull() const { return width <= 0 || height <= 0; }
    qsizetype byteCount() const { return qsizetype(width) * height * (colour ? 3 : 1); }
};

// One page of a test document: a scanned picture when scan is not null, else lines of text.
struct TestPdfPage
{
    QStringList lines;
    GreyPicture scan;
};

// Writes a PDF whose pages are text pages (as writeTextPdf draws them) or image-only pages that hold nothing but
// their picture, in the order given. cropBox is every text page's crop box, as for writeTextPdf. Returns false when
// the file cannot be written.
bool writePdf(const QString& path, const QList<TestPdfPage>& pages, const QByteArray& cropBox = QByteArray());

// Writes count copies of a 400-page document, 50 lines a page, each line holding 855-2880, into folder as big0.pdf,
// big1.pdf and so on: long enough to stop a run in. Returns their paths, or none when one cannot be written.
QStringList writeLongDocuments(const QString& folder, int count);

// Writes a ledger of 200 pages, 60 long lines a page, past the size (1 MB) from which a document is worth reading in
// page ranges; line l of page p holds 555-(p * 100 + l), four times.
bool writeWideLedger(const QString& path);

// Writes into folder, all opened with userPassword: count (at least 1) copies of a ledger of pageCount pages, 40 lines
// a page, each line holding 855-2880, then one document whose crop box hides part of its page ("Cropped 855-2881"),
// which a password-less read would hand to pdftotext. Returns their paths in that order, or none when one cannot be
// written; nothing else is left in folder.
QStringList writeLockedLedgers(const QString& folder, const QString& userPassword, int count, int pageCount);

// Writes an AES-256 encrypted copy of in to out with qpdf. The user password opens the document; the owner password
// lifts its restrictions. allowExtraction false forbids copying text. Returns qpdf's complaint, empty on success.
QString encryptPdf(const QString& in, const QString& out, const QString& userPassword, const QString& ownerPassword,
                   bool allowExtraction = true);

// Writes a PDF whose page tree loops: its page list holds a list that holds the first one again.
bool writePageTreeLoopPdf(const QString& path);

// Writes a one-page PDF whose page draws one string of unpackedBytes letters, packed small with Flate: reading its
// text needs at least that much memory.
bool writeOversizedStringPdf(const QString& path, qint64 unpackedBytes);

// Runs qpdf with arguments (a PDF rewriter: encryption, decryption, page rotation). Returns its complaint, empty on
// success.
QString runQpdf(const QStringList& arguments);

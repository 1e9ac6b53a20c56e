// SPDX-License-Identifier: GPL-3.0-or-later
// Writes test PDFs from the command line, for the benchmark and the sample generator:
//   dlg_makepdf text OUT.pdf LINES-FILE   (UTF-8 lines; a form feed starts a new page)
//   dlg_makepdf image OUT.pdf N
//   dlg_makepdf scan OUT.pdf LINES-FILE [--dpi N] [--noise SHARE] [--skew DEGREES] [--ink GREY] [--size POINTS]
//                                       [--seed N] [--turns QUARTERS] [--paper COLOUR] [--shadow SHARE]
//                                       [--blur PIXELS] [--layout lines|columns|table]
//     (pages that are only a picture of the lines, as a scanner makes them; COLOUR as #rrggbb; in a table, "|"
//     splits a line into cells)
#include "scannedpages.h"
#include "testpdfs.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    std::fputs("usage: dlg_makepdf text OUT.pdf LINES-FILE\n"
               "       dlg_makepdf image OUT.pdf PAGES\n"
               "       dlg_makepdf scan OUT.pdf LINES-FILE [--dpi N] [--noise SHARE] [--skew DEGREES] [--ink GREY] "
               "[--size POINTS] [--seed N]\n"
               "           [--turns QUARTERS] [--paper #RRGGBB] [--shadow SHARE] [--blur PIXELS] "
               "[--layout lines|columns|table]\n",
               stderr);
    return 2;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "dlg_makepdf: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QList<QStringList> pagesOf(const QString& text)
{
    QList<QStringList> pages;
    for (QString page : text.split(u'\f')) {
        page.remove(u'\r');
        if (page.startsWith(u'\n'))
            page.remove(0, 1);
        if (page.endsWith(u'\n'))
            page.chop(1);
        pages.append(page.isEmpty() ? QStringList() : page.split(u'\n'));
    }
    if (pages.size() > 1 && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// Reads the options after a scan's lines file into look; false on an unknown option or a bad value.
bool readLook(const QStringList& options, ScanLook& look)
{
    if (options.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < options.size(); i += 2) {
        const QString& name = options[i];
        if (name == u"--paper"_s) {
            look.paper = QColor::fromString(options[i + 1]);
            if (!look.paper.isValid())
                return false;
            continue;
        }
        if (name == u"--layout"_s) {
            const QString& layout = options[i + 1];
            if (layout == u"lines"_s)
                look.layout = ScanLayout::Lines;
            else if (layout == u"columns"_s)
                look.layout = ScanLayout::TwoColumns;
            else if (layout == u"table"_s)
                look.layout = ScanLayout::RuledTable;
            else
                return false;
            continue;
        }
        bool ok = false;
        const double value = options[i + 1].toDouble(&ok);
        if (!ok)
            return false;
        if (name == u"--dpi"_s && value >= 50 && value <= 600)
            look.dpi = int(value);
        else if (name == u"--noise"_s && value >= 0 && value <= 1)
            look.noise = value;
        else if (name == u"--skew"_s && value >= -45 && value <= 45)
            look.skewDegrees = value;
        else if (name == u"--ink"_s && value >= 0 && value <= 255)
            look.ink = int(value);
        else if (name == u"--size"_s && value >= 6 && value <= 72)
            look.pointSize = int(value);
        else if (name == u"--seed"_s && value >= 0)
            look.seed = quint32(value);
        else if (name == u"--turns"_s && value >= 0 && value <= 3)
            look.quarterTurns = int(value);
        else if (name == u"--shadow"_s && value >= 0 && value <= 1)
            look.shadow = value;
        else if (name == u"--blur"_s && value >= 0 && value <= 20)
            look.blur = int(value);
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Scans are drawn with fonts, which need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return usage();

    const QString& kind = args[0];
    const QString& out = args[1];
    if (kind == u"text"_s || kind == u"scan"_s) {
        ScanLook look;
        if (kind == u"text"_s ? args.size() != 3 : !readLook(args.mid(3), look))
            return usage();
        QFile lines(args[2]);
        if (!lines.open(QIODevice::ReadOnly))
            return fail(args[2] + u": "_s + lines.errorString());
        const QList<QStringList> pages = pagesOf(QString::fromUtf8(lines.readAll()));
        bool written = false;
        if (kind == u"text"_s) {
            written = writeTextPdf(out, pages);
        } else {
            QList<TestPdfPage> scans;
            for (const QStringList& page : pages)
                scans.append({{}, drawScan(page, look)});
            written = writePdf(out, scans);
        }
        if (!written)
            return fail(u"cannot write "_s + out);
        return 0;
    }
    if (args.size() != 3)
        return usage();
    if (kind == u"image"_s) {
        bool ok = false;
        const int pages = args[2].toInt(&ok);
        if (!ok || pages < 1)
            return fail(u"page count must be a positive number"_s);
        if (!writeImagePdf(out, pages))
            return fail(u"cannot write "_s + out);
        return 0;
    }
    return usage();
}

// Writes test PDFs from the command line, for the benchmark and the sample generator:
//   dlg_makepdf text OUT.pdf LINES-FILE   (UTF-8 lines; a form feed starts a new page)
//   dlg_makepdf image OUT.pdf N
#include "testpdfs.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    std::fputs("usage: dlg_makepdf text OUT.pdf LINES-FILE\n"
               "       dlg_makepdf image OUT.pdf PAGES\n",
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3)
        return usage();

    const QString& kind = args[0];
    const QString& out = args[1];
    if (kind == u"text"_s) {
        QFile lines(args[2]);
        if (!lines.open(QIODevice::ReadOnly))
            return fail(args[2] + u": "_s + lines.errorString());
        if (!writeTextPdf(out, pagesOf(QString::fromUtf8(lines.readAll()))))
            return fail(u"cannot write "_s + out);
        return 0;
    }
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testpdfs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Sizes are in PDF points, 72 to the inch: 612 by 792 is US Letter and Margin is one inch.
constexpr int PageWidth = 612;
constexpr int MinimumPageHeight = 792;
constexpr int Margin = 72;
constexpr int FontSize = 11;
constexpr int Leading = 15;

// Collects numbered objects and writes them with a correct cross-reference table.
class PdfBuilder
{
public:
    // Appends an empty slot and returns its 1-based object number, so other objects can refer to
    // it before its body is known.
    int reserve()
    {
        m_objects.append(QByteArray());
        return int(m_objects.size());
    }

    // number must be one that reserve or add returned; object n lives at index n - 1.
    void set(int number, const QByteArray& body) { m_objects[number - 1] = body; }

    int add(const QByteArray& body)
    {
        const int number = reserve();
        set(number, body);
        return number;
    }

    // /Length is the byte count of data; data is stored as given, so any filter it uses must be
    // named in dictionary.
    static QByteArray stream(const QByteArray& dictionary, const QByteArray& data)
    {
        return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
            "\nendstream";
    }

    QByteArray document(int catalog) const
    {
        // The second line is a comment of bytes above 127, the usual mark that the file holds
        // binary data.
        QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        QList<qsizetype> offsets;
        for (qsizetype i = 0; i < m_objects.size(); ++i) {
            offsets.append(out.size());
            out += QByteArray::number(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        // The table starts with the free entry for object 0, so /Size is one more than the object
        // count; each entry is exactly 20 bytes, as readers require.
        out += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1) + " /Root " +
            QByteArray::number(catalog) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

private:
    QList<QByteArray> m_objects;
};

// Printable ASCII and code points 160 to 255 pass as their single byte, matching WinAnsiEncoding
// there; anything else becomes '?', and (, ) and backslash get a backslash before them.
QByteArray pdfString(const QString& text)
{
    QByteArray out = "(";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char byte = (u >= 32 && u < 127) || (u >= 160 && u <= 255) ? char(u) : '?';
        if (byte == '(' || byte == ')' || byte == '\\')
            out += '\\';
        out += byte;
    }
    return out + ")";
}

// Unlike the writeFile in testfiles.cpp this makes no missing folders; flush lets a short write to
// disk count as failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size() && file.flush();
}

QByteArray mediaBox(int height)
{
    return "[0 0 " + QByteArray::number(PageWidth) + " " + QByteArray::number(height) + "]";
}

// Kids keeps the order given and Count is their number; no pages give Kids [] and Count 0.
QByteArray pageList(const QList<int>& pages)
{
    QByteArray kids;
    for (const int page : pages)
        kids += QByteArray::number(page) + " 0 R ";
    return "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
}

// The page grows to fit: 40 lines need 144 + 600 = 744 points, so it stays 792 tall; 50 lines need
// 144 + 750 = 894.
int addTextPage(PdfBuilder& pdf, int pageTree, int font, const QStringList& lines, const QByteArray& cropBox)
{
    const int height = std::max(MinimumPageHeight, 2 * Margin + int(lines.size()) * Leading);
    // Td sets the first baseline one margin below the top; each T* then steps down by the leading
    // set with TL.
    QByteArray content = "BT\n/F1 " + QByteArray::number(FontSize) + " Tf\n" + QByteArray::number(Leading) + " TL\n" +
        QByteArray::number(Margin) + " " + QByteArray::number(height - Margin) + " Td\n";
    for (const QString& line : lines)
        content += pdfString(line) + " Tj T*\n";
    content += "ET";
    const int contentObject = pdf.add(PdfBuilder::stream(QByteArray(), content));
    return pdf.add("<< /Type /Page /Parent " + QByteArray::number(pageTree) + " 0 R /MediaBox " + mediaBox(height) +
                   (cropBox.isEmpty() ? QByteArray() : " /CropBox " + cropBox) + " /Resources << /Font << /F1 " +
                   QByteArray::number(font) + " 0 R >> >> /Contents " + QByteArray::number(contentObject) + " 0 R >>");
}

// Scanners store their pages deflated; so does this, or a 300 dpi page would take megabytes.
int addScannedPage(PdfBuilder& pdf, int pageTree, const GreyPicture& scan)
{
    // qCompress puts the length in front of a plain zlib stream, which is what FlateDecode reads.
    const QByteArray deflated = qCompress(scan.pixels, 9).mid(4);
    // One 8-bit sample per pixel, or three in colour, as byteCount counts them.
    const int image = pdf.add(PdfBuilder::stream(
        "/Type /XObject /Subtype /Image /Width " + QByteArray::number(scan.width) + " /Height " +
            QByteArray::number(scan.height) + (scan.colour ? " /ColorSpace /DeviceRGB" : " /ColorSpace /DeviceGray") +
            " /BitsPerComponent 8 /Filter /FlateDecode",
        deflated));
    // Points are pixels times 72 over dpi: 2550 pixels at 300 dpi give 612.00.
    const QByteArray width = QByteArray::number(scan.width * 72.0 / scan.dpi, 'f', 2);
    const QByteArray height = QByteArray::number(scan.height * 72.0 / scan.dpi, 'f', 2);
    // cm stretches the unit square an image is drawn into to the whole page.
    const int content =
        pdf.add(PdfBuilder::stream(QByteArray(), "q " + width + " 0 0 " + height + " 0 0 cm /Im1 Do Q"));
    return pdf.add("<< /Type /Page /Parent " + QByteArray::number(pageTree) + " 0 R /MediaBox [0 0 " + width + " " +
                   height + "] /Resources << /XObject << /Im1 " + QByteArray::number(image) + " 0 R >> >> /Contents " +
                   QByteArray::number(content) + " 0 R >>");
}

} // namespace

bool writePdf(const QString& path, const QList<TestPdfPage>& pages, const QByteArray& cropBox)
{
    PdfBuilder pdf;
    // Catalog and page tree are reserved first, as objects 1 and 2, since every page names the
    // tree as parent before the tree's kid list exists.
    const int catalog = pdf.reserve();
    const int pageTree = pdf.reserve();
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

    QList<int> pageObjects;
    for (const TestPdfPage& page : pages) {
        // A scan whose byte count does not match its width, height and colour fails the document
        // before anything is written.
        if (!page.scan.isNull() && page.scan.pixels.size() != page.scan.byteCount())
            return false;
        pageObjects.append(page.scan.isNull() ? addTextPage(pdf, pageTree, font, page.lines, cropBox)
                                              : addScannedPage(pdf, pageTree, page.scan));
    }
    pdf.set(pageTree, pageList(pageObjects));
    pdf.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R >>");
    return writeFile(path, pdf.document(catalog));
}

bool writeTextPdf(const QString& path, const QList<QStringList>& pages, const QByteArray& cropBox)
{
    QList<TestPdfPage> textPages;
    for (const QStringList& lines : pages)
        textPages.append({lines, {}});
    return writePdf(path, textPages, cropBox);
}

bool writeImagePdf(const QString& path, int pageCount)
{
    constexpr int side = 8;
    QByteArray pixels;
    // Samples stay between 0x40 and 0xBF, so the image is neither blank nor solid black.
    for (int i = 0; i < side * side; ++i)
        pixels += char(0x40 + (i * 7) % 0x80);

    PdfBuilder pdf;
    const int catalog = pdf.reserve();
    const int pageTree = pdf.reserve();
    const int image = pdf.add(PdfBuilder::stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 "
                                                 "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                                 pixels));
    // A 400-point square centred on the 612 by 792 page (106 + 400 + 106 across, 196 + 400 + 196
    // down); every page shares this one stream and image.
    const int content = pdf.add(PdfBuilder::stream(QByteArray(), "q 400 0 0 400 106 196 cm /Im1 Do Q"));

    QList<int> pageObjects;
    for (int i = 0; i < pageCount; ++i) {
        pageObjects.append(pdf.add("<< /Type /Page /Parent " + QByteArray::number(pageTree) + " 0 R /MediaBox " +
                                   mediaBox(MinimumPageHeight) + " /Resources << /XObject << /Im1 " +
                                   QByteArray::number(image) + " 0 R >> >> /Contents " + QByteArray::number(content) +
                                   " 0 R >>"));
    }
    pdf.set(pageTree, pageList(pageObjects));
    pdf.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R >>");
    return writeFile(path, pdf.document(catalog));
}

bool writePagelessPdf(const QString& path)
{
    PdfBuilder pdf;
    const int catalog = pdf.reserve();
    const int pageTree = pdf.add(pageList({}));
    pdf.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R >>");
    return writeFile(path, pdf.document(catalog));
}

QString encryptPdf(const QString& in, const QString& out, const QString& userPassword, const QString& ownerPassword,
                   bool allowExtraction)
{
    // 256 asks qpdf for AES-256; the passwords follow --encrypt as user, then owner.
    QStringList arguments{u"--encrypt"_s, userPassword, ownerPassword, u"256"_s};
    if (!allowExtraction)
        arguments << u"--extract=n"_s;
    // The lone -- ends qpdf's encryption options before the input and output files.
    arguments << u"--"_s << in << out;
    return runQpdf(arguments);
}

bool writePageTreeLoopPdf(const QString& path)
{
    PdfBuilder pdf;
    // Objects are numbered in the order added, so catalog 1, root list 2 and nested list 3 match
    // the written references; each list claims two pages though neither holds one.
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 2 >>");
    pdf.add("<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 2 >>");
    return writeFile(path, pdf.document(catalog));
}

bool writeOversizedStringPdf(const QString& path, qint64 unpackedBytes)
{
    z_stream zip{};
    if (deflateInit(&zip, Z_BEST_SPEED) != Z_OK)
        return false;
    QByteArray packed;
    // Keeps calling deflate while it fills the whole 64 KiB buffer, since a full buffer may mean
    // more output is waiting.
    const auto pack = [&](const QByteArray& data, int flush) {
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        zip.avail_in = static_cast<uInt>(data.size());
        char out[65536];
        do {
            zip.next_out = reinterpret_cast<Bytef*>(out);
            zip.avail_out = sizeof out;
            deflate(&zip, flush);
            packed.append(out, static_cast<qsizetype>(sizeof out - zip.avail_out));
        } while (zip.avail_out == 0);
    };
    pack("BT /F1 12 Tf 72 700 Td (", Z_NO_FLUSH);
    const QByteArray letters(1 << 20, 'a');
    // Letters go in whole 1 MiB blocks, so the string is unpackedBytes rounded up: 2.5 MiB gives 3
    // MiB, and 0 gives an empty string.
    for (qint64 done = 0; done < unpackedBytes; done += letters.size())
        pack(letters, Z_NO_FLUSH);
    pack(") Tj ET", Z_FINISH);
    deflateEnd(&zip);

    PdfBuilder pdf;
    // Added in this order the objects are 1 to 5, as the fixed references to 2, 4 and 5 expect.
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
            "/Contents 4 0 R >>");
    pdf.add(PdfBuilder::stream("/Filter /FlateDecode", packed));
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return writeFile(path, pdf.document(catalog));
}

QString runQpdf(const QStringList& arguments)
{
    QProcess qpdf;
    // Merged channels let readAll return qpdf's messages from either stream.
    qpdf.setProcessChannelMode(QProcess::MergedChannels);
    qpdf.start(u"qpdf"_s, arguments);
    if (!qpdf.waitForFinished(60000))
        return u"qpdf did not run: "_s + qpdf.errorString();
    // 3 means it worked with warnings.
    if (qpdf.exitStatus() != QProcess::NormalExit || (qpdf.exitCode() != 0 && qpdf.exitCode() != 3))
        return u"qpdf failed: "_s + QString::fromLocal8Bit(qpdf.readAll());
    return QString();
}

QStringList writeLongDocuments(const QString& folder, int count)
{
    QList<QStringList> pages(400);
    for (int i = 0; i < 400 * 50; ++i)
        pages[i / 50] << u"Line %1 of a long document: call 855-2880"_s.arg(i);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QDir(folder).filePath(u"big%1.pdf"_s.arg(i));
        // Only the first file is drawn; the rest are copies of it, and QFile::copy fails when the
        // target already exists.
        if (i == 0 ? !writeTextPdf(paths.last(), pages) : !QFile::copy(paths.first(), paths.last()))
            return {};
    }
    return paths;
}

bool writeWideLedger(const QString& path)
{
    QList<QStringList> pages;
    for (int p = 1; p <= 200; ++p) {
        QStringList lines;
        for (int l = 1; l <= 60; ++l)
            lines << u"Page %1 line %2 ledger 555-%3 "_s.arg(p).arg(l).arg(p * 100 + l, 4, 10, QChar(u'0')).repeated(4);
        pages << lines;
    }
    return writeTextPdf(path, pages);
}

QStringList writeLockedLedgers(const QString& folder, const QString& userPassword, int count, int pageCount)
{
    const QDir dir(folder);
    QList<QStringList> pages(pageCount);
    for (int i = 0; i < pageCount * 40; ++i)
        pages[i / 40] << u"Line %1 of a locked ledger: call 855-2880"_s.arg(i);
    const QString plain = dir.filePath(u"plain.pdf"_s);
    const QString croppedPlain = dir.filePath(u"cropped-plain.pdf"_s);
    // The crop box keeps the top part of that page, from y 400 up, where its one line is drawn.
    if (!writeTextPdf(plain, pages) || !writeTextPdf(croppedPlain, {{u"Cropped 855-2881"_s}}, "[0 400 612 792]"))
        return {};
    const QString owner = u"owner"_s;
    QStringList paths{dir.filePath(u"locked0.pdf"_s)};
    // Encrypting once and copying makes locked0 up to locked(count - 1) identical; all use the
    // owner password "owner".
    if (!encryptPdf(plain, paths.first(), userPassword, owner).isEmpty())
        return {};
    for (int i = 1; i < count; ++i) {
        paths << dir.filePath(u"locked%1.pdf"_s.arg(i));
        if (!QFile::copy(paths.first(), paths.last()))
            return {};
    }
    paths << dir.filePath(u"locked%1.pdf"_s.arg(count));
    if (!encryptPdf(croppedPlain, paths.last(), userPassword, owner).isEmpty())
        return {};
    // A failed delete of either plain source gives no paths.
    return QFile::remove(plain) && QFile::remove(croppedPlain) ? paths : QStringList();
}

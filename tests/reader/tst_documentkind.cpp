// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"
#include "textdecoding.h"

#include <QTest>

using ReaderProtocol::DocumentKind;

Q_DECLARE_METATYPE(ReaderProtocol::DocumentKind)
Q_DECLARE_METATYPE(std::optional<TextEncoding>)

namespace {

std::string bytes(const char* text, std::size_t size)
{
    return std::string(text, size);
}

} // namespace

class TestDocumentKind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theContentDecidesTheKind_data()
    {
        QTest::addColumn<std::string>("head");
        QTest::addColumn<QString>("name");
        QTest::addColumn<DocumentKind>("kind");

        const std::string tarHeader = std::string(257, 'a') +
            bytes("ustar\0"
                  "00",
                  8) +
            std::string(247, '\0');
        std::string bitmap = bytes("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14);
        std::string compound = bytes("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + std::string(504, '\0');

        QTest::newRow("PDF") << std::string("%PDF-1.7\n") << "a.pdf" << DocumentKind::Pdf;
        QTest::newRow("PDF after some junk, named .txt")
            << std::string("junk\r\n%PDF-1.4\n") << "notes.txt" << DocumentKind::Pdf;
        QTest::newRow("PDF marker too far in to count") << std::string(2000, 'x') + "%PDF-1.4"
                                                        << "notes.txt" << DocumentKind::Text;
        QTest::newRow("zip, whatever its name") << bytes("PK\x03\x04\x14\0", 6) << "a.pdf" << DocumentKind::Zip;
        QTest::newRow("PNG") << bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) << "scan" << DocumentKind::Image;
        QTest::newRow("JPEG") << bytes("\xff\xd8\xff\xe0\0\x10JFIF", 10) << "a.jpg" << DocumentKind::Image;
        QTest::newRow("TIFF, little-endian") << bytes("II*\0\x08\0\0\0", 8) << "a.tif" << DocumentKind::Image;
        QTest::newRow("TIFF, big-endian") << bytes("MM\0*\0\0\0\x08", 8) << "a.tiff" << DocumentKind::Image;
        QTest::newRow("GIF") << std::string("GIF89a\x01\0\x01\0") << "a.gif" << DocumentKind::Image;
        QTest::newRow("WebP") << bytes("RIFF\x24\0\0\0WEBPVP8 ", 16) << "a.webp" << DocumentKind::Image;
        QTest::newRow("bitmap") << bitmap << "a.bmp" << DocumentKind::Image;
        QTest::newRow("a text that starts like a bitmap")
            << std::string("BMW dealers: 212 555 0147\n") << "list.txt" << DocumentKind::Text;
        QTest::newRow("gzip") << bytes("\x1f\x8b\x08\0\0\0\0\0", 8) << "a.gz" << DocumentKind::Archive;
        QTest::newRow("tar") << tarHeader << "a.tar" << DocumentKind::Archive;
        QTest::newRow("an old Word file") << compound << "a.doc" << DocumentKind::Other;
        compound.replace(200, 32, bytes("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32));
        QTest::newRow("an office document locked with a password")
            << compound << "a.docx" << DocumentKind::EncryptedOffice;
        QTest::newRow("web page by its doctype")
            << std::string("\xef\xbb\xbf<!DOCTYPE html>\n<html><body>") << "page" << DocumentKind::Html;
        QTest::newRow("web page after an XML declaration and a comment")
            << std::string("<?xml version=\"1.0\"?>\n<!-- saved -->\n<HTML>") << "a.xhtml" << DocumentKind::Html;
        QTest::newRow("markup in a text file stays text")
            << std::string("<html> is how a page begins\n") << "howto.txt" << DocumentKind::Text;
        QTest::newRow("a web page by its name alone")
            << std::string("Call 212 555 0147<br>") << "snippet.htm" << DocumentKind::Html;
        QTest::newRow("flat OpenDocument spreadsheet")
            << std::string("<?xml version=\"1.0\"?>\n<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:"
                           "xmlns:office:1.0\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">")
            << "a.fods" << DocumentKind::OpenDocumentSpreadsheet;
        QTest::newRow("a program") << bytes("\x7f"
                                            "ELF\x02\x01\x01\0\0\0\0\0",
                                            12)
                                   << "tool" << DocumentKind::Other;
        QTest::newRow("UTF-16 text") << bytes("\xff\xfeT\0e\0l\0", 8) << "a.txt" << DocumentKind::Text;
        QTest::newRow("text named .pdf is a damaged PDF")
            << std::string("just words\n") << "report.pdf" << DocumentKind::Pdf;
    }
    void theContentDecidesTheKind()
    {
        QFETCH(std::string, head);
        QFETCH(QString, name);
        QFETCH(DocumentKind, kind);
        QCOMPARE(detectKindOfHead(head, name.toStdString()), kind);
    }

    void textEncodingsAreToldAndDecoded_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::optional<TextEncoding>>("encoding");
        QTest::addColumn<std::string>("utf8");

        QTest::newRow("UTF-8") << std::string("M\xc3\xbcller 2125550147") << std::optional(TextEncoding::Utf8)
                               << std::string("M\xc3\xbcller 2125550147");
        QTest::newRow("UTF-8, its mark dropped")
            << std::string("\xef\xbb\xbfTel") << std::optional(TextEncoding::Utf8) << std::string("Tel");
        QTest::newRow("UTF-16 LE by its mark")
            << bytes("\xff\xfeT\0\xfc\0", 6) << std::optional(TextEncoding::Utf16LittleEndian)
            << std::string("T\xc3\xbc");
        QTest::newRow("UTF-16 BE by its NULs") << bytes("\0T\0e\0l\0 \x00"
                                                        "1",
                                                        10)
                                               << std::optional(TextEncoding::Utf16BigEndian) << std::string("Tel 1");
        QTest::newRow("UTF-32 LE by its mark")
            << bytes("\xff\xfe\0\0T\0\0\0", 8) << std::optional(TextEncoding::Utf32LittleEndian) << std::string("T");
        QTest::newRow("Windows-1252") << std::string("M\xfcller \x96 \x80 5")
                                      << std::optional(TextEncoding::Windows1252)
                                      << std::string("M\xc3\xbcller \xe2\x80\x93 \xe2\x82\xac 5");
        QTest::newRow("a byte Windows-1252 leaves undefined")
            << std::string("a\x81z") << std::optional(TextEncoding::Windows1252) << std::string("a\xef\xbf\xbdz");
        QTest::newRow("binary") << bytes("\x01\x02\x03\x04\x05\x06 abc", 10) << std::optional<TextEncoding>()
                                << std::string();
    }
    void textEncodingsAreToldAndDecoded()
    {
        QFETCH(std::string, text);
        QFETCH(std::optional<TextEncoding>, encoding);
        QFETCH(std::string, utf8);
        QCOMPARE(detectTextEncoding(text), encoding);
        if (encoding)
            QCOMPARE(decodeText(text, *encoding), utf8);
    }

    void utf8ThatBreaksPastTheHeadIsReadAsWindows1252()
    {
        const std::string text = std::string(100, 'a') + "\xe9t\xe9";
        QCOMPARE(detectTextEncoding(std::string_view(text).substr(0, 100)), std::optional(TextEncoding::Utf8));
        QCOMPARE(decodeText(text, TextEncoding::Utf8), std::string(100, 'a') + "\xc3\xa9t\xc3\xa9");
    }
};

QTEST_GUILESS_MAIN(TestDocumentKind)
#include "tst_documentkind.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"
#include "textdecoding.h"

#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

using ReaderProtocol::DocumentKind;

// Lets the kind and the optional encoding be QTest data columns.
Q_DECLARE_METATYPE(ReaderProtocol::DocumentKind)
Q_DECLARE_METATYPE(std::optional<TextEncoding>)

namespace {

// Takes an explicit size so embedded NUL bytes survive; std::string(const char*) would stop at the
// first one.
std::string bytes(const char* text, std::size_t size)
{
    return std::string(text, size);
}

// Wraps a character set name as the expected result of detection.
std::optional<TextEncoding> encoding(const char* name)
{
    return TextEncoding(name);
}

// Returns text as a writer in that character set writes it, without a byte order mark.
std::string encodedAs(const QString& text, const char* name)
{
    QStringEncoder encoder(name);
    // A codec that Qt lacks ends the whole run.
    if (!encoder.isValid())
        qFatal("Qt cannot write %s", name);
    return QByteArray(encoder.encode(text)).toStdString();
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

        // One 512-byte tar block: 257 filler bytes, the ustar magic with its version at offset
        // 257, then 247 zeros.
        const std::string tarHeader = std::string(257, 'a') +
            bytes("ustar\0"
                  "00",
                  8) +
            std::string(247, '\0');
        std::string bitmap = bytes("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14);
        // The compound file signature padded with zeros to 512 bytes, a header with no directory
        // entry; rows below write stream names into copies of it at offsets 200 and 400.
        std::string compound = bytes("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + std::string(504, '\0');

        QTest::newRow("PDF") << std::string("%PDF-1.7\n") << "a.pdf" << DocumentKind::Pdf;
        // The marker need not open the file: after a few bytes of junk it still decides the kind,
        // over the .txt name.
        QTest::newRow("PDF after some junk, named .txt")
            << std::string("junk\r\n%PDF-1.4\n") << "notes.txt" << DocumentKind::Pdf;
        // Starting at byte 2000, the marker is past where the detector looks, so the .txt file
        // stays Text.
        QTest::newRow("PDF marker too far in to count") << std::string(2000, 'x') + "%PDF-1.4"
                                                        << "notes.txt" << DocumentKind::Text;
        // The zip signature wins over a .pdf name.
        QTest::newRow("zip, whatever its name") << bytes("PK\x03\x04\x14\0", 6) << "a.pdf" << DocumentKind::Zip;
        QTest::newRow("PNG") << bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) << "scan" << DocumentKind::Image;
        QTest::newRow("JPEG") << bytes("\xff\xd8\xff\xe0\0\x10JFIF", 10) << "a.jpg" << DocumentKind::Image;
        QTest::newRow("TIFF, little-endian") << bytes("II*\0\x08\0\0\0", 8) << "a.tif" << DocumentKind::Image;
        QTest::newRow("TIFF, big-endian") << bytes("MM\0*\0\0\0\x08", 8) << "a.tiff" << DocumentKind::Image;
        QTest::newRow("GIF") << std::string("GIF89a\x01\0\x01\0") << "a.gif" << DocumentKind::Image;
        QTest::newRow("WebP") << bytes("RIFF\x24\0\0\0WEBPVP8 ", 16) << "a.webp" << DocumentKind::Image;
        QTest::newRow("bitmap") << bitmap << "a.bmp" << DocumentKind::Image;
        // The two letters BM alone do not make a bitmap.
        QTest::newRow("a text that starts like a bitmap")
            << std::string("BMW dealers: 212 555 0147\n") << "list.txt" << DocumentKind::Text;
        QTest::newRow("gzip") << bytes("\x1f\x8b\x08\0\0\0\0\0", 8) << "a.gz" << DocumentKind::Archive;
        QTest::newRow("tar") << tarHeader << "a.tar" << DocumentKind::Archive;
        // A bare compound file with a name it does not know is Other; the same bytes named .doc,
        // .msg or .pps are taken by their name.
        QTest::newRow("a compound file of a kind not read") << compound << "setup.msi" << DocumentKind::Other;
        QTest::newRow("a compound file whose directory lies further in, by its name")
            << compound << "a.doc" << DocumentKind::Word97Document;
        std::string word = compound;
        // WordDocument in UTF-16LE: 12 characters, 24 bytes, written over zeros at offset 200.
        word.replace(200, 24, bytes("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24));
        QTest::newRow("Word 97-2003 by its stream, whatever its name")
            << word << "a.xls" << DocumentKind::Word97Document;
        std::string workbook = compound;
        workbook.replace(200, 16, bytes("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
        QTest::newRow("Excel 97-2003 by its stream") << workbook << "data" << DocumentKind::Excel97Workbook;
        std::string message = compound;
        message.replace(200, 24, bytes("_\0_\0s\0u\0b\0s\0t\0g\0001\0.\0000\0_\0", 24));
        QTest::newRow("Outlook message by its property streams") << message << "mail" << DocumentKind::OutlookMessage;
        // A document Outlook attached as an object keeps its own streams, below the message's.
        message.replace(400, 24, bytes("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24));
        // The WordDocument stream added at offset 400 leaves the kind OutlookMessage.
        QTest::newRow("Outlook message with a Word document inside")
            << message << "a.msg" << DocumentKind::OutlookMessage;
        QTest::newRow("Outlook message whose directory lies further in, by its name")
            << compound << "a.msg" << DocumentKind::OutlookMessage;
        std::string presentation = compound;
        // PowerPoint Document has 19 characters, so it takes 38 bytes in UTF-16LE.
        presentation.replace(200, 38, bytes("P\0o\0w\0e\0r\0P\0o\0i\0n\0t\0 \0D\0o\0c\0u\0m\0e\0n\0t\0", 38));
        QTest::newRow("PowerPoint 97-2003 by its stream")
            << presentation << "slides" << DocumentKind::PowerPoint97Presentation;
        QTest::newRow("PowerPoint 97-2003 whose directory lies further in, by its name")
            << compound << "a.pps" << DocumentKind::PowerPoint97Presentation;
        QTest::newRow("Outlook mail store")
            << bytes("!BDN\x12\x34\x56\x78SM", 10) << "box" << DocumentKind::OutlookStore;
        QTest::newRow("Rich Text, whose markup is no text")
            << std::string("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}}") << "letter.txt" << DocumentKind::RichText;
        // Changes compound itself, so every row that wants the bare header must come before this
        // line; each earlier row keeps the value it was given.
        compound.replace(200, 32, bytes("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32));
        // The EncryptedPackage stream makes it EncryptedOffice, over the .docx name.
        QTest::newRow("an office document locked with a password")
            << compound << "a.docx" << DocumentKind::EncryptedOffice;
        // A UTF-8 byte order mark before the doctype does not hide it.
        QTest::newRow("web page by its doctype")
            << std::string("\xef\xbb\xbf<!DOCTYPE html>\n<html><body>") << "page" << DocumentKind::Html;
        QTest::newRow("web page after an XML declaration and a comment")
            << std::string("<?xml version=\"1.0\"?>\n<!-- saved -->\n<HTML>") << "a.xhtml" << DocumentKind::Html;
        // Markup at the start of a .txt file stays Text, while a .htm name below makes plain text
        // Html.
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
        // The UTF-16 byte order mark makes this Text although every second byte is NUL.
        QTest::newRow("UTF-16 text") << bytes("\xff\xfeT\0e\0l\0", 8) << "a.txt" << DocumentKind::Text;
        // 61 bytes with one NUL: a stray NUL does not make the page binary.
        QTest::newRow("a web page with a few NULs")
            << bytes("<!DOCTYPE html>\n<html><body>Call 212 555 0147\0</body></html>\n", 61) << "page.html"
            << DocumentKind::Html;
        // Escape sequences and a bell are still text.
        QTest::newRow("a log with colour escapes and a bell")
            << std::string("\x1b[31mERROR\x1b[0m call (212) 555-0147\x07\n") << "run.log" << DocumentKind::Text;
        // A .pdf name with no PDF marker still gives Pdf, to be read and found damaged.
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

        // Valid UTF-8 passes through unchanged.
        QTest::newRow("UTF-8") << std::string("M\xc3\xbcller 2125550147") << encoding("UTF-8")
                               << std::string("M\xc3\xbcller 2125550147");
        // The UTF-8 mark tells the encoding and is left out of the decoded text.
        QTest::newRow("UTF-8, its mark dropped")
            << std::string("\xef\xbb\xbfTel") << encoding("UTF-8") << std::string("Tel");
        // FF FE means UTF-16LE; T and ü, two bytes each, decode to three UTF-8 bytes.
        QTest::newRow("UTF-16 LE by its mark")
            << bytes("\xff\xfeT\0\xfc\0", 6) << encoding("UTF-16LE") << std::string("T\xc3\xbc");
        // FF FE 00 00 must be taken as UTF-32LE, not as UTF-16LE with a NUL after the mark.
        QTest::newRow("UTF-32 LE by its mark")
            << bytes("\xff\xfe\0\0T\0\0\0", 8) << encoding("UTF-32LE") << std::string("T");
        // No mark and bytes that break UTF-8: detected as Windows-1252, where 0x96 is an en dash
        // and 0x80 the euro sign, three UTF-8 bytes each.
        QTest::newRow("Windows-1252") << std::string("Herr M\xfcller \x96 Tel. 212 555 0147, Gr\xfc\xdf"
                                                     "e \x80 5\n")
                                      << encoding("windows-1252")
                                      << std::string("Herr M\xc3\xbcller \xe2\x80\x93 Tel. 212 555 0147, "
                                                     "Gr\xc3\xbc\xc3\x9f"
                                                     "e \xe2\x82\xac 5\n");
        // 0x81 has no character in Windows-1252 and decodes to U+0081, the bytes C2 81.
        QTest::newRow("a byte Windows-1252 leaves undefined is kept as its control character")
            << std::string("Herr M\xfcller, Tel. 212 555 0147 \x81 Gr\xfc\xdf"
                           "e\n")
            << encoding("windows-1252")
            << std::string("Herr M\xc3\xbcller, Tel. 212 555 0147 \xc2\x81 Gr\xc3\xbc\xc3\x9f"
                           "e\n");
        // Six control bytes in ten make it binary: no encoding is given, and decoding is not
        // tried.
        QTest::newRow("binary") << bytes("\x01\x02\x03\x04\x05\x06 abc", 10) << std::optional<TextEncoding>()
                                << std::string();
        // Escape, bell, 0x01 and 0x1A among the words still count as UTF-8 text and are kept in
        // the output.
        QTest::newRow("a few control characters are text")
            << std::string("Call\x1b[31m (212) 555-0147\x1b[0m\x07 ring \x01 twice\n\x1a") << encoding("UTF-8")
            << std::string("Call\x1b[31m (212) 555-0147\x1b[0m\x07 ring \x01 twice\n\x1a");
        // 46 bytes with two NULs: detected as UTF-8 and kept byte for byte.
        QTest::newRow("a few NULs are text too")
            << bytes("<html><body>Call 212 555 0147\0\0</body></html>\n", 46) << encoding("UTF-8")
            << bytes("<html><body>Call 212 555 0147\0\0</body></html>\n", 46);

        // Without a mark, by the character set's own shape, each as its writers write it.
        const QString russian = u"Позвоните нам: +7 495 123-45-67, офис в Москве. Спасибо за ваш звонок.\n"_s;
        const QString chinese = u"请致电我们的办公室：010-6552-1234。谢谢您的来电，我们会尽快回复。\n"_s;
        const QString japanese = u"東京オフィスにお電話ください：03-1234-5678。よろしくお願いします。\n"_s;
        const QString korean = u"서울 사무실로 전화하십시오: 02-312-3456. 감사합니다. 내일 다시 연락드리겠습니다.\n"_s;
        const QString czech = u"Zavolejte nám na číslo 212 555 0147, prosím. Děkujeme, že jste si vybrali naši "
                              u"společnost. Příliš žluťoučký kůň úpěl ďábelské ódy.\n"_s;
        // Each row round-trips: encoded by Qt without a mark, detected by shape alone, then
        // decoded back to the same UTF-8.
        QTest::newRow("UTF-16 LE, Cyrillic, no mark")
            << encodedAs(russian, "UTF-16LE") << encoding("UTF-16LE") << russian.toStdString();
        QTest::newRow("UTF-16 BE, Latin, no mark")
            << encodedAs(czech, "UTF-16BE") << encoding("UTF-16BE") << czech.toStdString();
        QTest::newRow("UTF-16 LE, Chinese, no mark")
            << encodedAs(chinese, "UTF-16LE") << encoding("UTF-16LE") << chinese.toStdString();
        QTest::newRow("UTF-32 BE, Chinese, no mark")
            << encodedAs(chinese, "UTF-32BE") << encoding("UTF-32BE") << chinese.toStdString();
        QTest::newRow("Shift-JIS") << encodedAs(japanese, "Shift_JIS") << encoding("Shift_JIS")
                                   << japanese.toStdString();
        QTest::newRow("GB18030") << encodedAs(chinese, "GB18030") << encoding("GB18030") << chinese.toStdString();
        QTest::newRow("EUC-KR") << encodedAs(korean, "EUC-KR") << encoding("EUC-KR") << korean.toStdString();
        QTest::newRow("KOI8-R") << encodedAs(russian, "KOI8-R") << encoding("KOI8-R") << russian.toStdString();
        QTest::newRow("ISO-8859-2") << encodedAs(czech, "ISO-8859-2") << encoding("ISO-8859-2") << czech.toStdString();
    }
    void textEncodingsAreToldAndDecoded()
    {
        QFETCH(std::string, text);
        QFETCH(std::optional<TextEncoding>, encoding);
        QFETCH(std::string, utf8);
        QVERIFY(!text.empty());
        QCOMPARE(detectTextEncoding(text), encoding);
        // Decoding is checked only when an encoding is expected, so the binary row's empty utf8 is
        // never compared.
        if (encoding)
            QCOMPARE(decodeText(text, *encoding), utf8);
    }

    void utf8ThatBreaksPastTheHeadIsReadInTheCharacterSetWhereItBreaks()
    {
        const std::string text = std::string(100, 'a') + "\xe9t\xe9";
        // The first 100 bytes are plain ASCII, so detection on that head says UTF-8.
        QCOMPARE(detectTextEncoding(std::string_view(text).substr(0, 100)), encoding("UTF-8"));
        // Decoding the whole text as UTF-8 meets 0xE9, which breaks UTF-8, and reads on from there
        // in another character set, so each 0xE9 becomes é as C3 A9.
        QCOMPARE(decodeText(text, "UTF-8"), std::string(100, 'a') + "\xc3\xa9t\xc3\xa9");

        const QString russian = u"Позвоните нам: +7 495 123-45-67, офис в Москве. Спасибо за ваш звонок.\n"_s;
        const std::string ascii(100000, 'a');
        // The break may come far in: after 100000 ASCII bytes the KOI8-R part is still decoded to
        // the right Cyrillic.
        QCOMPARE(decodeText(ascii + encodedAs(russian, "KOI8-R"), "UTF-8"), ascii + russian.toStdString());
    }
};

QTEST_GUILESS_MAIN(TestDocumentKind)
#include "tst_documentkind.moc"

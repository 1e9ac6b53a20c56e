// SPDX-License-Identifier: GPL-3.0-or-later
#include "extractionrun.h"
#include "testfiles.h"
#include "testpdfs.h"
#include "textcache.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Writes text in one of Qt's Unicode encodings, with or without the byte order mark.
QByteArray encoded(const QString& text, QStringEncoder::Encoding encoding, bool withMark)
{
    // Encoding the whole text in one call puts the mark, when asked for, once at the very start,
    // where a reader looks for it; without WriteBom the bytes begin straight with the first
    // character.
    QStringEncoder encoder(encoding, withMark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

// Writes text in a character set Qt's ICU support writes, without a byte order mark.
QByteArray encodedAs(const QString& text, const char* name)
{
    // Looking a character set up by name only works for sets this Qt build can write; isValid() is
    // false for any other name.
    QStringEncoder encoder(name);
    // A data function cannot fail a single row, so an unknown set stops the whole test program
    // instead of letting a row run on bytes that were never encoded.
    if (!encoder.isValid())
        qFatal("Qt cannot write %s", name);
    return encoder.encode(text);
}

// How a test changes a compound file (an older office document).
enum class Change {
    EncryptedFlag, // Word's file information block says the text is encrypted
    PasswordRecord, // Excel's record after the workbook's first is the one that names its password
    DirectoryLoop, // the sector after the directory's first is that sector again
    SmallStreamsLoop, // the same for the sectors that hold the small streams
};

// Reads the four bytes at the given offset as a little-endian number, whatever the byte order of
// the machine running the test.
quint32 number32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Changes a compound file of 512-byte sectors as change says; false when it does not hold what is changed.
bool changed(QByteArray& bytes, Change change)
{
    // Only 512-byte sectors are handled; every offset below is worked out from this size.
    constexpr qsizetype Sector = 512;
    // Makes a sector's chain point back at itself by writing the sector's own number into its
    // entry in the first sector of the allocation table. For sector 5, the entry at table + 20
    // gets 5.
    const auto setSectorAfter = [&](quint32 sector) {
        // The header fills the first 512 bytes, so sector n starts at byte (n + 1) * 512. When the
        // number read here is 3, the table starts at byte 2048.
        const qsizetype fat = (qsizetype(number32(bytes, 0x4c)) + 1) * Sector; // the first sector of the table
        // One 512-byte sector of the table holds 512 / 4 = 128 entries, so a sector numbered 128
        // or more has no entry there. A table that would end past the file's last byte is refused
        // too. Either way the caller gets false, and the test row fails instead of writing out of
        // bounds.
        if (sector >= Sector / 4 || fat + Sector > bytes.size())
            return false;
        // Only the one entry changes. Any read that follows this chain now meets the same sector
        // again and never reaches an end-of-chain mark.
        qToLittleEndian<quint32>(sector, bytes.data() + fat + 4 * sector);
        return true;
    };
    // Both loop changes start from this number: DirectoryLoop loops the directory's own chain, and
    // SmallStreamsLoop uses it to find the root entry.
    const quint32 directory = number32(bytes, 0x30);
    switch (change) {
        case Change::EncryptedFlag: {
            // The first match anywhere in the file is taken as the block's start, so the shipped
            // document must not hold these two bytes earlier.
            const qsizetype fib = bytes.indexOf(QByteArray("\xec\xa5", 2)); // the block's first word, Word 97's mark
            if (fib < 0)
                return false;
            // OR sets the one bit and leaves the other flags in the same byte as they were.
            bytes[fib + 11] = char(bytes.at(fib + 11) | 0x01); // fEncrypted, the ninth bit of the flags at 10
            return true;
        }
        case Change::PasswordRecord: {
            // The first match of this eight-byte pattern marks the workbook's first record; a file
            // without it gives false, and the row fails.
            const qsizetype bof = bytes.indexOf(QByteArray("\x09\x08\x10\0\0\x06\x05\0", 8));
            if (bof < 0)
                return false;
            // Only the type field 20 bytes after the match is overwritten. The record's length and
            // body stay as they were, so the file keeps its shape and only names a password.
            qToLittleEndian<quint16>(0x002f, bytes.data() + bof + 20); // FILEPASS
            return true;
        }
        case Change::DirectoryLoop:
            // With the directory's chain looping, the reader can never finish listing the streams.
            // The test then checks that the run still ends within 20 seconds with a single report.
            return setSectorAfter(directory);
        case Change::SmallStreamsLoop:
            // The root entry, the directory's first, names the first sector of the small streams.
            return setSectorAfter(number32(bytes, (qsizetype(directory) + 1) * Sector + 0x74));
    }
    // Not reached for the four named changes. The data column is an int cast to Change, so any
    // other value lands here, and QVERIFY fails the row.
    return false;
}

// Writes the documents of kinds into folder with the real writers; returns what went wrong, "" when nothing did.
QString makeDocuments(const QString& folder, const QStringList& kinds)
{
    // The writers are a Python script whose path is set at build time. It gets the target folder
    // and then one argument for each kind to write.
    QProcess writer;
    writer.start(u"/usr/bin/python3"_s, QStringList{QStringLiteral(DLG_MAKEDOCUMENTS), folder} + kinds);
    // Waits up to two minutes. A start that failed, a timeout, a crash and a non-zero exit code
    // are all reported through the script's error output joined with QProcess's error text.
    if (!writer.waitForFinished(120000) || writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return QString::fromUtf8(writer.readAllStandardError()) + writer.errorString();
    // An empty string is the only sign of success; callers test it with isEmpty().
    return {};
}

// Where a number is expected, as "number page part line text".
QString sourceOf(const FoundNumber& found)
{
    const NumberSource& s = found.source;
    return u"%1 %2 %3 %4 %5"_s.arg(found.number).arg(s.page).arg(s.part).arg(s.line).arg(s.text);
}

// A run over files through the real reader workers, gathering what it reports.
class KindsRun final
{
public:
    // The members are built in the order they are declared: inputs, work, converter, reader,
    // lengths, run. The converter needs work's path, the reader needs the converter, and the run
    // needs both the reader and lengths, so reordering the declarations would hand over members
    // not yet built.
    explicit KindsRun(ReaderChoice choice = ReaderChoice::Workers)
        : converter(Converter::locate(), work.path())
        , reader(ReaderSetup{DocumentReader::locateWorker(), converter, choice})
        , run(reader, lengths)
    {
        // These lengths match the numbers the rows expect: 8552880 has 7 digits, 2125550147 has 10
        // and 14155550123 has 11. They are set before any run starts.
        lengths.set({7, 10, 11});
        // With run as the context object, the connections end when run does. Each batch is
        // appended as it arrives, so found keeps the order in which numbers were reported.
        QObject::connect(&run, &ExtractionRun::numbersFoundWithSources, &run,
                         [this](const QList<FoundNumber>& batch) { found << batch; });
        // Each finished signal overwrites summary, so after several runs it describes only the
        // last one.
        QObject::connect(&run, &ExtractionRun::finished, &run, [this](const RunSummary& s) { summary = s; });
    }

    // Only builds a path inside the inputs folder; the file need not exist yet.
    QString input(const QString& name) const { return inputs.filePath(name); }

    // walked names the files that count as found by walking folders; the files in files but not in
    // walked count as named one by one.
    bool runOver(const QStringList& files, const QSet<QString>& walked = {})
    {
        // The spy is set up before start, so a finished signal is recorded from the moment the run
        // begins.
        QSignalSpy finished(&run, &ExtractionRun::finished);
        // False when start refuses the files or when finished does not come within two minutes.
        return run.start(files, walked) && finished.wait(120000);
    }

    // Lines come out in the order found holds them, so the comparisons below also check the order.
    QStringList sources() const
    {
        QStringList all;
        for (const FoundNumber& number : found)
            all << sourceOf(number);
        return all;
    }

    QTemporaryDir inputs;
    QTemporaryDir work;
    Converter converter;
    DocumentReader reader;
    PhoneLengths lengths;
    ExtractionRun run;
    // found is never cleared, so a KindsRun used for several runs gathers the numbers of all of
    // them.
    QList<FoundNumber> found;
    RunSummary summary;
};

} // namespace

class TestDocumentKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test here runs the worker, so a missing build stops them all at once with one clear
    // message.
    void initTestCase() { QVERIFY2(!DocumentReader::locateWorker().isEmpty(), "the reader worker was not built"); }

    void textInAnyEncodingGivesItsNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");

        const QString csv = u"name,phone\nMüller,212-555-0147\nSøren,+1 415 555 0123\n"_s;
        const QStringList csvSources{u"2125550147 1  2 Müller,212-555-0147"_s,
                                     u"14155550123 1  3 Søren,+1 415 555 0123"_s};
        QTest::newRow("UTF-8 without a mark") << u"a.csv"_s << encoded(csv, QStringEncoder::Utf8, false) << csvSources;
        QTest::newRow("UTF-8 with a mark") << u"a.csv"_s << encoded(csv, QStringEncoder::Utf8, true) << csvSources;
        QTest::newRow("UTF-16, little-endian, with a mark (Notepad's Unicode)")
            << u"a.txt"_s << encoded(csv, QStringEncoder::Utf16LE, true) << csvSources;
        QTest::newRow("UTF-16, big-endian, with a mark")
            << u"a.txt"_s << encoded(csv, QStringEncoder::Utf16BE, true) << csvSources;
        // ASCII characters in UTF-16 little-endian leave every second byte zero, and with no mark
        // that pattern is all the reader has to go on.
        QTest::newRow("UTF-16 without a mark, told by its NULs")
            << u"a.csv"_s << encoded(csv, QStringEncoder::Utf16LE, false) << csvSources;
        QTest::newRow("UTF-32 with a mark") << u"a.tsv"_s << encoded(csv, QStringEncoder::Utf32LE, true) << csvSources;
        // "ü" and the en dash as Windows-1252 writes them: bytes that are not UTF-8.
        QTest::newRow("Windows-1252") << u"letter.txt"_s << QByteArray("Herr M\xfcller \x96 Tel. 212 555 0147\r\n")
                                      << QStringList{u"2125550147 1  1 Herr Müller – Tel. 212 555 0147"_s};
        QTest::newRow("form feeds end pages, in any encoding")
            << u"b.txt"_s << encoded(u"one\f\ntwo 2125550147\n\fthree 855-2880"_s, QStringEncoder::Utf16LE, true)
            << QStringList{u"2125550147 2  1 two 2125550147"_s, u"8552880 3  1 three 855-2880"_s};
        // Without a mark, each character set is told by its own shape, and the line keeps its text.
        const QString russian = u"Офис компании находится в центре Москвы, рядом с метро.\n"
                                u"Телефон приёмной: +7 495 123-45-67, звоните нам по будням.\n"
                                u"Факс 212 555 0147. Спасибо за ваш звонок, мы всегда рады помочь.\n"_s;
        const QStringList russianSources{
            u"74951234567 1  2 Телефон приёмной: +7 495 123-45-67, звоните нам по будням."_s,
            u"2125550147 1  3 Факс 212 555 0147. Спасибо за ваш звонок, мы всегда рады помочь."_s};
        QTest::newRow("UTF-16 without a mark, Cyrillic")
            << u"a.txt"_s << encoded(russian, QStringEncoder::Utf16LE, false) << russianSources;
        QTest::newRow("UTF-32 without a mark")
            << u"a.txt"_s << encoded(russian, QStringEncoder::Utf32BE, false) << russianSources;
        // The single-byte Cyrillic sets share the expected lines with the UTF-16 rows, so the
        // decoded text must match them character for character.
        QTest::newRow("KOI8-R") << u"a.txt"_s << encodedAs(russian, "KOI8-R") << russianSources;
        QTest::newRow("Windows-1251") << u"a.txt"_s << encodedAs(russian, "windows-1251") << russianSources;
        // Its number 03-1234-5678 gives the ten digits 0312345678.
        const QString japanese = u"東京オフィスにお電話ください：03-1234-5678。よろしくお願いします。\n"_s;
        QTest::newRow("Shift-JIS") << u"a.txt"_s << encodedAs(japanese, "Shift_JIS")
                                   << QStringList{u"0312345678 1  1 "_s + japanese.trimmed()};
        const QString chinese = u"请致电我们的办公室：010-6552-1234。谢谢您的来电，我们会尽快回复。\n"_s;
        QTest::newRow("GB18030") << u"a.txt"_s << encodedAs(chinese, "GB18030")
                                 << QStringList{u"01065521234 1  1 "_s + chinese.trimmed()};
        const QString korean = u"서울 사무실로 전화하십시오: 02-3123-4567. 감사합니다. 내일 다시 연락드리겠습니다.\n"_s;
        QTest::newRow("EUC-KR") << u"a.txt"_s << encodedAs(korean, "EUC-KR")
                                << QStringList{u"0231234567 1  1 "_s + korean.trimmed()};
        const QString czech =
            u"Zavolejte nám na číslo 212 555 0147, prosím. Příliš žluťoučký kůň úpěl ďábelské ódy.\n"_s;
        QTest::newRow("ISO-8859-2") << u"a.txt"_s << encodedAs(czech, "ISO-8859-2")
                                    << QStringList{u"2125550147 1  1 "_s + czech.trimmed()};
        QTest::newRow("a log with colour escapes, a bell and a DOS end mark")
            << u"run.log"_s << QByteArray("\x1b[31mCall\x1b[0m (212) 555-0147\x07\nok\x01\n\x1a")
            << QStringList{u"2125550147 1  1 \x1b[31mCall\x1b[0m (212) 555-0147\x07"_s};
        QTest::newRow("a web page in Windows-1251 that names no character set")
            << u"page.html"_s
            << encodedAs(u"<html><body><p>Офис компании находится в центре Москвы, рядом с метро.</p>"
                         u"<p>Телефон приёмной: +7 495 123-45-67, звоните нам по будням.</p></body></html>"_s,
                         "windows-1251")
            << QStringList{u"74951234567 1  2 Телефон приёмной: +7 495 123-45-67, звоните нам по будням."_s};
        // 92 is the full length of the literal. Without it QByteArray would stop at the first NUL
        // and lose the fax number.
        QTest::newRow("a web page with a few NULs")
            << u"page.html"_s
            << QByteArray("<!DOCTYPE html>\n<html><body><p>Call 212 555 0147</p>\0\0<p>Fax 415-555-0123</p>"
                          "</body></html>\n",
                          92)
            << QStringList{u"2125550147 1  1 Call 212 555 0147"_s, u"4155550123 1  2 Fax 415-555-0123"_s};
        // A text file holds what it holds: a few characters and a form feed are no sign of a scanned page.
        QTest::newRow("a short text with a form feed and an empty last page")
            << u"short.txt"_s << QByteArray("a\n\na1\f\n") << QStringList{};
        QTest::newRow("a name the content check finds to be text")
            << u"Contacts export"_s << QByteArray("BEGIN:VCARD\nTEL;TYPE=work:(212) 555-0147\nEND:VCARD\n")
            << QStringList{u"2125550147 1  2 TEL;TYPE=work:(212) 555-0147"_s};
    }
    // Each row writes one file under its name and runs over it alone. "Done." with nothing after
    // it means no file was reported as unreadable.
    void textInAnyEncodingGivesItsNumbers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);

        KindsRun r;
        QVERIFY(writeFile(r.input(name), bytes));
        QVERIFY(r.runOver({r.input(name)}));
        QCOMPARE(r.sources(), expected);
        QCOMPARE(r.summary.message, u"Done."_s);
    }

    // Read again, its text comes from the cache, and is still no scan.
    void aShortTextWithAFormFeedIsTextAlsoFromTheCache()
    {
        // The cache lives in memory and is shared by both runs through the same KindsRun.
        KindsRun r;
        TextCache cache;
        r.run.setTextCache(&cache);
        const QString path = r.input(u"short.txt"_s);
        QVERIFY(writeFile(path, "a\n\na1\f\n"));
        // The first run stores the text and the second takes it from the cache; both must end
        // "Done." with no report for the file.
        for (int run = 0; run < 2; ++run) {
            QVERIFY(r.runOver({path}));
            QCOMPARE(r.summary.message, u"Done."_s);
        }
        // One entry after two runs shows that the second run found the first run's text instead of
        // storing a new one.
        QCOMPARE(cache.count(), 1);
    }

    void everyKindGivesItsNumbersWithWhereTheyStood_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");

        // The part column is empty for body text and names "footnotes" for footnote text; the
        // stored page break puts the fax on page 2.
        QTest::newRow("Word: paragraphs, a table row, a stored page break, footnotes")
            << u"docx"_s << u"letter.docx"_s
            << QStringList{u"2125550147 1  2 Call the desk on (212) 555-0147 today."_s,
                           u"6175550123 1  4 Boston\t617-555-0123"_s,
                           u"4155550199 2  2 Second page: fax 415.555.0199"_s,
                           u"3035550111 2 footnotes 3 Night line 303 555 0111"_s};
        // For sheets the page is the sheet's position and the part its name. The number cell must
        // come out as the digits 2125550147, not in another number format.
        QTest::newRow("Excel: sheets by position and name, a number cell, merged cells")
            << u"xlsx"_s << u"book.xlsx"_s
            << QStringList{u"2125550147 1 sheet Invoices 2 Acme\t2125550147"_s,
                           u"4155550123 1 sheet Invoices 4 Globex\t(415) 555-0123"_s,
                           u"3035550111 2 sheet Staff 1 Merged desk 303-555-0111"_s,
                           u"13035550112 2 sheet Staff 3 13035550112"_s};
        QTest::newRow("PowerPoint: slides and their notes")
            << u"pptx"_s << u"deck.pptx"_s
            << QStringList{u"2125550147 1 slide 1 2 Sales 212-555-0147"_s,
                           u"4155550123 1 notes of slide 1 3 Remember 415 555 0123"_s,
                           u"3035550111 2 slide 2 2 Support 303.555.0111"_s};
        QTest::newRow("OpenDocument text")
            << u"odt"_s << u"memo.odt"_s
            << QStringList{u"2125550147 1  2 Reception: 212 555 0147"_s, u"4155550123 1  4 x\t415-555-0123"_s};
        QTest::newRow("OpenDocument sheet: the value typed, not the one shown")
            << u"ods"_s << u"contacts.ods"_s
            << QStringList{u"2125550147 1 sheet Contacts 3 Acme\t2125550147"_s,
                           u"4155550123 1 sheet Contacts 4 Globex\t415-555-0123"_s};
        QTest::newRow("OpenDocument slides and their notes")
            << u"odp"_s << u"deck.odp"_s
            << QStringList{u"2125550147 1 slide 1 2 Sales 212-555-0147"_s,
                           u"4155550123 1 notes of slide 1 3 Remember 415 555 0123"_s,
                           u"3035550111 2 slide 2 2 Support 303.555.0111"_s};
        QTest::newRow("flat OpenDocument text: spaces, tabs and line breaks written as elements")
            << u"fodt"_s << u"memo.fodt"_s
            << QStringList{u"2125550147 1  2 Desk\t  212 555 0147"_s, u"4155550123 1  3 Fax 415-555-0123"_s};
        QTest::newRow("Word with a web page pasted in as a part of its own")
            << u"altchunk"_s << u"pasted.docx"_s
            << QStringList{u"2125550147 1  1 Before the page: 212-555-0147"_s,
                           u"4155550123 1  2 Pasted: call 415-555-0123"_s, u"3035550111 1  3 Fax\t303.555.0111"_s};
        // Pages follow the spine, so the first number stands on page 2.
        QTest::newRow("EPUB: a chapter a page, in the spine's order; scripts are no text")
            << u"epub"_s << u"book.epub"_s
            << QStringList{u"2125550147 2  3 Call the desk on (212) 555-0147 today."_s,
                           u"6175550123 3  4 Boston\t617-555-0123"_s};
        QTest::newRow("web page: entities, tel: links; scripts, styles and comments are no text")
            << u"html"_s << u"page.html"_s
            << QStringList{u"2125550147 1  2 Call 212 555 0147 & ask"_s, u"13035550111 1  4 +1-303-555-0111"_s,
                           u"4155550123 1  6 Fax\t415-555-0123"_s};
    }
    // Only the row's own kind is written, into this run's inputs folder.
    void everyKindGivesItsNumbersWithWhereTheyStood()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);

        KindsRun r;
        const QString problem = makeDocuments(r.inputs.path(), {kind});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(r.runOver({r.input(name)}));
        QCOMPARE(r.sources(), expected);
        QCOMPARE(r.summary.message, u"Done."_s);
    }

    // The older office formats, written by LibreOffice (tests/data/olderkinds says how).
    void olderKindsGiveTheirNumbersWithWhereTheyStood_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");

        // antiword keeps a paragraph on one line and sets a table's cells between bars.
        QTest::newRow("Word 97-2003: paragraphs, a table, a long paragraph, Cyrillic")
            << u"letter.doc"_s
            << QStringList{
                   u"2125550147 1  5 Call the desk on (212) 555-0147 today."_s,
                   u"6175550123 1  8 |Boston|617-555-0123|"_s,
                   u"4155550199 1  11 A long paragraph that runs on past the width of a terminal line before it "
                   u"names the number of the night desk, which is 415 555 0199."_s,
                   u"74951234567 1  14 Офис в Москве: +7 495 123-45-67, Herr Müller."_s};
        // Rich Text is read as the web page unrtf makes of it, whose table cells are joined by a tab.
        QTest::newRow("Rich Text: the same letter, its markup no numbers")
            << u"letter.rtf"_s
            << QStringList{u"2125550147 1  2 Call the desk on (212) 555-0147 today."_s,
                           u"6175550123 1  4 Boston\t617-555-0123"_s,
                           u"4155550199 1  5 A long paragraph that runs on past the width of a terminal line before it "
                           u"names the number of the night desk, which is 415 555 0199."_s,
                           u"74951234567 1  6 Офис в Москве: +7 495 123-45-67, Herr Müller."_s};
        QTest::newRow("Excel 97-2003: sheets by position and name, number cells as digits")
            << u"book.xls"_s
            << QStringList{u"2125550147 1 sheet Invoices 2 Acme\t2125550147"_s,
                           u"4155550123 1 sheet Invoices 4 Globex\t(415) 555-0123"_s,
                           u"3035550111 2 sheet Staff 1 Desk 303-555-0111"_s,
                           u"13035550112 2 sheet Staff 3 13035550112"_s};
    }
    // The shipped files are read where they lie, from the folder set at build time; nothing is
    // copied.
    void olderKindsGiveTheirNumbersWithWhereTheyStood()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);

        KindsRun r;
        const QString path = QStringLiteral(DLG_OLDERKINDS "/") + name;
        QVERIFY(r.runOver({path}));
        QCOMPARE(r.sources(), expected);
        QCOMPARE(r.summary.message, u"Done."_s);
    }

    // Each copy of a shipped document is changed in one place, as a password or a hostile writer would change it.
    void olderKindsLockedOrBrokenCostOneReport_data()
    {
        // Each reason begins with two spaces and a dash, because it is appended straight after the
        // path in the summary.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Word 97-2003 with its encrypted flag set")
            << u"letter.doc"_s << int(Change::EncryptedFlag) << u"  - password protected or text is protected."_s;
        QTest::newRow("Excel 97-2003 with a password record")
            << u"book.xls"_s << int(Change::PasswordRecord) << u"  - password protected or text is protected."_s;
        QTest::newRow("Word 97-2003 whose directory's sectors loop")
            << u"letter.doc"_s << int(Change::DirectoryLoop) << u"  - damaged or not a Word document."_s;
        QTest::newRow("Excel 97-2003 whose small streams' sectors loop")
            << u"book.xls"_s << int(Change::SmallStreamsLoop) << u"  - damaged or not an Excel workbook."_s;
    }
    void olderKindsLockedOrBrokenCostOneReport()
    {
        QFETCH(QString, name);
        QFETCH(int, change);
        QFETCH(QString, reason);

        // The shipped file is only read. The change is made in memory and written to a copy in the
        // inputs folder, so later rows still start from the untouched document.
        QFile shipped(QStringLiteral(DLG_OLDERKINDS "/") + name);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QByteArray bytes = shipped.readAll();
        // False when the document lacks the place to change, which fails the row before any run.
        QVERIFY(changed(bytes, Change(change)));
        KindsRun r;
        const QString path = r.input(name);
        QVERIFY(writeFile(path, bytes));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(r.runOver({path}));
        QVERIFY(r.found.isEmpty());
        // One report line, the path followed by its reason, with lines ending in CR LF, is the
        // whole of what the run may say.
        QCOMPARE(r.summary.message, u"Done.\r\nThe following files could not be read:\r\n"_s + path + reason);
        // Loops and locks must be given up on quickly; the 20-second bound covers the worker's
        // start as well.
        QVERIFY2(clock.elapsed() < 20000, "a broken document must cost one report, quickly");
    }

    void scansAreRecognisedPageByPage()
    {
        KindsRun r;
        r.run.setRecogniseImagePages(true);
        const QString problem = makeDocuments(r.inputs.path(), {u"png"_s, u"tiff"_s});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Scan first, fax second, so the scan's number leads and the fax's two pages follow.
        QVERIFY(r.runOver({r.input(u"scan.png"_s), r.input(u"fax.tif"_s)}));
        QStringList numbers;
        for (const FoundNumber& number : std::as_const(r.found))
            numbers << u"%1 %2"_s.arg(number.number).arg(number.source.page);
        QCOMPARE(numbers, (QStringList{u"2125550147 1"_s, u"2125550147 1"_s, u"4155550123 2"_s}));

        // Without recognition an image has nothing to give, and says why.
        KindsRun off;
        QVERIFY(off.runOver({r.input(u"scan.png"_s)}));
        QCOMPARE(off.summary.message,
                 u"Done.\r\nThe following files could not be read:\r\n"_s + r.input(u"scan.png"_s) +
                     u"  - an image: text recognition is turned off."_s);
    }

    // A document with nothing written in it says so; only a PDF is taken for a scan.
    void anEmptyDocumentSaysItHoldsNoText()
    {
        KindsRun r;
        r.run.setRecogniseImagePages(true);
        const QString problem = makeDocuments(r.inputs.path(), {u"empty"_s});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The run reports the files in the order they are given, so the expected message lists
        // them in this order.
        const QStringList names{u"empty.docx"_s, u"empty.odt"_s, u"blank.png"_s};
        QStringList files;
        for (const QString& name : names)
            files << r.input(name);
        QVERIFY(r.runOver(files));
        QCOMPARE(r.summary.message,
                 u"Done.\r\nThe following files could not be read:\r\n"_s + files.at(0) +
                     u"  - the document holds no text.\r\n"_s + files.at(1) + u"  - the document holds no text.\r\n"_s +
                     files.at(2) + u"  - no text was recognised in the image."_s);
    }

    // The paragraphs of one table cell are parted as cells are: a number above a postcode stays a number.
    void paragraphsOfOneCellStayApart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The tab between 212-555-0148 and 10001 keeps the postcode out of the number, which stays
        // exactly ten digits.
        QTest::newRow("Word") << u"cells.docx"_s << u"2125550148 1  2 Albany\t212-555-0148\t10001"_s;
        QTest::newRow("OpenDocument text") << u"cells.odt"_s << u"2125550148 1  2 Albany\t212-555-0148\t10001"_s;
        QTest::newRow("OpenDocument sheet")
            << u"cells.ods"_s << u"2125550148 1 sheet Offices 1 Albany\t212-555-0148\t10001"_s;
    }
    void paragraphsOfOneCellStayApart()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        KindsRun r;
        const QString problem = makeDocuments(r.inputs.path(), {u"cells"_s});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(r.runOver({r.input(name)}));
        QCOMPARE(r.sources(), QStringList{expected});
    }

    // A TIFF whose page list leads back to its first page is read once through, and the run goes on to the next.
    void aTiffWhosePagesLoopIsReadOnce()
    {
        KindsRun r;
        r.run.setRecogniseImagePages(true);
        const QString problem = makeDocuments(r.inputs.path(), {u"looping-tiff"_s});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(writeFile(r.input(u"after.txt"_s), "Next 303-555-0100\n"));
        QVERIFY(r.runOver({r.input(u"loop.tif"_s), r.input(u"after.txt"_s)}));
        QStringList numbers;
        for (const FoundNumber& number : std::as_const(r.found))
            numbers << u"%1 %2"_s.arg(number.number).arg(number.source.page);
        // Each page of the looping file gives its number once, and after.txt is still read, its
        // number on its own page 1.
        QCOMPARE(numbers, (QStringList{u"2125550147 1"_s, u"4155550123 2"_s, u"3035550100 1"_s}));
        QCOMPARE(r.summary.message, u"Done."_s);
    }

    // A picture above 100 megapixels is drawn smaller before recognition, as a large PDF page is, and still read.
    void aPictureAbove100MegapixelsIsDrawnSmallerAndRead()
    {
        KindsRun r;
        r.run.setRecogniseImagePages(true);
        const QString problem = makeDocuments(r.inputs.path(), {u"poster"_s});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(r.runOver({r.input(u"poster.png"_s)}));
        QCOMPARE(r.sources(), QStringList{u"2125550147 1  1 Call 212-555-0147 today"_s});
        QCOMPARE(r.summary.message, u"Done."_s);
    }

    void theContentDecidesTheKindNotTheName()
    {
        KindsRun r;
        const QString pdfNamedTxt = r.input(u"notes.txt"_s);
        QVERIFY(writeTextPdf(pdfNamedTxt, {{u"cover"_s}, {u"Call 212-555-0147"_s}}));
        QVERIFY(r.runOver({pdfNamedTxt}));
        // The PDF's first page holds only "cover", so the number is on page 2 even though the name
        // says text.
        QCOMPARE(r.sources(), QStringList{u"2125550147 2  1 Call 212-555-0147"_s});

        KindsRun word;
        // The writers' error text is not shown here; a failure only fails the check.
        QVERIFY(makeDocuments(word.inputs.path(), {u"docx"_s}).isEmpty());
        const QString docxNamedPdf = word.input(u"scan.pdf"_s);
        // Renaming within the same folder keeps the content and changes only the name the reader
        // sees.
        QVERIFY(QFile::rename(word.input(u"letter.docx"_s), docxNamedPdf));
        QVERIFY(word.runOver({docxNamedPdf}));
        // Four is the count the docx row expects for letter.docx, so the whole letter was read
        // despite its name.
        QCOMPARE(word.found.size(), 4);
        QCOMPARE(word.found.first().number, u"2125550147"_s);

        // pdftotext, when it is the chosen reader, reads PDFs only: the same file is read as what it is all the same.
        KindsRun chosen(ReaderChoice::Pdftotext);
        QVERIFY(chosen.runOver({docxNamedPdf}));
        QCOMPARE(chosen.sources(), word.sources());
        QCOMPARE(chosen.summary.message, u"Done."_s);
    }

    void damagedAndHostileDocumentsCostOneReport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a truncated Word document") << u"cut.docx"_s << u"  - damaged or not a Word document."_s;
        QTest::newRow("an entity bomb inside a workbook")
            << u"laughs.xlsx"_s << u"  - damaged or not an Excel workbook."_s;
        QTest::newRow("XML nested too deep") << u"deep.docx"_s << u"  - damaged or not a Word document."_s;
        QTest::newRow("a run of text past what is read in one piece")
            << u"long-run.docx"_s
            << u"  - refused: one run of its text is longer than 10 MB, more than the reader reads in one piece."_s;
        QTest::newRow("a zip bomb") << u"bomb.xlsx"_s << u"  - refused: it would unpack to more than 256 MiB."_s;
        QTest::newRow("a Word document locked with a password")
            << u"locked.docx"_s << u"  - password protected or text is protected."_s;
        QTest::newRow("a picture too large to decode")
            << u"huge.png"_s << u"  - refused: the picture is too large to read."_s;
    }
    void damagedAndHostileDocumentsCostOneReport()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // The hostile files are written once, for the first row that needs them, and later rows
        // reuse them. They are written again when a row's file is missing.
        if (m_hostile.path().isEmpty() || !QFile::exists(m_hostile.filePath(name))) {
            const QString problem = makeDocuments(m_hostile.path(), {u"hostile"_s});
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        KindsRun r;
        // With recognition off, a picture would be turned away as an image before it is decoded,
        // so the size refusal for huge.png could not be reached.
        r.run.setRecogniseImagePages(true);
        QElapsedTimer clock;
        clock.start();
        const QString path = m_hostile.filePath(name);
        QVERIFY(r.runOver({path}));
        QVERIFY(r.found.isEmpty());
        QCOMPARE(r.summary.message, u"Done.\r\nThe following files could not be read:\r\n"_s + path + reason);
        QVERIFY2(clock.elapsed() < 20000, "a hostile document must be refused quickly");
    }

    void otherKindsAreCountedInWalkedFoldersAndNamedOneByOne()
    {
        KindsRun r;
        const QString program = r.input(u"tool"_s);
        const QString sound = r.input(u"song.ogg"_s);
        const QString named = r.input(u"named.bin"_s);
        const QString fakePdf = r.input(u"fake.pdf"_s);
        const QString text = r.input(u"notes.md"_s);
        // The explicit lengths keep the bytes after the embedded NULs.
        QVERIFY(writeFile(program,
                          QByteArray("\x7f"
                                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0",
                                     18)));
        QVERIFY(writeFile(sound, QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0\x01\0\0\0", 18)));
        QVERIFY(writeFile(named, QByteArray("\0\x01\x02\x03\x04\x05\x06\x07", 8)));
        QVERIFY(writeFile(fakePdf, QByteArray("\0\x01\x02\x03\x04\x05\x06\x07", 8)));
        QVERIFY(writeFile(text, "# Desk\n\nCall 855-2880\n"));

        // named.bin is the only file given but not walked. Of the walked ones, the two of other
        // kinds are counted, fake.pdf keeps its own report, and notes.md is read.
        QVERIFY(r.runOver({program, sound, named, fakePdf, text}, {program, sound, fakePdf, text}));
        QCOMPARE(r.sources(), QStringList{u"8552880 1  3 Call 855-2880"_s});
        // A listed ".pdf" keeps its answer, walked or not; a file named one by one gets its own line.
        QCOMPARE(r.summary.message,
                 u"Done.\r\nThe following files could not be read:\r\n"_s + named +
                     u"  - not a kind of document Dialgleaner reads.\r\n"_s + fakePdf +
                     u"  - damaged or not a PDF file.\r\n2 files of other kinds were skipped."_s);
        // Only the two walked files of other kinds are counted; the file named one by one has its
        // own line instead.
        QCOMPARE(r.summary.otherKindsSkipped, 2);
    }

private:
    // Lives as long as the test object, so files written for one row stay there for later rows.
    QTemporaryDir m_hostile; // made once: writing a bomb takes a while
};

// Creates a core application without a GUI; QSignalSpy::wait needs its event loop to receive the
// run's signals.
QTEST_GUILESS_MAIN(TestDocumentKinds)
#include "tst_documentkinds.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "extractionrun.h"
#include "testfiles.h"
#include "testpdfs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Writes text in one of Qt's Unicode encodings, with or without the byte order mark.
QByteArray encoded(const QString& text, QStringEncoder::Encoding encoding, bool withMark)
{
    QStringEncoder encoder(encoding, withMark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

// Writes the documents of kinds into folder with the real writers; returns what went wrong, "" when nothing did.
QString makeDocuments(const QString& folder, const QStringList& kinds)
{
    QProcess writer;
    writer.start(u"/usr/bin/python3"_s, QStringList{QStringLiteral(DLG_MAKEDOCUMENTS), folder} + kinds);
    if (!writer.waitForFinished(120000) || writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return QString::fromUtf8(writer.readAllStandardError()) + writer.errorString();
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
    explicit KindsRun(ReaderChoice choice = ReaderChoice::Workers)
        : converter(Converter::locate(), work.path())
        , reader(ReaderSetup{DocumentReader::locateWorker(), converter, choice})
        , run(reader, lengths)
    {
        lengths.set({7, 10, 11});
        QObject::connect(&run, &ExtractionRun::numbersFoundWithSources, &run,
                         [this](const QList<FoundNumber>& batch) { found << batch; });
        QObject::connect(&run, &ExtractionRun::finished, &run, [this](const RunSummary& s) { summary = s; });
    }

    QString input(const QString& name) const { return inputs.filePath(name); }

    bool runOver(const QStringList& files, const QSet<QString>& walked = {})
    {
        QSignalSpy finished(&run, &ExtractionRun::finished);
        return run.start(files, walked) && finished.wait(120000);
    }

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
    QList<FoundNumber> found;
    RunSummary summary;
};

} // namespace

class TestDocumentKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("UTF-16 without a mark, told by its NULs")
            << u"a.csv"_s << encoded(csv, QStringEncoder::Utf16LE, false) << csvSources;
        QTest::newRow("UTF-32 with a mark") << u"a.tsv"_s << encoded(csv, QStringEncoder::Utf32LE, true) << csvSources;
        // "ü" and the en dash as Windows-1252 writes them: bytes that are not UTF-8.
        QTest::newRow("Windows-1252") << u"letter.txt"_s << QByteArray("Herr M\xfcller \x96 Tel. 212 555 0147\r\n")
                                      << QStringList{u"2125550147 1  1 Herr Müller – Tel. 212 555 0147"_s};
        QTest::newRow("form feeds end pages, in any encoding")
            << u"b.txt"_s << encoded(u"one\f\ntwo 2125550147\n\fthree 855-2880"_s, QStringEncoder::Utf16LE, true)
            << QStringList{u"2125550147 2  1 two 2125550147"_s, u"8552880 3  1 three 855-2880"_s};
        QTest::newRow("a name the content check finds to be text")
            << u"Contacts export"_s << QByteArray("BEGIN:VCARD\nTEL;TYPE=work:(212) 555-0147\nEND:VCARD\n")
            << QStringList{u"2125550147 1  2 TEL;TYPE=work:(212) 555-0147"_s};
    }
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

    void everyKindGivesItsNumbersWithWhereTheyStood_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("Word: paragraphs, a table row, a stored page break, footnotes")
            << u"docx"_s << u"letter.docx"_s
            << QStringList{u"2125550147 1  2 Call the desk on (212) 555-0147 today."_s,
                           u"6175550123 1  4 Boston\t617-555-0123"_s,
                           u"4155550199 2  2 Second page: fax 415.555.0199"_s,
                           u"3035550111 2 footnotes 3 Night line 303 555 0111"_s};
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
        QTest::newRow("web page: entities, tel: links; scripts, styles and comments are no text")
            << u"html"_s << u"page.html"_s
            << QStringList{u"2125550147 1  2 Call 212 555 0147 & ask"_s, u"13035550111 1  4 +1-303-555-0111"_s,
                           u"4155550123 1  6 Fax\t415-555-0123"_s};
    }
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

    void scansAreRecognisedPageByPage()
    {
        KindsRun r;
        r.run.setRecogniseImagePages(true);
        const QString problem = makeDocuments(r.inputs.path(), {u"png"_s, u"tiff"_s});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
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
        QCOMPARE(r.sources(), QStringList{u"2125550147 2  1 Call 212-555-0147"_s});

        KindsRun word;
        QVERIFY(makeDocuments(word.inputs.path(), {u"docx"_s}).isEmpty());
        const QString docxNamedPdf = word.input(u"scan.pdf"_s);
        QVERIFY(QFile::rename(word.input(u"letter.docx"_s), docxNamedPdf));
        QVERIFY(word.runOver({docxNamedPdf}));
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
        if (m_hostile.path().isEmpty() || !QFile::exists(m_hostile.filePath(name))) {
            const QString problem = makeDocuments(m_hostile.path(), {u"hostile"_s});
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        KindsRun r;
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
        QVERIFY(writeFile(program,
                          QByteArray("\x7f"
                                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0",
                                     18)));
        QVERIFY(writeFile(sound, QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0\x01\0\0\0", 18)));
        QVERIFY(writeFile(named, QByteArray("\0\x01\x02\x03\x04\x05\x06\x07", 8)));
        QVERIFY(writeFile(fakePdf, QByteArray("\0\x01\x02\x03\x04\x05\x06\x07", 8)));
        QVERIFY(writeFile(text, "# Desk\n\nCall 855-2880\n"));

        QVERIFY(r.runOver({program, sound, named, fakePdf, text}, {program, sound, fakePdf, text}));
        QCOMPARE(r.sources(), QStringList{u"8552880 1  3 Call 855-2880"_s});
        // A listed ".pdf" keeps its answer, walked or not; a file named one by one gets its own line.
        QCOMPARE(r.summary.message,
                 u"Done.\r\nThe following files could not be read:\r\n"_s + named +
                     u"  - not a kind of document Dialgleaner reads.\r\n"_s + fakePdf +
                     u"  - damaged or not a PDF file.\r\n2 files of other kinds were skipped."_s);
        QCOMPARE(r.summary.otherKindsSkipped, 2);
    }

private:
    QTemporaryDir m_hostile; // made once: writing a bomb takes a while
};

QTEST_GUILESS_MAIN(TestDocumentKinds)
#include "tst_documentkinds.moc"

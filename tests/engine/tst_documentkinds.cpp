// SPDX-License-Identifier: GPL-3.0-or-later
#include "extractionrun.h"
#include "testfiles.h"
#include "testpdfs.h"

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
    KindsRun()
        : converter(Converter::locate(), work.path())
        , reader(ReaderSetup{DocumentReader::locateWorker(), converter})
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

    void theContentDecidesTheKindNotTheName()
    {
        KindsRun r;
        const QString pdfNamedTxt = r.input(u"notes.txt"_s);
        QVERIFY(writeTextPdf(pdfNamedTxt, {{u"cover"_s}, {u"Call 212-555-0147"_s}}));
        QVERIFY(r.runOver({pdfNamedTxt}));
        QCOMPARE(r.sources(), QStringList{u"2125550147 2  1 Call 212-555-0147"_s});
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
};

QTEST_GUILESS_MAIN(TestDocumentKinds)
#include "tst_documentkinds.moc"

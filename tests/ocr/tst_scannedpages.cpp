// SPDX-License-Identifier: GPL-3.0-or-later
#include "converterprocesses.h"
#include "documentreader.h"
#include "extractionrun.h"
#include "scannedpages.h"
#include "testpdfs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The message printed after a file's path when none of its pages gives readable text; the data
// rows put "%1" before it, to be filled with the path.
const QString R1 = u"  - text unreadable. Please view the file yourself to see if it is really a scanned image of text "
                   "and not proper PDF text."_s;

// FirstScan and SecondScan are drawn as scans, while TextPage is real PDF text; mixing them checks
// page order across both kinds of page.
const QStringList FirstScan{u"Orders: (503) 555-0178"_s, u"Fax back to 503.555.0179"_s};
const QStringList TextPage{u"Head office 212-555-0147"_s};
const QStringList SecondScan{u"Accounts: 1-888-555-0105"_s};
// Names ending in "ß" just before a number: English recognition reads the letter as an 8 ("Vof8"), which the blanks
// that the scanner drops then join to the number.
const QStringList GermanScan{
    u"Herr Voß 030 5550 1791"_s,  u"Familie Strauß 030 5550 1792"_s, u"Büro Heß 0641 555 0194"_s,
    u"Frau Weiß 0641 555 0195"_s, u"Spieß 0641 555 0196"_s,          u"Maß 030 5550 1793"_s,
    u"Fuß 030 5550 1794"_s,       u"Gruß 030 5550 1795"_s,           u"Kloß 030 5550 1796"_s};
// One 11-digit number for each GermanScan line in the same order, with the blanks taken out.
const QByteArray GermanNumbers("03055501791\n03055501792\n06415550194\n06415550195\n06415550196\n03055501793\n"
                               "03055501794\n03055501795\n03055501796\n");

} // namespace

// Scanned pages read end to end: the real reader workers recognise them inside a run and in dialgleaner-cli.
class TestScannedPages : public QObject
{
    Q_OBJECT

private:
    // Writes the pages to a file in the shared folder and returns its path; a failed write ends
    // the test program.
    QString pdf(const QString& name, const QList<TestPdfPage>& pages)
    {
        const QString path = m_folder.filePath(name);
        if (!writePdf(path, pages))
            qFatal("cannot write a fixture");
        return path;
    }

    // Runs the built dialgleaner-cli over paths, with its own settings, and returns its exit status.
    int cli(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        // A fresh config folder through XDG_CONFIG_HOME keeps each run from reading or changing
        // any other settings.
        QTemporaryDir config;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(DIALGLEANER_CLI_PATH), arguments);
        // A run that lasts beyond five minutes or crashes gives -1, which matches no expected
        // status.
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        if (out)
            *out = process.readAllStandardOutput();
        if (err)
            *err = process.readAllStandardError();
        return process.exitCode();
    }

    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void pagesGiveTheirNumbersInPageOrder_data()
    {
        QTest::addColumn<QList<TestPdfPage>>("pages");
        QTest::addColumn<bool>("recognise");
        QTest::addColumn<QByteArray>("numbers");
        QTest::addColumn<QByteArray>("errors");
        const QList<TestPdfPage> scanned{{{}, drawScan(FirstScan)}};
        const QList<TestPdfPage> mixed{
            {{}, drawScan(FirstScan, {200})}, {TextPage, {}}, {{}, drawScan(SecondScan, {300, 12, 0.6, 0.004})}};
        // "%1" is left in place so that the test can fill in the actual file path afterwards.
        const QByteArray unreadable = (u"%1"_s + R1 + u'\n').toUtf8();

        QTest::newRow("scanned page") << scanned << true << QByteArray("5035550178\n5035550179\n") << QByteArray();
        // Without recognition, a file of only a scan gives no numbers, exit status 1 and the
        // unreadable message.
        QTest::newRow("scanned page, no recognition") << scanned << false << QByteArray() << unreadable;
        QTest::newRow("scans around a text page")
            << mixed << true << QByteArray("5035550178\n5035550179\n2125550147\n18885550105\n") << QByteArray();
        // Without recognition, the text page alone still yields its number and the file counts as
        // readable, so no message appears.
        QTest::newRow("scans around a text page, no recognition")
            << mixed << false << QByteArray("2125550147\n") << QByteArray();
        QTest::newRow("sheets fed upside down and turned")
            << QList<TestPdfPage>{{{}, drawScan(FirstScan, {.quarterTurns = 2})},
                                  {{}, drawScan(SecondScan, {.dpi = 200, .quarterTurns = 3})}}
            << true << QByteArray("5035550178\n5035550179\n18885550105\n") << QByteArray();
        // A blank scan stays unreadable even with recognition, since recognising it gives no text.
        QTest::newRow("blank scan stays unreadable")
            << QList<TestPdfPage>{{{}, drawScan({}, {200, 12, 0, 0.002})}} << true << QByteArray() << unreadable;
    }
    void pagesGiveTheirNumbersInPageOrder()
    {
        QFETCH(QList<TestPdfPage>, pages);
        QFETCH(bool, recognise);
        QFETCH(QByteArray, numbers);
        QFETCH(QByteArray, errors);
        const QString path = pdf(u"document.pdf"_s, pages);

        QStringList arguments{u"-l"_s, u"10,11"_s, path};
        if (!recognise)
            arguments.prepend(u"--no-ocr"_s);
        QByteArray out;
        QByteArray err;
        // Status 0 when no error output is expected, 1 otherwise.
        QCOMPARE(cli(arguments, &out, &err), errors.isEmpty() ? 0 : 1);
        QCOMPARE(out, numbers);
        QCOMPARE(err, errors.isEmpty() ? QByteArray() : QString::fromUtf8(errors).arg(path).toUtf8());
    }

    void recognisedNumbersSayWhereTheyStand()
    {
        const QString path =
            pdf(u"sources.pdf"_s,
                {{{}, drawScan(FirstScan, {200})}, {TextPage, {}}, {{}, drawScan(SecondScan, {300, 12, 0.6, 0.004})}});
        QByteArray out;
        // TSV output starts with a header row and then has 13 tab-separated fields per number.
        QCOMPARE(cli({u"--format"_s, u"tsv"_s, u"-l"_s, u"10,11"_s, path}, &out), 0);
        QStringList rows = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.takeFirst(),
                 u"number\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tlocation"_s);
        // Number, page, line, and a piece of the line recognition gives (its first letters may come out otherwise).
        const QList<QStringList> expected{
            {u"5035550178"_s, u"1"_s, u"1"_s, u"(503) 555-0178"_s},
            {u"5035550179"_s, u"1"_s, u"2"_s, u"back to 503.555.0179"_s},
            {u"2125550147"_s, u"2"_s, u"1"_s, u"Head office 212-555-0147"_s},
            {u"18885550105"_s, u"3"_s, u"1"_s, u"1-888-555-0105"_s},
        };
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QStringList fields = rows[i].split(u'\t');
            QCOMPARE(fields.size(), 13);
            QCOMPARE(fields[0], expected[i][0]);
            QCOMPARE(fields[1], path);
            QCOMPARE(fields[4], expected[i][1]);
            QCOMPARE(fields[5], QString()); // a PDF's pages have no names
            QCOMPARE(fields[6], expected[i][2]);
            // Recognition may get the first letters of a line wrong, so only a piece of the text
            // is checked.
            QVERIFY2(fields[7].contains(expected[i][3]), qPrintable(rows[i]));
        }
    }

    void pagesAreReadInTheLanguagesAsked_data()
    {
        QTest::addColumn<QString>("languages");
        QTest::addColumn<bool>("readRight");
        QTest::newRow("English only") << u"eng"_s << false;
        QTest::newRow("German") << u"deu"_s << true;
        QTest::newRow("German, then English") << u"deu+eng"_s << true;
    }
    void pagesAreReadInTheLanguagesAsked()
    {
        QFETCH(QString, languages);
        QFETCH(bool, readRight);
        ScanLook look;
        look.pointSize = 11;
        const QString path = pdf(u"Rechnung.pdf"_s, {{{}, drawScan(GermanScan, look)}});
        QByteArray out;
        // "-l 11" because every German number has 11 digits.
        QCOMPARE(cli({u"--ocr-lang"_s, languages, u"-l"_s, u"11"_s, path}, &out), 0);
        if (readRight)
            QCOMPARE(out, GermanNumbers);
        else
            QVERIFY2(out != GermanNumbers, "English recognition read the German page right: the test proves nothing");
    }

    void missingLanguagesAreRefusedNamingTheirPackages_data()
    {
        QTest::addColumn<QString>("languages");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Status 3 stands for languages that are not installed; two missing codes are joined with
        // "and" and keep their order, and an underscore becomes a hyphen in the package name.
        QTest::newRow("one missing") << u"eng+xyz"_s << 3
                                     << u"The recognition language xyz is not installed (install the package "
                                        "tesseract-ocr-xyz)."_s;
        QTest::newRow("two missing")
            << u"chi_sim+eng+xyz"_s << 3
            << u"The recognition languages chi_sim and xyz are not installed (install the packages "
               "tesseract-ocr-chi-sim and tesseract-ocr-xyz)."_s;
        // Status 2 stands for a list that is not a list of language codes at all.
        QTest::newRow("no language code") << u"../eng"_s << 2 << u"no list of language codes"_s;
        QTest::newRow("empty") << QString() << 2 << u"no list of language codes"_s;
    }
    void missingLanguagesAreRefusedNamingTheirPackages()
    {
        QFETCH(QString, languages);
        QFETCH(int, status);
        QFETCH(QString, error);
        const QString path = pdf(u"text.pdf"_s, {{TextPage, {}}});
        QByteArray out;
        QByteArray err;
        QCOMPARE(cli({u"--ocr-lang"_s, languages, path}, &out, &err), status);
        QVERIFY2(QString::fromUtf8(err).contains(error), err.constData());
        QCOMPARE(out, QByteArray());
        // Without recognition no language is needed.
        if (status == 3)
            QCOMPARE(cli({u"--no-ocr"_s, u"--ocr-lang"_s, languages, u"-l"_s, u"10"_s, path}, &out), 0);
        QCOMPARE(out, status == 3 ? QByteArray("2125550147\n") : QByteArray());
    }

    void recognitionIsLoadedOnlyWhenAPageNeedsIt()
    {
        QTemporaryDir work;
        DocumentReader reader(ReaderSetup{DocumentReader::locateWorker(), Converter(Converter::locate(), work.path()),
                                          ReaderChoice::Workers, 60});
        // Starts one job for the whole document, waits up to two minutes for it to finish and
        // returns its text, or empty text on a timeout.
        const auto read = [&](const QString& path) {
            ReadJob* job = reader.start({path, QString(), PageRange::WholeDocument, true, {}});
            QSignalSpy finished(job, &ReadJob::finished);
            return finished.wait(120000) ? finished.first().first().value<ReadResult>().text : QByteArray();
        };
        // The memory map of the one worker: which libraries it has loaded.
        const auto workerMap = [] {
            const QStringList workers = readerWorkersOfThisProcess();
            // The PID is the first blank-separated field of the first worker entry; unless there
            // is exactly one worker, the map is empty and the checks that follow fail.
            QFile maps(u"/proc/%1/maps"_s.arg(workers.value(0).section(u' ', 0, 0)));
            return workers.size() == 1 && maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
        };

        // After a text-only PDF the worker must not yet have loaded the recognition plugin or the
        // Tesseract library.
        QVERIFY(read(pdf(u"text.pdf"_s, {{TextPage, {}}})).contains("212-555-0147"));
        const QByteArray before = workerMap();
        QVERIFY(before.contains("dialgleaner-reader"));
        QVERIFY(!before.contains("dialgleaner-ocr.so"));
        QVERIFY(!before.contains("libtesseract"));

        // After a scanned page, both are loaded, so recognition is loaded only when a page first
        // needs it.
        QVERIFY(read(pdf(u"scan.pdf"_s, {{{}, drawScan(FirstScan)}})).contains("503.555.0179"));
        const QByteArray after = workerMap();
        QVERIFY(after.contains("dialgleaner-ocr.so"));
        QVERIFY(after.contains("libtesseract"));
    }

    void stopDuringRecognitionEndsTheRunAtOnce()
    {
        QList<TestPdfPage> pages;
        // Twelve pages of thirty lines keep recognition busy long enough for the stop to arrive in
        // the middle of a page.
        for (int i = 0; i < 12; ++i)
            pages.append({{}, drawScan(QStringList(30, u"Line %1 with a number 212 555 0147 in it"_s.arg(i)))});
        const QString path = pdf(u"long scan.pdf"_s, pages);

        QTemporaryDir work;
        DocumentReader reader(ReaderSetup{DocumentReader::locateWorker(), Converter(Converter::locate(), work.path()),
                                          ReaderChoice::Workers, 60});
        PhoneLengths lengths;
        // Only 10-digit numbers are sought.
        lengths.set({10});
        ExtractionRun run(reader, lengths);
        run.setRecogniseImagePages(true);
        QSignalSpy recognising(&run, &ExtractionRun::pageRecognising);
        QSignalSpy finished(&run, &ExtractionRun::finished);
        QVERIFY(run.start({path}));
        QVERIFY(recognising.wait(120000));
        QCOMPARE(recognising.first().at(0).toInt(), 0);
        QCOMPARE(recognising.first().at(1).toInt(), 1);
        // The first pageRecognising signal carries 0, 1 and 12, the last being the document's page
        // count.
        QCOMPARE(recognising.first().at(2).toInt(), 12);

        run.stop();
        // The worker is killed, not waited for: nothing of it outlives the stop.
        QCOMPARE(readerWorkersOfThisProcess(), QStringList());
        // finished may already have been emitted during stop(); otherwise the test waits up to
        // five seconds for it.
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        const auto summary = finished.first().first().value<RunSummary>();
        QVERIFY(summary.stopped);
        // The only file was stopped partway through, so none counts as done.
        QCOMPARE(summary.filesDone, 0);
    }
};

QTEST_MAIN(TestScannedPages)
#include "tst_scannedpages.moc"

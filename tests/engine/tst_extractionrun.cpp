// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversionfolders.h"
#include "converterprocesses.h"
#include "disktextcache.h"
#include "enforcedpermissions.h"
#include "errorreport.h"
#include "extractionrun.h"
#include "numberscan.h"
#include "phonematcher.h"
#include "standinreader.h"
#include "testfiles.h"
#include "testpdfs.h"
#include "textcache.h"
#include "textreading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each reason is appended straight after a file's path in the final message, so it carries its own
// two leading spaces and dash. Expected messages are built as path + reason, with "\r\n" between
// entries. R1 is the reason given for a text-unreadable file.
const QString R1 =
    u"  - text unreadable. Please view the file yourself to see if it is really a scanned image of text and "
    "not proper PDF text."_s;
// R2 follows a protected file read without a password and R3 one read with a wrong password, as
// the rows of eachFailureIsNamedHonestly show.
const QString R2 = u"  - password protected or text is protected."_s;
const QString R3 = u"  - invalid password or no password protected."_s;

// Builds pageCount pages of 40 filler lines each and appends lastLine to the final page, so that
// page holds 41 lines. The tests that use it expect lastLine to be the only source of a number.
// pageCount must be at least 1, because last() needs a page to exist.
QList<QStringList> pagesOfFiller(int pageCount, const QString& lastLine)
{
    QList<QStringList> pages;
    for (int p = 0; p < pageCount; ++p) {
        QStringList lines;
        for (int l = 0; l < 40; ++l)
            lines << u"Filler text on page %1, line %2 of the report, room 101."_s.arg(p + 1).arg(l + 1);
        pages << lines;
    }
    // Putting the wanted line on the last page makes a file's number arrive only once its whole
    // document has been read, which the ordering and stop tests rely on.
    pages.last() << lastLine;
    return pages;
}

} // namespace

// A run over files in a folder of their own, recording what it reports. Every run also checks that the input
// folder came out unchanged and that the converter's work folder is empty again.
class RunFixture : public ConversionFolders
{
public:
    // The converter uses the located converter program and the base class's work folder. The
    // reader gets the worker program, that converter, the reader choice and the per-page timeout
    // in seconds. The run reads through the reader and takes its lengths from this fixture's
    // lengths.
    explicit RunFixture(ReaderChoice choice = ReaderChoice::Workers,
                        QString workerProgram = DocumentReader::locateWorker(), int pageTimeoutSeconds = 60)
        : converter(Converter::locate(), work.path())
        , reader(ReaderSetup{std::move(workerProgram), converter, choice, pageTimeoutSeconds})
        , run(reader, lengths)
    {
        // Defaults to lengths 7 and 10; most tests replace them through lengths.set before
        // starting.
        lengths.set({7, 10});
        // Each batch is recorded three ways: as one group in batches, flattened into numbers, and
        // with its sources in withSources. waitForEnd later requires numbers and the numbers
        // inside withSources to agree.
        QObject::connect(&run, &ExtractionRun::numbersFoundWithSources, &run, [this](const QList<FoundNumber>& batch) {
            QStringList found;
            for (const FoundNumber& number : batch)
                found << number.number;
            batches << found;
            numbers << found;
            withSources << batch;
        });
        // The total reported with each file must equal the size of the list given to begin. A run
        // started without begin would therefore be compared against a stale list.
        QObject::connect(&run, &ExtractionRun::fileDone, &run, [this](int done, int total) {
            doneCounts << done;
            QCOMPARE(total, static_cast<int>(files.size()));
        });
        // Keeps the last summary and counts finished signals, so the tests can check that a run
        // finished exactly once.
        QObject::connect(&run, &ExtractionRun::finished, &run, [this](const RunSummary& s) {
            summary = s;
            ++finishedCount;
        });
    }

    // Writes a text PDF into the input folder; each inner list is one page's lines. A failed write
    // aborts the whole test program through qFatal, not just the current test.
    QString textPdf(const QString& name, const QList<QStringList>& pages)
    {
        const QString file = input(name);
        if (!writeTextPdf(file, pages))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

    // Starts a run over files.
    bool begin(const QStringList& list)
    {
        // The snapshot is taken before start, so anything the run does to the inputs shows up in
        // waitForEnd. Tests that change inputs on purpose between runs call takeSnapshot again.
        files = list;
        takeSnapshot();
        return run.start(files);
    }

    // Waits for the run's end and checks that it left the inputs and the work folder as they were.
    bool waitForEnd()
    {
        // The spy only sees signals sent after it exists, so a finished signal that arrived
        // already is detected through finishedCount. That is why tests reset finishedCount to 0
        // before starting another run. Otherwise this waits up to 120 seconds.
        QSignalSpy finishedSpy(&run, &ExtractionRun::finished);
        if (finishedCount == 0 && !finishedSpy.wait(120000))
            return false;
        // Any difference between the input folder now and the snapshot fails the run and is
        // printed as a warning.
        const FolderSnapshot after = FolderSnapshot::take(inputs.path());
        if (!(after == before)) {
            qWarning("input folder changed:\n%s", qPrintable(after.differencesFrom(before)));
            return false;
        }
        // The converter's work folder must be empty again, so every converter output has been
        // removed by the time the run finishes.
        if (!folderEntries(work.path()).isEmpty()) {
            qWarning("converter output left behind");
            return false;
        }
        // Rebuilds the bare numbers from withSources. A test that clears one of numbers and
        // withSources must also clear the other, or this check fails.
        QStringList sourced;
        for (const FoundNumber& number : std::as_const(withSources))
            sourced << number.number;
        if (sourced != numbers) {
            qWarning("the numbers with sources differ from the numbers");
            return false;
        }
        return true;
    }

    // begin's result short-circuits the wait: a run that refuses to start fails at once instead of
    // waiting two minutes.
    bool runOver(const QStringList& list) { return begin(list) && waitForEnd(); }

    // Members are constructed in declaration order. The reader needs the converter, and the run
    // needs the reader and lengths, so reordering these four would hand unconstructed objects to
    // constructors.
    Converter converter;
    DocumentReader reader;
    PhoneLengths lengths;
    ExtractionRun run;

    // The list from the last begin; the fileDone handler compares each reported total against its
    // size.
    QStringList files;
    // One entry per numbersFoundWithSources signal, which shows how a file's numbers were split
    // into batches.
    QList<QStringList> batches;
    QStringList numbers;
    QList<FoundNumber> withSources;
    // Every done count reported, in arrival order; tests expect 1, 2, 3… one per finished file.
    QList<int> doneCounts;
    RunSummary summary;
    int finishedCount = 0;
};

// Every test slot builds its own fixture, so no run, reader or cache state carries over from one
// test to the next.
class TestExtractionRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Skips the whole class when no converter program is found, because every RunFixture
    // constructs its converter from Converter::locate().
    void initTestCase()
    {
        if (Converter::locate().isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    // The pattern matches every message, so any warning fails the current test. This includes the
    // qWarning calls in waitForEnd, which both explain and cause the failure.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // Rows give the unreadable files, whether the run was stopped and the expected message. Lines
    // are joined with "\r\n". The stop line uses the counts 2 and 7 that finalMessage passes in.
    void finalMessage_data()
    {
        QTest::addColumn<QList<UnreadableFile>>("unreadable");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("message");

        // The third field of UnreadableFile is left empty in all three, so only path and reason
        // shape the message.
        const UnreadableFile a{u"/docs/a.pdf"_s, UnreadableReason::Protected, {}};
        const UnreadableFile b{u"/docs/scan b.pdf"_s, UnreadableReason::TextUnreadable, {}};
        const UnreadableFile c{u"/docs/c.pdf"_s, UnreadableReason::InvalidPassword, {}};
        // With nothing unreadable and no stop, the message is the bare "Done." with no heading.
        QTest::newRow("every file read") << QList<UnreadableFile>() << false << u"Done."_s;
        QTest::newRow("one unreadable") << QList<UnreadableFile>{a} << false
                                        << u"Done.\r\nThe following files could not be read:\r\n/docs/a.pdf"_s + R2;
        // Files are listed in the order given, b before c, each path followed directly by its
        // reason.
        QTest::newRow("two unreadable") << QList<UnreadableFile>{b, c} << false
                                        << u"Done.\r\nThe following files could not be read:\r\n/docs/scan b.pdf"_s +
                R1 + u"\r\n/docs/c.pdf"_s + R3;
        QTest::newRow("stopped") << QList<UnreadableFile>{a} << true
                                 << u"Done.\r\nThe following files could not be read:\r\n/docs/a.pdf"_s + R2 +
                u"\r\nStopped after 2 of 7 files."_s;
    }

    void finalMessage()
    {
        QFETCH(QList<UnreadableFile>, unreadable);
        QFETCH(bool, stopped);
        QFETCH(QString, message);
        // The leading :: picks the free function, because this test slot has the same name. It is
        // called with 2 files done out of 7.
        QCOMPARE(::finalMessage(unreadable, stopped, 2, 7), message);
    }

    // set drops lengths outside 5 to 20 and the duplicate: {4, 5, 10, 20, 21, 10} gives {5, 10,
    // 20}. Ticking 7 adds it, unticking 5 removes it, and ticking 25 is ignored, leaving {7, 10,
    // 20}.
    void phoneLengthsKeepOnlyFiveToTwenty()
    {
        PhoneLengths lengths;
        lengths.set({4, 5, 10, 20, 21, 10});
        QCOMPARE(lengths.toList(), (QList<int>{5, 10, 20}));
        lengths.setTicked(7, true);
        lengths.setTicked(5, false);
        lengths.setTicked(25, true);
        QCOMPARE(lengths.toList(), (QList<int>{7, 10, 20}));
        QVERIFY(lengths.contains(7));
        QVERIFY(!lengths.contains(0));
        QVERIFY(!lengths.contains(5));
    }

    // One file of each kind in a single run, with lengths 5, 7 and 10. The "(12) 34-56" line adds
    // nothing to the expected numbers.
    void eachKindOfFileIsReportedAsItShouldBe()
    {
        RunFixture f;
        f.lengths.set({5, 7, 10});
        const QString readable = f.textPdf(u"readable.pdf"_s,
                                           {{u"sample data 355.650.5551 sample data"_s, u"Tel: (12) 34-56"_s},
                                            {u"sample data 855-2880 sample data"_s}});
        const QString fewCharacters = f.textPdf(u"few.pdf"_s, {{u"12345"_s}});
        const QString scanned = f.input(u"scanned.pdf"_s);
        // An image-only PDF of two pages, which is expected to end up with the text-unreadable
        // reason.
        QVERIFY(writeImagePdf(scanned, 2));
        const QString plain = f.textPdf(u"plain.pdf"_s, {{u"Room 5551234"_s}});
        const QString locked = f.input(u"locked.pdf"_s);
        // encryptPdf returns an empty string on success. The user password "open sesame" is what
        // the run must be given for the file to open.
        QCOMPARE(encryptPdf(plain, locked, u"open sesame"_s, u"owner"_s), QString());
        const QString corrupt = f.input(u"corrupt.pdf"_s);
        QFile corruptFile(corrupt);
        QVERIFY(corruptFile.open(QIODevice::WriteOnly));
        // A valid-looking PDF header followed by garbage, which is reported as damaged rather than
        // as not found or unreadable text.
        corruptFile.write("%PDF-1.4\nthis is not really a document\n");
        corruptFile.close();
        // Only a path: the file is never created, and it still gets the answer "any".
        const QString missing = f.input(u"missing.pdf"_s);

        // The locked file comes three times: without a password, with a wrong one and with the right one.
        const QStringList files{readable, fewCharacters, scanned, locked, locked, locked, corrupt, missing};
        QStringList asked;
        // The n-th call to the provider answers the n-th entry. The three copies of locked.pdf get
        // no password, "wrong" and "open sesame" in turn.
        const QStringList answers{{}, {}, {}, {}, u"wrong"_s, u"open sesame"_s, {}, u"any"_s};
        f.run.setPasswordProvider([&](const QString& path) -> std::optional<QString> {
            asked << path;
            return answers.value(asked.size() - 1);
        });
        QVERIFY(f.runOver(files));

        // The provider is asked once for every entry, in list order, including the missing and
        // damaged files.
        QCOMPARE(asked, files);
        // The file of few characters is unreadable, yet its text is still scanned.
        QCOMPARE(f.numbers, (QStringList{u"3556505551"_s, u"8552880"_s, u"12345"_s, u"5551234"_s}));
        // One done count per list entry, unreadable ones included.
        QCOMPARE(f.doneCounts, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        QVERIFY(!f.summary.stopped);
        QCOMPARE(f.summary.filesDone, 8);
        QCOMPARE(f.summary.numbersFound, 4);
        // The entries follow the file list. readable.pdf and the unlocked copy are absent, while
        // the two failed copies of locked.pdf appear separately with R2 and R3.
        QCOMPARE(f.summary.message,
                 u"Done.\r\nThe following files could not be read:"_s + u"\r\n"_s + fewCharacters + R1 + u"\r\n"_s +
                     scanned + R1 + u"\r\n"_s + locked + R2 + u"\r\n"_s + locked + R3 + u"\r\n"_s + corrupt +
                     u"  - damaged or not a PDF file."_s + u"\r\n"_s + missing + u"  - file not found."_s);
        QCOMPARE(f.finishedCount, 1);
        QVERIFY(!f.run.isRunning());
    }

    // Each row names the kind of input to create, the password the provider answers with, and the
    // exact reason expected after the path.
    void eachFailureIsNamedHonestly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");

        QTest::newRow("missing") << u"missing"_s << QString() << u"  - file not found."_s;
        QTest::newRow("missing, with a password") << u"missing"_s << u"any"_s << u"  - file not found."_s;
        QTest::newRow("folder") << u"folder"_s << QString() << u"  - not a file (a folder, device or pipe)."_s;
        QTest::newRow("named pipe") << u"fifo"_s << QString() << u"  - not a file (a folder, device or pipe)."_s;
        QTest::newRow("device") << u"device"_s << QString() << u"  - not a file (a folder, device or pipe)."_s;
        QTest::newRow("no read permission")
            << u"unreadable"_s << QString() << u"  - cannot be opened: Permission denied."_s;
        QTest::newRow("truncated") << u"truncated"_s << QString() << u"  - damaged or not a PDF file."_s;
        QTest::newRow("not a PDF") << u"junk"_s << QString() << u"  - damaged or not a PDF file."_s;
        QTest::newRow("no pages") << u"pageless"_s << QString() << u"  - the document has no pages."_s;
        QTest::newRow("protected, no password") << u"locked"_s << QString() << R2;
        QTest::newRow("protected, wrong password") << u"locked"_s << u"wrong"_s << R3;
        QTest::newRow("image only") << u"image"_s << QString() << R1;
        QTest::newRow("page tree that loops") << u"loop"_s << QString() << u"  - damaged or not a PDF file."_s;
        QTest::newRow("needs more memory than a reader has")
            << u"oversized"_s << QString()
            << u"  - too large: reading it needs more than the reader's memory limit (1 GiB)."_s;
    }

    // Every kind works on the single path inputs/document.pdf, except "device", which reads
    // /dev/null. "missing" leaves the path uncreated.
    void eachFailureIsNamedHonestly()
    {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(QString, reason);

        RunFixture f;
        QString path = f.input(u"document.pdf"_s);
        if (kind == u"folder"_s) {
            QVERIFY(QDir(f.inputs.path()).mkdir(u"document.pdf"_s));
        } else if (kind == u"fifo"_s) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"device"_s) {
            path = u"/dev/null"_s;
        } else if (kind == u"unreadable"_s) {
            f.textPdf(u"document.pdf"_s, {{u"Call 855-2880"_s}});
            // Leaves only the owner's write bit, so opening the file for reading fails with
            // Permission denied.
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        } else if (kind == u"truncated"_s) {
            const QString whole = f.textPdf(u"whole.pdf"_s, {{u"Call 855-2880"_s}});
            // Keeps only the first 120 bytes of a valid one-page PDF.
            QVERIFY(writeFile(path, readFile(whole).left(120)));
        } else if (kind == u"junk"_s) {
            QVERIFY(writeFile(path, "Not a document at all, just some words.\n"));
        } else if (kind == u"pageless"_s) {
            QVERIFY(writePagelessPdf(path));
        } else if (kind == u"locked"_s) {
            const QString plain = f.textPdf(u"plain.pdf"_s, {{u"Call 855-2880"_s}});
            QCOMPARE(encryptPdf(plain, path, u"open sesame"_s, u"owner"_s), QString());
        } else if (kind == u"image"_s) {
            QVERIFY(writeImagePdf(path, 2));
        } else if (kind == u"loop"_s) {
            QVERIFY(writePageTreeLoopPdf(path));
        } else if (kind == u"oversized"_s) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
            // Under AddressSanitizer or ThreadSanitizer the reader runs without its memory limit,
            // so the too-large reason could not occur.
            QSKIP("the reader's memory limit is off under the sanitizers");
#endif
            // A PDF holding a string of 700 MiB. Reading it is expected to exceed the reader's 1
            // GiB limit named in the reason.
            QVERIFY(writeOversizedStringPdf(path, 700LL * 1024 * 1024));
        }
        // Answers every prompt with this row's password, an empty string when the row gives none.
        f.run.setPasswordProvider([password](const QString&) { return std::optional<QString>(password); });

        EnforcedPermissions permissions;
        // The permission-denied row only makes sense where EnforcedPermissions reports that
        // permissions are enforced. Otherwise it is skipped after the file has been written.
        if (kind == u"unreadable"_s && !permissions.isActive())
            QSKIP("file permissions cannot be enforced here");
        QVERIFY(f.runOver({path}));
        // A single file, so the message holds exactly one entry: the path followed by the row's
        // reason.
        QCOMPARE(f.summary.message, u"Done.\r\nThe following files could not be read:\r\n"_s + path + reason);
    }

    // The fault travels through QFETCH as an int and is cast back to StandInReader::Fault in the
    // test.
    void aReaderThatFailsCostsOneReport_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");

        // The fixture in this test is given a page timeout of 1 second, which is the figure the
        // reason reports.
        QTest::newRow("a page never finishes") << int(StandInReader::Fault::HangOnFirstPage)
                                               << u"  - reading stopped: no page was finished within 1 second."_s;
        QTest::newRow("the reader crashes") << int(StandInReader::Fault::CrashOnFirstPage)
                                            << u"  - reading stopped: the reader crashed on this file (it may be "
                                               "damaged)."_s;
    }

    void aReaderThatFailsCostsOneReport()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        const StandInReader standIn(static_cast<StandInReader::Fault>(fault));
        QVERIFY(!standIn.program().isEmpty());
        RunFixture f(ReaderChoice::Workers, standIn.program(), 1);
        // One job reads the files strictly one after the other, so b's reading starts only after
        // a's reader has failed.
        f.run.setJobs(1);
        const QString a = f.textPdf(u"a.pdf"_s, {{u"Call 855-2880"_s}});
        const QString b = f.textPdf(u"b.pdf"_s, {{u"Call 855-2881"_s}});
        // Each file gets a fresh worker after the one before failed.
        QVERIFY(f.runOver({a, b}));
        QCOMPARE(f.summary.message,
                 u"Done.\r\nThe following files could not be read:\r\n"_s + a + reason + u"\r\n"_s + b + reason);
        // No reader workers remain in this process once the run has finished, whether they hung or
        // crashed.
        QCOMPARE(readerWorkersOfThisProcess(), QStringList());
    }

    void aReaderThatCannotStartIsNamed()
    {
        QTemporaryDir nowhere;
        // The worker program path lies inside an empty temporary folder, so starting it fails. The
        // failure's system text appears in the reason.
        RunFixture f(ReaderChoice::Workers, nowhere.filePath(u"dialgleaner-reader"_s));
        const QString a = f.textPdf(u"a.pdf"_s, {{u"Call 855-2880"_s}});
        QVERIFY(f.runOver({a}));
        QCOMPARE(f.summary.message,
                 u"Done.\r\nThe following files could not be read:\r\n"_s + a +
                     u"  - the reader could not be started: No such file or directory."_s);
    }

    void pagesThatShowLessThanTheyHoldAreReadWhole()
    {
        RunFixture f;
        f.lengths.set({7});
        // The number sits near the top of the page; the crop box shows only its lower half.
        const QString path = f.input(u"cropped.pdf"_s);
        // The extra argument is the crop box; each page's number must still be found from its
        // whole page.
        QVERIFY(writeTextPdf(path, {{u"Call 855-2880"_s}, {u"Or 855-2881"_s}}, "[0 0 612 300]"));
        QVERIFY(f.runOver({path}));
        QCOMPARE(f.numbers, (QStringList{u"8552880"_s, u"8552881"_s}));
        QCOMPARE(f.summary.message, u"Done."_s);
    }

    // notes.txt is a byte copy of a PDF. Getting 8552880 from it shows that the content, not the
    // .txt suffix, decides how a file is read, while plain.txt is read as text.
    void aTextFileThatIsAPdfIsReadAsOne()
    {
        RunFixture f;
        f.lengths.set({7});
        const QString pdf = f.textPdf(u"real.pdf"_s, {{u"Call 855-2880"_s}});
        const QString disguised = f.input(u"notes.txt"_s);
        QVERIFY(QFile::copy(pdf, disguised));
        const QString plain = f.input(u"plain.txt"_s);
        QVERIFY(writeFile(plain, "Plain text 855-2881\n"));
        QVERIFY(f.runOver({disguised, plain}));
        QCOMPARE(f.numbers, (QStringList{u"8552880"_s, u"8552881"_s}));
        QCOMPARE(f.summary.message, u"Done."_s);
    }

    void pdftotextReadsEveryDocumentWhenChosen()
    {
        // Documents are converted by the converter program instead of workers. Junk, missing and
        // folder inputs must get the same reasons the workers give them.
        RunFixture f(ReaderChoice::Pdftotext);
        f.lengths.set({7});
        const QString a = f.textPdf(u"a.pdf"_s, {{u"Call 855-2880"_s}});
        const QString junk = f.input(u"junk.pdf"_s);
        QVERIFY(writeFile(junk, "Not a document\n"));
        const QString missing = f.input(u"missing.pdf"_s);
        QVERIFY(QDir(f.inputs.path()).mkdir(u"folder.pdf"_s));
        const QString folder = f.input(u"folder.pdf"_s);
        QVERIFY(f.runOver({a, junk, missing, folder}));
        QCOMPARE(f.numbers, QStringList{u"8552880"_s});
        QCOMPARE(f.summary.message,
                 u"Done.\r\nThe following files could not be read:\r\n"_s + junk + u"  - damaged or not a PDF file."_s +
                     u"\r\n"_s + missing + u"  - file not found."_s + u"\r\n"_s + folder +
                     u"  - not a file (a folder, device or pipe)."_s);
        // Every pdftotext has ended; the workers that counted the pages for its time limit wait for the next run.
        QCOMPARE(convertersOfThisProcess(), QStringList());
    }

    void readableFilesEndWithDoneAlone()
    {
        RunFixture f;
        const QString a = f.textPdf(u"a.pdf"_s, {{u"Call 855-2880 or 855-2880 today"_s}});
        // The same file twice, with the number twice on its line, gives four copies of 8552880.
        QVERIFY(f.runOver({a, a}));
        // Duplicates within a file and across files are all kept.
        QCOMPARE(f.numbers, QStringList(4, u"8552880"_s));
        QCOMPARE(f.summary.message, u"Done."_s);
        QVERIFY(f.summary.unreadable.isEmpty());
    }

    // Each number knows the file, the page it was drawn on and its line there, and that line's text.
    void numbersKnowThePageAndLineTheyWereDrawnOn()
    {
        RunFixture f;
        // Page 3 is empty yet still counted, so the desk number is on page 4. Lines count from 1
        // within each page. In each source, the third field is left empty.
        const QString pdf = f.textPdf(u"report.pdf"_s,
                                      {{u"Annual report"_s, u"Call (212) 555-0147 today"_s},
                                       {u"Branch 855-2880"_s, u"no number here"_s, u"Fax 355.650.5551 or 855 2881"_s},
                                       {},
                                       {u"Contact"_s, u"Desk 2125550148"_s}});
        QVERIFY(f.runOver({pdf}));
        // Numbers on one line keep their left-to-right order: 3556505551, then 8552881 from "855
        // 2881".
        QCOMPARE(f.withSources,
                 (QList<FoundNumber>{
                     {u"2125550147"_s, {pdf, 1, {}, 2, u"Call (212) 555-0147 today"_s}},
                     {u"8552880"_s, {pdf, 2, {}, 1, u"Branch 855-2880"_s}},
                     {u"3556505551"_s, {pdf, 2, {}, 3, u"Fax 355.650.5551 or 855 2881"_s}},
                     {u"8552881"_s, {pdf, 2, {}, 3, u"Fax 355.650.5551 or 855 2881"_s}},
                     {u"2125550148"_s, {pdf, 4, {}, 2, u"Desk 2125550148"_s}},
                 }));
    }

    void formFeedsInPlainTextCountPages()
    {
        RunFixture f;
        // 300 x's, " 2125550149 " (12 characters) and 50 y's make a 362-character line with the
        // number starting at index 301.
        const QString longLine = QString(300, u'x') + u" 2125550149 "_s + QString(50, u'y');
        const QString txt = f.input(u"notes.txt"_s);
        QVERIFY(writeFile(txt,
                          u"First 8552880\n"
                          "\fSecond page 2125550147\n"
                          "\f\n" // the line break after a form feed starts no line of its own
                          "Third page, first line\n"
                          "   \t3556505551  \n"
                          "end of page three\f2125550148 begins page four\n"_s.toUtf8() +
                              longLine.toUtf8() + "\r\n\f"));
        QVERIFY(f.runOver({txt}));
        // For the long line, the kept text here is mid(162, 200): the last 200 of its 362
        // characters, which still hold the number and the spaces around it.
        QCOMPARE(f.withSources,
                 (QList<FoundNumber>{
                     {u"8552880"_s, {txt, 1, {}, 1, u"First 8552880"_s}},
                     {u"2125550147"_s, {txt, 2, {}, 1, u"Second page 2125550147"_s}},
                     {u"3556505551"_s, {txt, 3, {}, 2, u"3556505551"_s}},
                     {u"2125550148"_s, {txt, 4, {}, 1, u"2125550148 begins page four"_s}},
                     {u"2125550149"_s, {txt, 4, {}, 2, longLine.mid(162, 200)}},
                 }));
        // A long line keeps the stretch around its number.
        QVERIFY(f.withSources.last().source.text.contains(u" 2125550149 "_s));

        // The page's lines, as the preview shows them, hold each line where its number was found.
        RecordingReporter reporter;
        // ReadFileToStringFSOLine gives the text's lines as the preview gets them. linesOfPage
        // takes one page, and the 1-based line is turned into a 0-based index.
        const QStringList lines = ReadFileToStringFSOLine(txt, reporter);
        for (const FoundNumber& number : std::as_const(f.withSources)) {
            const NumberSource& at = number.source;
            QVERIFY(linesOfPage(lines, at.page).value(at.line - 1).contains(at.text));
        }
    }

    // Ticking another length and starting again must not read any unchanged document a second time. What a run
    // takes from the cache shows: the test swaps a kept text for another, which only the cache can give.
    void aSecondRunOverUnchangedFilesReadsNoneOfThemAgain()
    {
        // An in-memory cache; after the first run it holds one text per file, two in all.
        RunFixture f;
        TextCache cache;
        f.run.setTextCache(&cache);
        const QString pdf = f.textPdf(u"a.pdf"_s, {{u"Call 855-2880"_s}, {u"Desk 2125550147"_s}});
        const QString txt = f.input(u"b.txt"_s);
        QVERIFY(writeFile(txt, "Fax 355.650.5551\n"));
        const QStringList files{pdf, txt};
        QVERIFY(f.runOver(files));
        QCOMPARE(f.withSources.size(), 3);
        QCOMPARE(cache.count(), 2);

        // Clears what the fixture recorded, including finishedCount, so waitForEnd waits for the
        // new run. numbers and withSources are both cleared, which keeps them in agreement.
        const auto again = [&f](const QStringList& list) {
            f.finishedCount = 0;
            f.numbers.clear();
            f.withSources.clear();
            f.doneCounts.clear();
            return f.runOver(list);
        };
        // Looks up the entry under the file's key and password. It refuses when the file has no
        // key or nothing is cached, and otherwise replaces the kept text, which ends its page with
        // a form feed.
        const auto swapKept = [&cache](const QString& path, const QString& password, const QByteArray& text) {
            const std::optional<TextCache::Key> key = TextCache::keyOf(path, password);
            if (!key || !cache.find(*key))
                return false;
            cache.insert(*key, text);
            return true;
        };
        QVERIFY(swapKept(pdf, QString(), "Kept 6505550100\f"));
        QVERIFY(swapKept(txt, QString(), "Kept 6505550101\f"));
        // Both numbers come from the swapped texts, so neither file was read again; done counts
        // still arrive once per file.
        QVERIFY(again(files));
        QCOMPARE(f.numbers, (QStringList{u"6505550100"_s, u"6505550101"_s}));
        QCOMPARE(f.doneCounts, (QList<int>{1, 2}));
        QCOMPARE(f.summary.message, u"Done."_s);

        // Another length needs no reading either; a changed file is read again, and only that one.
        f.lengths.set({7});
        QVERIFY(swapKept(pdf, QString(), "Kept 555-0102\f"));
        QVERIFY(writeFile(txt, "Fax 355.650.5551 or 555-1234\n"));
        // The text file was changed on purpose, so the input snapshot is retaken before the next
        // run checks it.
        f.takeSnapshot();
        QVERIFY(again(files));
        QCOMPARE(f.numbers, (QStringList{u"5550102"_s, u"5551234"_s}));

        // Another password is another reading.
        f.run.setPasswordProvider([](const QString&) { return std::optional<QString>(u"secret"_s); });
        QVERIFY(again({pdf}));
        QCOMPARE(f.numbers, QStringList{u"8552880"_s});

        // Switching text recognition changes what a reading gives: every file is read again, once.
        QVERIFY(swapKept(pdf, u"secret"_s, "Kept 555-0103\f"));
        f.run.setRecogniseImagePages(true);
        QVERIFY(again({pdf}));
        QCOMPARE(f.numbers, QStringList{u"8552880"_s});
        QVERIFY(swapKept(pdf, u"secret"_s, "Kept 555-0104\f"));
        f.run.setRecogniseImagePages(true);
        QVERIFY(again({pdf}));
        QCOMPARE(f.numbers, QStringList{u"5550104"_s});
    }

    // A later run, in another window or process, takes what an earlier one read from the cache on disk: the second
    // run here has no reader that could start, and finds every number all the same. A damaged entry is not taken:
    // that file is read again.
    void aLaterRunTakesTheTextsKeptOnDisk()
    {
        // The cache lives in a temporary folder and is tied to the identity of the located worker
        // program. All three fixtures below share the one pointer.
        QTemporaryDir cacheFolder;
        const std::shared_ptr<DiskTextCache> cache =
            DiskTextCache::open(cacheFolder.path(), DiskTextCache::readerIdentity(DocumentReader::locateWorker()));
        QVERIFY(cache);
        // Lists every file under the cache folder, subfolders included, to count the kept entries.
        const auto entries = [&cacheFolder] {
            QStringList found;
            QDirIterator it(cacheFolder.path(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            return found;
        };
        // Its documents stay while the later runs read them.
        RunFixture f;
        f.run.setDiskCache(cache);
        const QString zip = f.input(u"letters.zip"_s);
        // Python writes a zip of two text members. The run reads it as one input file beside the
        // PDF.
        QVERIFY(runPython(u"import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                          "    z.writestr('a.txt', 'Desk 855-2881\\n')\n"
                          "    z.writestr('b.txt', 'Fax 355.650.5551\\n')"_s,
                          {zip}));
        const QStringList files{f.textPdf(u"a.pdf"_s, {{u"Call 855-2880"_s}, {u"Desk 2125550147"_s}}), zip};
        QVERIFY(f.runOver(files));
        const QList<FoundNumber> found = f.withSources;
        // Four numbers: 8552880 and 2125550147 from the PDF, 8552881 and 3556505551 from the zip's
        // members.
        QCOMPARE(found.size(), 4);
        // Written on a pool thread after the file is done.
        QTRY_COMPARE(entries().size(), 2);

        // This reader's program cannot start, so every number it reports must come from the disk
        // cache, sources included.
        RunFixture unstartable(ReaderChoice::Workers, u"/nonexistent/dialgleaner-reader"_s);
        unstartable.run.setDiskCache(cache);
        QVERIFY(unstartable.runOver(files));
        QCOMPARE(unstartable.withSources, found); // with their pages, parts and lines
        QCOMPARE(unstartable.summary.unreadable.size(), 0);

        // A byte of one entry changed: that file is read again, by a reader that cannot start.
        QStringList kept = entries();
        // Sorting makes the damaged entry the same one on every run of the test.
        kept.sort();
        QByteArray bytes = readFile(kept.first());
        // Flips the lowest bit of the next-to-last byte of that entry.
        bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 1);
        QVERIFY(writeFile(kept.first(), bytes));
        RunFixture damaged(ReaderChoice::Workers, u"/nonexistent/dialgleaner-reader"_s);
        damaged.run.setDiskCache(cache);
        QVERIFY(damaged.runOver(files));
        // Exactly one file falls back to reading, which fails because the reader cannot start. The
        // damaged entry is gone and nothing replaces it, leaving one entry on disk.
        QCOMPARE(damaged.summary.unreadable.size(), 1);
        QCOMPARE(damaged.summary.unreadable.first().reason, UnreadableReason::ReaderNotStarted);
        QCOMPARE(entries().size(), 1);
    }

    // "Fax 555-1234\n" and "Fax 555-9876\n" are both 13 bytes, so the rewritten file keeps its
    // size in both rows.
    void aRevisionWithTheOldTimesIsReadAgain_data()
    {
        QTest::addColumn<bool>("renamedOver");
        QTest::newRow("same size, modification time put back") << false;
        QTest::newRow("another file renamed over it") << true;
    }

    // Copies with their times (cp -p, rsync -t, unzip) and touch -d leave size and modification time as they were.
    void aRevisionWithTheOldTimesIsReadAgain()
    {
        QFETCH(bool, renamedOver);
        RunFixture f;
        f.lengths.set({7});
        TextCache cache;
        f.run.setTextCache(&cache);
        const QString txt = f.input(u"list.txt"_s);
        QVERIFY(writeFile(txt, "Fax 555-1234\n"));
        const QStringList files{txt, f.textPdf(u"a.pdf"_s, {{u"Call 855-2880"_s}})};
        QVERIFY(f.runOver(files));
        QCOMPARE(f.numbers, (QStringList{u"5551234"_s, u"8552880"_s}));

        // Value-initialised; stat fills it with the file's times before the rewrite.
        struct stat before
        { };
        QCOMPARE(::stat(QFile::encodeName(txt).constData(), &before), 0);
        const QString revised = renamedOver ? f.input(u"revised.txt"_s) : txt;
        QVERIFY(writeFile(revised, "Fax 555-9876\n"));
        // utimensat takes the access time first and the modification time second. Both are put
        // back to what the first run saw.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(revised).constData(), times, 0), 0);
        // In the second row, the new content arrives as another file renamed over the cached one
        // instead of a rewrite in place.
        if (renamedOver)
            QCOMPARE(::rename(QFile::encodeName(revised).constData(), QFile::encodeName(txt).constData()), 0);
        f.takeSnapshot();

        // The unchanged document still comes from the cache, which alone holds this text of it.
        const std::optional<TextCache::Key> unchanged = TextCache::keyOf(files.at(1), QString());
        QVERIFY(unchanged && cache.find(*unchanged));
        // The PDF's entry is swapped, so 5550100 in the result proves the unchanged PDF still came
        // from the cache while the revised text gave 5559876.
        cache.insert(*unchanged, "Kept 555-0100\f");
        f.finishedCount = 0;
        f.numbers.clear();
        f.withSources.clear();
        f.doneCounts.clear();
        QVERIFY(f.runOver(files));
        QCOMPARE(f.numbers, (QStringList{u"5559876"_s, u"5550100"_s}));
    }

    void pagesAreScannedAsTheyArriveAndKeptOnlyWhileTheyFit_data()
    {
        QTest::addColumn<qint64>("cacheLimit");
        QTest::addColumn<bool>("kept");
        // A document's text may take a quarter of the cache, at most 64 MB; this one takes about 4 KB.
        QTest::newRow("fits its share") << qint64(1024 * 1024) << true;
        QTest::newRow("longer than its share") << qint64(8 * 1024) << false;
    }

    // A page too long to scan on the run's thread is scanned on a pool thread, and the pages after it wait for it:
    // the numbers still come in page order, with the pages and lines a scan of the whole text gives them.
    void longPagesAreScannedAwayInPageOrder()
    {
        RunFixture f;
        f.lengths.set({7});
        QByteArray text;
        // Each line's number is 555- followed by 1000 + l % 9000, always four digits. Each line
        // yields one 7-digit number, and 3 + 12000 + 3 + 12000 + 3 lines make 24009.
        for (int p = 1; p <= 5; ++p) {
            // About 400 KB on the even pages, past what is scanned where it arrives.
            const int lines = p % 2 == 0 ? 12000 : 3;
            for (int l = 1; l <= lines; ++l)
                text += "Page " + QByteArray::number(p) + " desk 555-" + QByteArray::number(1000 + l % 9000) + " ext\n";
            text += '\f';
        }
        const QString txt = f.input(u"long pages.txt"_s);
        QVERIFY(writeFile(txt, text));
        QVERIFY(f.runOver({txt}));
        ScanTarget seven;
        seven.lengths[7] = true;
        const std::atomic<bool> running{false};
        // The expected list comes from scanning the whole text at once, with the same target and
        // page walker, for comparison with the run's piecewise output.
        const QList<FoundNumber> expected = numbersInLines(txt, PageWalker(TextToLines(text)), {}, seven, running);
        QCOMPARE(expected.size(), 24009);
        QCOMPARE(f.withSources.size(), expected.size());
        QCOMPARE(f.withSources, expected);
        // Its numbers went on in batches while its pages were read, not all at its end.
        QVERIFY(f.batches.size() > 1);
        QCOMPARE(f.summary.numbersFound, expected.size());
    }

    // Phone matching costs too much for one thread: a long document's pages are matched on every pool thread at
    // once, and their numbers must still come in page order, as one scan of the whole text gives them.
    void phoneNumbersOfPagesMatchedAtOnceComeInPageOrder()
    {
        RunFixture f;
        // One matcher for the "US" region, shared by the run and the expected scan.
        const auto matcher = std::make_shared<const PhoneMatcher>(u"US"_s);
        f.run.setPhoneMatcher(matcher);
        QByteArray text;
        for (int p = 1; p <= 40; ++p) {
            for (int l = 1; l <= 60; ++l) {
                text += "Page " + QByteArray::number(p) + " call (212) 555-" +
                    QByteArray::number(1000 + p * 100 + l).rightJustified(4, '0') + " today\n";
            }
            text += '\f';
        }
        const QString txt = f.input(u"many pages.txt"_s);
        QVERIFY(writeFile(txt, text));
        QVERIFY(f.runOver({txt}));
        ScanTarget phones;
        phones.phones = matcher;
        const std::atomic<bool> running{false};
        const QList<FoundNumber> expected = numbersInLines(txt, PageWalker(TextToLines(text)), {}, phones, running);
        QCOMPARE(expected.size(), 2400);
        // The first number comes back as +12125551101, the form the matcher gives (212) 555-1101.
        QCOMPARE(expected.first().number, u"+12125551101"_s);
        QCOMPARE(f.withSources, expected);
    }

    // A container's text comes whole; a long one is scanned in pieces on the pool's threads, each starting where a
    // page does, and must give what one scan of the whole gives.
    void aLongTextInsideAZipIsScannedInPiecesAsIfWhole()
    {
        RunFixture f;
        f.lengths.set({7});
        // The text begins with a line break and one number before any page. Every third page ends
        // with "\f\r\n", so pieces start after both kinds of page end.
        QByteArray text = "\nA line break first 555-0100\n";
        for (int p = 1; p <= 60; ++p) {
            for (int l = 1; l <= 1500; ++l)
                text += "Page " + QByteArray::number(p) + " desk 555-" + QByteArray::number(1000 + l % 9000) + " ext\n";
            text += p % 3 == 0 ? "\f\r\n" : "\f";
        }
        // Over 2 MiB, so the contained text is long enough to be scanned in pieces.
        QVERIFY(text.size() > 2 * 1024 * 1024);
        const QString txt = f.input(u"long.txt"_s);
        QVERIFY(writeFile(txt, text));
        const QString zip = f.input(u"long.zip"_s);
        QVERIFY(runPython(u"import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.write(sys.argv[2], 'long.txt')\n"
                          "    z.writestr('after.txt', 'After 555-0199\\n')\n"_s,
                          {zip, txt}));
        QVERIFY(f.runOver({zip}));

        ScanTarget seven;
        seven.lengths[7] = true;
        const std::atomic<bool> running{false};
        QList<FoundNumber> expected =
            numbersInLines(zip + u" > long.txt"_s, PageWalker(TextToLines(text)), {}, seven, running);
        QCOMPARE(expected.size(), 90001);
        expected.append({u"5550199"_s, {zip + u" > after.txt"_s, 1, {}, 1, u"After 555-0199"_s}});
        QCOMPARE(f.withSources.size(), expected.size());
        QCOMPARE(f.withSources, expected);
    }

    void pagesAreScannedAsTheyArriveAndKeptOnlyWhileTheyFit()
    {
        QFETCH(qint64, cacheLimit);
        QFETCH(bool, kept);
        RunFixture f;
        f.lengths.set({7});
        // The cache's limit comes from the row, which decides whether this document's text fits
        // its share.
        TextCache cache(cacheLimit);
        f.run.setTextCache(&cache);
        QList<QStringList> pages;
        QStringList expected;
        for (int p = 1; p <= 40; ++p) {
            pages << QStringList{u"Page %1 of a long ledger with a few words to make it longer"_s.arg(p),
                                 u"Blank line follows"_s, QString(), u"Desk 555-%1"_s.arg(1000 + p)};
            // Page p holds 555-(1000 + p). For p = 1 that is 5551001: "5551" followed by p padded
            // to three digits.
            expected << u"5551%1"_s.arg(p, 3, 10, QChar(u'0'));
        }
        const QString pdf = f.textPdf(u"ledger.pdf"_s, pages);
        QVERIFY(f.runOver({pdf}));
        QCOMPARE(f.numbers, expected);
        // Each number knows its page and line as a scan of the whole text gives them.
        ReadJob* job = f.reader.start({pdf, QString(), PageRange::WholeDocument, false});
        ReadResult whole;
        bool done = false;
        connect(job, &ReadJob::finished, this, [&](const ReadResult& result) {
            whole = result;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        // One form feed per page: 40 for 40 pages.
        QCOMPARE(whole.text.count('\f'), 40);
        ScanTarget seven;
        seven.lengths[7] = true;
        const std::atomic<bool> running{false};
        QCOMPARE(f.withSources, numbersInLines(pdf, PageWalker(TextToLines(whole.text)), {}, seven, running));
        QCOMPARE(cache.count(), kept ? 1 : 0);

        // A second run takes what was kept, swapped here for a text only the cache holds; otherwise it reads again.
        if (kept)
            cache.insert(*TextCache::keyOf(pdf, QString()), "Kept 555-0100\f");
        f.finishedCount = 0;
        f.numbers.clear();
        f.withSources.clear();
        f.doneCounts.clear();
        QVERIFY(f.runOver({pdf}));
        // Without a kept text the second run reads the PDF again and gives all 40 numbers.
        QCOMPARE(f.numbers, kept ? QStringList{u"5550100"_s} : expected);
    }

    void anEmptyListFinishesAtOnce()
    {
        RunFixture f;
        // No files: the run still finishes, with the bare "Done.", a total of 0 and no batches.
        QVERIFY(f.runOver({}));
        QCOMPARE(f.summary.message, u"Done."_s);
        QCOMPARE(f.summary.filesTotal, 0);
        QVERIFY(f.batches.isEmpty());
    }

    void numbersComeInFileOrderWhateverFinishesFirst()
    {
        RunFixture f;
        f.lengths.set({10});
        f.run.setJobs(4);
        QStringList files;
        QStringList expected;
        for (int i = 0; i < 12; ++i) {
            // Earlier files are larger, so later ones tend to finish converting first.
            const QString number = u"20%1"_s.arg(i, 8, 10, QChar(u'0'));
            files << f.textPdf(u"file%1.pdf"_s.arg(i), pagesOfFiller((12 - i) * 6, u"Direct line "_s + number));
            expected << number;
        }
        QVERIFY(f.begin(files));
        // A second start while the first run is going is refused and must not disturb it.
        QVERIFY(!f.run.start(files));
        QVERIFY(f.waitForEnd());

        QCOMPARE(f.numbers, expected);
        // Twelve batches: each file has one number, and numbers arrive in file order although four
        // jobs read at once.
        QCOMPARE(f.batches.size(), 12);
        QCOMPARE(f.doneCounts, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QCOMPARE(f.summary.message, u"Done."_s);
        QCOMPARE(f.finishedCount, 1);
    }

    void lengthsChangedDuringARunCountForLaterFiles()
    {
        RunFixture f;
        f.lengths.set({10});
        // One job, so the first file is done before the second's prompt ends.
        f.run.setJobs(1);
        const QString a = f.textPdf(u"a.pdf"_s, {{u"355.650.5551 and 855-2880"_s}});
        const QString b = f.textPdf(u"b.pdf"_s, {{u"355.650.5551 and 855-2880"_s}});
        // The user ticks "7" and unticks "10" while the prompt for the second file is open and the first file's
        // numbers have arrived.
        f.run.setPasswordProvider([&](const QString& path) -> std::optional<QString> {
            if (path == b) {
                // QTRY_COMPARE returns from the enclosing function on failure. The provider must
                // return an optional, so the check runs inside a void lambda.
                [&] { QTRY_COMPARE_WITH_TIMEOUT(f.doneCounts.size(), 1, 60000); }();
                f.lengths.setTicked(7, true);
                f.lengths.setTicked(10, false);
            }
            return std::nullopt;
        });
        QVERIFY(f.runOver({a, b}));
        // The first file was scanned with 10 ticked and gives only 3556505551; the second, after
        // the change, gives only 8552880.
        QCOMPARE(f.batches, (QList<QStringList>{{u"3556505551"_s}, {u"8552880"_s}}));
    }

    void stopKillsTheConvertersAndFinishesOnce()
    {
        RunFixture f;
        f.run.setJobs(2);
        QStringList files;
        // Four files of 400 pages, large enough that the stop arrives while they are still being
        // read.
        for (int i = 0; i < 4; ++i)
            files << f.textPdf(u"big%1.pdf"_s.arg(i), pagesOfFiller(400, u"Direct line 855-2880"_s));
        QObject::connect(&f.run, &ExtractionRun::fileStarted, &f.run, [&](int index) {
            if (index == 1)
                QMetaObject::invokeMethod(&f.run, &ExtractionRun::stop, Qt::QueuedConnection);
        });
        QVERIFY(f.runOver(files));

        QVERIFY(f.summary.stopped);
        QCOMPARE(f.summary.filesTotal, 4);
        QVERIFY(f.summary.filesDone < 4);
        QVERIFY(f.summary.message.startsWith(u"Done."_s));
        QVERIFY(f.summary.message.endsWith(u"Stopped after %1 of 4 files."_s.arg(f.summary.filesDone)));
        // No reader or converter processes of this test remain after the stop.
        QCOMPARE(readersAndConvertersOfThisProcess(), QStringList());
        QCOMPARE(f.doneCounts.size(), f.summary.filesDone);

        // Nothing more arrives once the run has finished, and a new run can start.
        QCoreApplication::processEvents();
        QCOMPARE(f.finishedCount, 1);
        f.finishedCount = 0;
        // Clears the provider. The fileStarted connection stays, but the new run has one file, so
        // index 1 never starts and stop is not called again.
        f.run.setPasswordProvider({});
        f.doneCounts.clear();
        QVERIFY(f.runOver({files.last()}));
        QVERIFY(!f.summary.stopped);
    }

    void stopDuringThePasswordPromptConvertsNothingMore()
    {
        RunFixture f;
        const QString a = f.textPdf(u"a.pdf"_s, {{u"855-2880"_s}});
        int asked = 0;
        // Stops the run from inside the first prompt and still returns a password.
        f.run.setPasswordProvider([&](const QString&) -> std::optional<QString> {
            ++asked;
            f.run.stop();
            return u"secret"_s;
        });
        QVERIFY(f.runOver({a, a, a}));
        // Only the first file was asked for; after the stop no other file is prompted, read or
        // counted.
        QCOMPARE(asked, 1);
        QVERIFY(f.summary.stopped);
        QCOMPARE(f.summary.filesDone, 0);
        QCOMPARE(f.summary.message, u"Done.\r\nStopped after 0 of 3 files."_s);
        QVERIFY(f.numbers.isEmpty());
    }

    void withoutTheChosenConverterARunDoesNotStart()
    {
        QTemporaryDir work;
        // The converter has no program while Pdftotext is chosen, so the run has nothing to
        // convert with.
        DocumentReader reader(ReaderSetup{DocumentReader::locateWorker(), Converter(QString(), work.path()),
                                          ReaderChoice::Pdftotext, 60});
        PhoneLengths lengths;
        ExtractionRun run(reader, lengths);
        QSignalSpy started(&run, &ExtractionRun::fileStarted);
        QSignalSpy finished(&run, &ExtractionRun::finished);
        QVERIFY(!run.start({u"/nonexistent/a.pdf"_s}));
        QVERIFY(!run.isRunning());
        // Processes queued events so that any delayed fileStarted or finished signal would be
        // caught by the spies.
        QCoreApplication::processEvents();
        QCOMPARE(started.size(), 0);
        QCOMPARE(finished.size(), 0);
    }
};

// Runs the tests with a QCoreApplication. The moc include supplies the Q_OBJECT code for a class
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestExtractionRun)
#include "tst_extractionrun.moc"

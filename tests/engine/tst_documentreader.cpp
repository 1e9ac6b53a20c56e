// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversionfolders.h"
#include "converterprocesses.h"
#include "documentreader.h"
#include "errorreport.h"
#include "fakeconverter.h"
#include "filenames.h"
#include "phonescanner.h"
#include "standinreader.h"
#include "testfiles.h"
#include "testpdfs.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// A document the tests make, and the password that opens it ("" for none).
struct MadeDocument
{
    QString path;
    QString password;
};

// Builds `count` pages of two lines each. The second line reuses `p % 10` for both placeholders,
// so phone numbers repeat every ten pages: page 13 gives "Page 13 of the ledger" and "Desk (03)
// 555-013".
QList<QStringList> manyPages(int count)
{
    QList<QStringList> pages;
    for (int p = 1; p <= count; ++p)
        pages << QStringList{u"Page %1 of the ledger"_s.arg(p), u"Desk (0%1) 555-01%1"_s.arg(p % 10)};
    return pages;
}

} // namespace

// Reads documents through both readers, to hold the workers to pdftotext's text.
class ReaderFixture : public ConversionFolders
{
public:
    // The base ConversionFolders is constructed before `reader`, so `work.path()` already names a
    // real folder when the Converter is given it as its output place. The converter and the
    // per-page timeout are only used when `choice` is Pdftotext.
    explicit ReaderFixture(ReaderChoice choice, const QString& converter = Converter::locate(),
                           int pageTimeoutSeconds = 60)
        : reader(ReaderSetup{DocumentReader::locateWorker(), Converter(converter, work.path()), choice,
                             pageTimeoutSeconds})
    { }

    // Returns the document's text, or why there is none.
    ReadResult read(const QString& path, const QString& password = QString(),
                    PageRange pages = PageRange::WholeDocument)
    {
        // The spy is attached only after start() returns. The test therefore relies on `finished`
        // never being emitted inside start() itself; otherwise the wait below would miss it and
        // time out.
        ReadJob* job = reader.start({path, password, pages, false, {}});
        QSignalSpy finished(job, &ReadJob::finished);
        // On a 60 s timeout a default ReadResult comes back, so the caller's status comparison
        // fails instead of the test blocking.
        if (!finished.wait(60000))
            return {};
        // The first recorded emission's only argument. Reading it as a ReadResult needs the
        // metatype registration done in initTestCase.
        return finished.first().first().value<ReadResult>();
    }

    DocumentReader reader;
};

class TestDocumentReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QSignalSpy can record the ReadResult argument of `finished` only once the type is
        // registered.
        qRegisterMetaType<ReadResult>();
        // Both readers are compared against real output, so a missing pdftotext or worker stops
        // the whole run here rather than failing each row.
        QVERIFY2(!Converter::locate().isEmpty(), "pdftotext (poppler-utils) is needed");
        QVERIFY2(!DocumentReader::locateWorker().isEmpty(), "dialgleaner-reader is built beside the tests");
    }

    // Any warning printed during a test function fails it, so a reader path that only logs a
    // problem still counts as a failure.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void workersGiveTheTextOfPdftotext_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("pages");

        // The column is an int, so the enum is stored as int here and cast back before reading.
        const int whole = int(PageRange::WholeDocument);
        QTest::newRow("text") << u"text"_s << QString() << whole;
        QTest::newRow("many pages") << u"many"_s << QString() << whole;
        // 130 pages are written, but only the first hundred are requested from both readers.
        QTest::newRow("first hundred of many pages") << u"many"_s << QString() << int(PageRange::FirstHundredPages);
        QTest::newRow("blank pages between") << u"blank pages"_s << QString() << whole;
        QTest::newRow("image only") << u"image"_s << QString() << whole;
        QTest::newRow("non-ASCII text") << u"latin"_s << QString() << whole;
        QTest::newRow("user password") << u"encrypted"_s << u"open sesame"_s << whole;
        QTest::newRow("owner password") << u"encrypted"_s << u"Owner\"'s key"_s << whole;
        QTest::newRow("non-ASCII password") << u"encrypted non-ASCII"_s << u"Grüße"_s << whole;
        QTest::newRow("shipped sample") << u"sample"_s << QString() << whole;
        // pdftotext reads a page's whole media box, also what its crop box hides.
        QTest::newRow("cropped to the lower half") << u"cropped [0 0 612 300]"_s << QString() << whole;
        QTest::newRow("cropped off the origin") << u"cropped [40 120 400 500]"_s << QString() << whole;
        QTest::newRow("cropped at fractions of a point")
            << u"cropped [10.5 100.25 500.75 600.5]"_s << QString() << whole;
        QTest::newRow("cropped by one point") << u"cropped [0 0 611 792]"_s << QString() << whole;
        QTest::newRow("cropped, turned 90") << u"cropped [40 120 400 500] 90"_s << QString() << whole;
        QTest::newRow("cropped, turned 180") << u"cropped [40 120 400 500] 180"_s << QString() << whole;
        QTest::newRow("cropped, turned 270") << u"cropped [40 120 400 500] 270"_s << QString() << whole;
        QTest::newRow("cropped with a password") << u"cropped [0 0 612 300] locked"_s << u"open sesame"_s << whole;
    }

    // Each row builds one document, reads it through both readers with the same range, and demands
    // identical bytes, lines and phone tokens. Only the worker is given the password.
    void workersGiveTheTextOfPdftotext()
    {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(int, pages);

        // Both fixtures are built, but only the workers' input folder holds the document; the
        // pdftotext fixture reads from there.
        ReaderFixture workers(ReaderChoice::Workers);
        ReaderFixture pdftotext(ReaderChoice::Pdftotext);
        const QString path = workers.input(u"document.pdf"_s);
        // Brackets, braces, dots and a tab around the digits test that both readers lay out
        // separators the same way.
        const QStringList lines{u"Orders: (0123) 456-789"_s, u"Fax {0123} 456.780 (evenings)"_s,
                                u"Tel.\t+44 20 7946 0018"_s};
        if (kind == u"text"_s) {
            QVERIFY(writeTextPdf(path, {lines}));
        } else if (kind == u"many"_s) {
            QVERIFY(writeTextPdf(path, manyPages(130)));
        } else if (kind == u"blank pages"_s) {
            // Two empty pages sit between the text pages, so page breaks with nothing between them
            // must match too.
            QVERIFY(writeTextPdf(path, {lines, {}, {}, {u"After two blank pages: 555-0199"_s}}));
        } else if (kind == u"image"_s) {
            QVERIFY(writeImagePdf(path, 3));
        } else if (kind == u"latin"_s) {
            QVERIFY(
                writeTextPdf(path, {{u"Café Müller, Straße 5, ½ price: 0331-555 0120"_s, u"Ñandú ¿sí? 555-7788"_s}}));
        } else if (kind.startsWith(u"encrypted"_s)) {
            // A two-page plain copy is made first and then encrypted into `path`.
            const QString plain = workers.input(u"plain.pdf"_s);
            QVERIFY(writeTextPdf(plain, {lines, {u"Second page 555-0142"_s}}));
            // Only the non-ASCII row locks with its own password; the other rows share "open
            // sesame" as user password and the quoted owner key, so the "owner password" row opens
            // through the owner key.
            const QString user = kind.endsWith(u"non-ASCII"_s) ? password : u"open sesame"_s;
            // An empty string back from encryptPdf is what the test requires before reading.
            QCOMPARE(encryptPdf(plain, path, user, u"Owner\"'s key"_s), QString());
        } else if (kind.startsWith(u"cropped"_s)) {
            const QStringList words = kind.split(u' ');
            // Takes the text between the first '[' and the next ']' and wraps it in brackets
            // again. For example, "cropped [40 120 400 500] 90" gives the bytes "[40 120 400
            // 500]".
            const QByteArray box = kind.section(u'[', 1).section(u']', 0, 0).prepend(u'[').append(u']').toLatin1();
            QList<QStringList> cropped;
            // Three pages of four lines, indexed from 0. Page 0 gives "Top of page 0: 555-0100"
            // and "Middle (0331) 555-0200", placing text at several heights that the crop boxes
            // hide or keep.
            for (int p = 0; p < 3; ++p)
                cropped << QStringList{u"Top of page %1: 555-010%1"_s.arg(p), u"Middle (0331) 555-02%1%1"_s.arg(p),
                                       u"Left 555-0300"_s, u"Lower 555-0400 and 555-0401"_s};
            const QString plain = workers.input(u"plain.pdf"_s);
            QVERIFY(writeTextPdf(plain, cropped, box));
            // Only "90", "180" and "270" end in '0'. Rows without a turn end in a word like
            // "300]", whose closing bracket keeps them from counting as a turn.
            const QString turn = words.last().endsWith(u'0') ? words.last() : QString();
            const QString locked = words.last() == u"locked"_s ? workers.input(u"locked.pdf"_s) : QString();
            // A turned row rotates the cropped plain copy into `path`, a locked row encrypts it
            // with the row's password, and any other row just renames it.
            if (!turn.isEmpty())
                QCOMPARE(runQpdf({u"--rotate=+"_s + turn, plain, path}), QString());
            else if (!locked.isEmpty())
                QCOMPARE(encryptPdf(plain, path, password, u"owner"_s), QString());
            else
                QVERIFY(QFile::rename(plain, path));
        } else if (kind == u"sample"_s) {
            // The shipped sample is copied from the source tree, so the test needs
            // DIALGLEANER_SOURCE_DIR at build time.
            QVERIFY(QFile::copy(QStringLiteral(DIALGLEANER_SOURCE_DIR) + u"/samples/Multi-page report.pdf"_s, path));
        }

        const auto range = static_cast<PageRange>(pages);
        const ReadResult fromWorker = workers.read(path, password, range);
        // pdftotext never gets a password now; it reads a decrypted copy here.
        QString pdftotextInput = path;
        if (!password.isEmpty()) {
            // The decrypted copy lands in the workers' input folder beside the original.
            pdftotextInput = workers.input(u"decrypted.pdf"_s);
            QCOMPARE(runQpdf({u"--password="_s + password, u"--decrypt"_s, path, pdftotextInput}), QString());
        }
        // The pdftotext fixture gets an empty password whether or not the original was locked.
        const ReadResult fromPdftotext = pdftotext.read(pdftotextInput, QString(), range);
        QCOMPARE(fromWorker.status, ReadResult::Status::Text);
        QCOMPARE(fromPdftotext.status, ReadResult::Status::Text);
        QVERIFY(!fromWorker.file);
        QVERIFY(fromPdftotext.file);

        // The same bytes, so the same lines, tokens and pages.
        QCOMPARE(fromWorker.text, readFile(fromPdftotext.file->path()));
        RecordingReporter reporter;
        const QStringList workerLines = fromWorker.lines(reporter);
        QCOMPARE(workerLines, fromPdftotext.lines(reporter));
        QStringList workerTokens;
        QStringList pdftotextTokens;
        for (const QString& line : workerLines)
            workerTokens << ScanPhoneTokens(QString(line).remove(u'\f'));
        for (const QString& line : fromPdftotext.lines(reporter))
            pdftotextTokens << ScanPhoneTokens(QString(line).remove(u'\f'));
        QCOMPARE(workerTokens, pdftotextTokens);
        QCOMPARE(reporter.reports, QStringList());
    }

    void pdftotextKeepsToItsLimitsAndSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason"); // "" when the text is read

        QTest::newRow("readable") << u"text"_s << QString() << QString();
        QTest::newRow("not a PDF file") << u"junk"_s << QString() << u"  - damaged or not a PDF file."_s;
        QTest::newRow("locked, no password")
            << u"locked"_s << QString() << u"  - password protected or text is protected."_s;
        // The password never goes onto pdftotext's command line: the worker opens the document.
        QTest::newRow("locked, its password") << u"locked"_s << u"open sesame"_s << QString();
        QTest::newRow("converter crashes") << u"crash"_s << QString()
                                           << u"  - reading stopped: the reader crashed on this file (it may be "
                                              "damaged)."_s;
        // One second a page: the three pages get three seconds together.
        QTest::newRow("converter hangs on three pages")
            << u"hang"_s << QString() << u"  - reading stopped: pdftotext did not finish within 3 seconds."_s;
        QTest::newRow("converter hangs on a file the worker cannot read")
            << u"hang junk"_s << QString() << u"  - reading stopped: pdftotext did not finish within 1 second."_s;
        QTest::newRow("a document of no pages") << u"pageless"_s << QString() << u"  - the document has no pages."_s;
        // A file-size limit fails pdftotext's writes as a full disk does, and it ends as if all was well.
        QTest::newRow("text cut short by a full work folder")
            << u"long full"_s << QString()
            << u"  - not read whole: pdftotext could not write all of its text into the work folder (is the disk "
               "full?)."_s;
    }

    // Runs one read with the pdftotext reader and a 1-second page timeout, optionally under a
    // small file-size limit. It checks either the text or the exact reason, and in every row that
    // no converter process outlives the read.
    void pdftotextKeepsToItsLimitsAndSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(QString, reason);

        // Both fake converters are built for every row; only the one matching `kind` is handed to
        // the reader.
        const FakeConverter crashing(FakeConverter::Fault::Crash);
        const FakeConverter hanging(FakeConverter::Fault::Hang);
        const QString converter = kind == u"crash"_s ? crashing.program()
            : kind.startsWith(u"hang"_s)             ? hanging.program()
                                                     : Converter::locate();
        ReaderFixture f(ReaderChoice::Pdftotext, converter, 1);
        const QString path = f.input(u"document.pdf"_s);
        const QList<QStringList> pages{{u"Page one 555-0101"_s}, {u"Page two 555-0102"_s}, {u"Page three"_s}};
        // Matches both "junk" and "hang junk".
        if (kind.endsWith(u"junk"_s)) {
            QVERIFY(writeFile(path, "Not a document at all\n"));
        } else if (kind == u"pageless"_s) {
            QVERIFY(writePagelessPdf(path));
        } else if (kind == u"long full"_s) {
            // 40 pages of 40 lines of about 29 characters make roughly 45 KB of text, far past the
            // 16 KiB limit set below.
            QList<QStringList> long40;
            for (int page = 1; page <= 40; ++page) {
                QStringList lines;
                for (int line = 1; line <= 40; ++line)
                    lines << u"Page %1 line %2 call 555-0101"_s.arg(page).arg(line);
                long40 << lines;
            }
            QVERIFY(writeTextPdf(path, long40));
        } else if (kind == u"locked"_s) {
            const QString plain = f.input(u"plain.pdf"_s);
            QVERIFY(writeTextPdf(plain, pages));
            // Locked with user password "open sesame", which the "locked, its password" row
            // supplies.
            QCOMPARE(encryptPdf(plain, path, u"open sesame"_s, u"owner"_s), QString());
        } else {
            QVERIFY(writeTextPdf(path, pages));
        }

        // The current limits are saved so they can be put back right after the read.
        rlimit sizes{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &sizes), 0);
        const bool full = kind.endsWith(u"full"_s);
        if (full) {
            // The converter inherits both: a write past 16 KiB fails instead of ending it.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = sizes;
            // 16 << 10 is 16384 bytes.
            small.rlim_cur = 16 << 10;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const ReadResult result = f.read(path, password);
        if (full) {
            // Limits and the signal are restored before any assertion, so later checks and rows
            // run without them.
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &sizes), 0);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        if (reason.isEmpty()) {
            QCOMPARE(result.status, ReadResult::Status::Text);
            RecordingReporter reporter;
            QVERIFY(result.lines(reporter).join(u'\n').contains(u"555-0102"_s));
        } else {
            QCOMPARE(result.status, ReadResult::Status::Unreadable);
            QCOMPARE(reasonText(result.reason, result.detail), reason);
            // An unreadable result must leave the work folder empty, with no partial text file
            // behind.
            QCOMPARE(folderEntries(f.work.path()), QStringList());
        }
        // Crashed and hung converters must already be gone when the result arrives.
        QCOMPARE(convertersOfThisProcess(), QStringList());
    }

    void passwordsReachTheDocumentAsItWantsThem_data()
    {
        QTest::addColumn<QStringList>("encryption"); // qpdf's options before the password
        QTest::addColumn<QString>("locked"); // the password the document was locked with
        QTest::addColumn<QString>("given"); // the password given to the reader
        QTest::addColumn<bool>("opens");

        const QStringList aes256{u"256"_s};
        // p128 equals p127 plus one 'q', so cut at 127 bytes it becomes p127 and opens a document
        // locked with p127. Cut the same way, it never matches p126.
        const QString p126(126, u'p');
        const QString p127(127, u'p');
        const QString p128 = p127 + u'q';
        // The mebibyte password starts with p127, so after the cut it opens only the document
        // locked with p127.
        const QString mebibyte = p127 + QString(1024 * 1024 - 127, u'x');
        // The standard allows 127 bytes; every reader cuts a longer one there, qpdf too.
        QTest::newRow("126 bytes") << aes256 << p126 << p126 << true;
        QTest::newRow("127 bytes") << aes256 << p127 << p127 << true;
        QTest::newRow("128 bytes") << aes256 << p127 << p128 << true;
        QTest::newRow("1 MiB") << aes256 << p127 << mebibyte << true;
        QTest::newRow("1 MiB, wrong") << aes256 << p126 << mebibyte << false;
        QTest::newRow("128 bytes, wrong") << aes256 << p126 << p128 << false;

        const QStringList aes128{u"--allow-weak-crypto"_s, u"128"_s, u"--use-aes=y"_s};
        const QStringList rc4{u"--allow-weak-crypto"_s, u"128"_s, u"--use-aes=n"_s};
        // Older documents compare the Latin-1 bytes qpdf locked them with; a typed or UTF-8 "café" is tried as
        // that too, and a password file's Latin-1 bytes arrive as they are.
        const QString latin1File = decodeFileName("caf\xe9");
        QTest::newRow("AES-128, UTF-8") << aes128 << u"café"_s << u"café"_s << true;
        QTest::newRow("AES-128, Latin-1 bytes") << aes128 << u"café"_s << latin1File << true;
        QTest::newRow("RC4, UTF-8") << rc4 << u"café"_s << u"café"_s << true;
        QTest::newRow("RC4, Latin-1 bytes") << rc4 << u"café"_s << latin1File << true;
        QTest::newRow("RC4, wrong") << rc4 << u"café"_s << u"cafe"_s << false;
        QTest::newRow("AES-256, UTF-8") << aes256 << u"café"_s << u"café"_s << true;
        // For AES-256 the Latin-1 form is not tried, so this row expects the document to stay
        // shut.
        QTest::newRow("AES-256, Latin-1 bytes") << aes256 << u"café"_s << latin1File << false;
    }

    void passwordsReachTheDocumentAsItWantsThem()
    {
        QFETCH(QStringList, encryption);
        QFETCH(QString, locked);
        QFETCH(QString, given);
        QFETCH(bool, opens);

        ReaderFixture f(ReaderChoice::Workers);
        const QString plain = f.input(u"plain.pdf"_s);
        const QString path = f.input(u"locked.pdf"_s);
        QVERIFY(writeTextPdf(plain, {{u"Ledger 555-0101"_s}}));
        // removeAll returns how many it removed. The flag is pulled out so it can go ahead of
        // --encrypt while the key length and AES choice follow the owner password.
        const bool weak = encryption.removeAll(u"--allow-weak-crypto"_s) > 0;
        // qpdf is run as --encrypt, user password, owner password, options, then "--", input and
        // output. An empty string back means it succeeded.
        QCOMPARE(runQpdf((weak ? QStringList{u"--allow-weak-crypto"_s} : QStringList()) +
                         QStringList{u"--encrypt"_s, locked, u"owner"_s} + encryption +
                         QStringList{u"--"_s, plain, path}),
                 QString());

        const ReadResult result = f.read(path, given);
        if (opens) {
            QCOMPARE(result.status, ReadResult::Status::Text);
            QVERIFY(result.text.contains("555-0101"));
        } else {
            QCOMPARE(result.status, ReadResult::Status::Unreadable);
            // A wrong password must be told apart from other unreadable causes.
            QCOMPARE(result.reason, UnreadableReason::InvalidPassword);
        }
    }

    void aFileIsReportedOnlyWhenNoWorkerCanReadIt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        // The system's process limit lets no more workers start: the files wait for the one that runs.
        QTest::newRow("no more workers can start, one runs") << u"limit"_s << true;
        QTest::newRow("no worker can start") << u"none"_s << false;
        QTest::newRow("killed once by a signal nobody sent") << u"crash once"_s << true;
        QTest::newRow("killed on every try") << u"crash always"_s << false;
    }

    void aFileIsReportedOnlyWhenNoWorkerCanReadIt()
    {
        QFETCH(QString, kind);
        QFETCH(bool, read);

        // The worker is copied into this folder so it can be deleted without touching the built
        // one.
        QTemporaryDir programs;
        const StandInReader crashingOnce(StandInReader::Fault::CrashOnceThenRead);
        const StandInReader crashing(StandInReader::Fault::CrashOnFirstPage);
        QString program = programs.filePath(u"dialgleaner-reader"_s);
        if (kind == u"crash once"_s)
            program = crashingOnce.program();
        else if (kind == u"crash always"_s)
            program = crashing.program();
        else
            QVERIFY(QFile::copy(DocumentReader::locateWorker(), program));
        // No converter is given, so only the worker program reads.
        DocumentReader reader(ReaderSetup{program, Converter(QString(), QString()), ReaderChoice::Workers, 60});
        ConversionFolders folders;
        QStringList paths;
        // Document 0 has 300 pages and keeps a worker busy; documents 1 to 3 have one line each,
        // "Desk 555-0101" to "Desk 555-0103".
        for (int i = 0; i < 4; ++i) {
            paths << folders.input(u"doc%1.pdf"_s.arg(i));
            QVERIFY(
                writeTextPdf(paths.last(), i == 0 ? manyPages(300) : QList<QStringList>{{u"Desk 555-010%1"_s.arg(i)}}));
        }

        QList<ReadJob*> jobs;
        // Sized up front, so each job's handler can write its own slot by index.
        QList<ReadResult> results(paths.size());
        int finished = 0;
        // Each job's handler records its result by index and counts finishes; `this` as context
        // ends the connections with the test object.
        const auto start = [&](int i) {
            jobs << reader.start({paths[i], QString(), PageRange::WholeDocument, false});
            connect(jobs.last(), &ReadJob::finished, this, [&results, &finished, i](const ReadResult& result) {
                results[i] = result;
                ++finished;
            });
        };
        if (kind == u"limit"_s) {
            // The first worker is busy with a long document when the program can no longer be started.
            start(0);
            // Waiting for the first page makes sure one worker is running before the program file
            // disappears.
            QSignalSpy begun(jobs.first(), &ReadJob::pageStarted);
            QVERIFY(begun.wait(60000));
            // With the program gone no new worker can start, so documents 1 to 3 must wait for the
            // running worker to read them.
            QVERIFY(QFile::remove(program));
            for (int i = 1; i < paths.size(); ++i)
                start(i);
        } else {
            if (kind == u"none"_s)
                QVERIFY(QFile::remove(program));
            for (int i = 0; i < paths.size(); ++i)
                start(i);
        }
        // Polls while running the event loop, for up to 60 s, until all four handlers have run.
        QTRY_COMPARE_WITH_TIMEOUT(finished, int(paths.size()), 60000);

        for (int i = 0; i < paths.size(); ++i) {
            if (read) {
                QCOMPARE(results[i].status, ReadResult::Status::Text);
                // Document 0's text must reach its last page, "Page 300"; the others hold
                // "555-010" followed by their digit.
                QVERIFY(results[i].text.contains(i == 0 ? "Page 300" : "555-010"));
            } else {
                QCOMPARE(results[i].status, ReadResult::Status::Unreadable);
                QCOMPARE(results[i].reason,
                         kind == u"none"_s ? UnreadableReason::ReaderNotStarted : UnreadableReason::ReaderCrashed);
            }
        }
    }

    void progressCountsThePagesOfTheRequest()
    {
        ReaderFixture workers(ReaderChoice::Workers);
        const QString path = workers.input(u"long.pdf"_s);
        // 105 pages are written, so limiting the request to the first hundred is visible in the
        // counts.
        QVERIFY(writeTextPdf(path, manyPages(105)));
        QList<QPair<int, int>> seen;
        ReadJob* job = workers.reader.start({path, QString(), PageRange::FirstHundredPages, false, {}});
        // Connected after start(), which relies on no page starting inside start() itself.
        connect(job, &ReadJob::pageStarted, this, [&](int page, int count) { seen.append({page, count}); });
        QSignalSpy finished(job, &ReadJob::finished);
        QVERIFY(finished.wait(60000));
        // One signal per requested page, each with a total of 100 rather than the document's 105.
        QCOMPARE(seen.size(), 100);
        QCOMPARE(seen.first(), (QPair<int, int>(1, 100)));
        QCOMPARE(seen.last(), (QPair<int, int>(100, 100)));
        // Each page read ends in one form feed, so 100 form feeds mean exactly 100 pages.
        QCOMPARE(finished.first().first().value<ReadResult>().text.count('\f'), 100);
    }

    void aLongDocumentIsReadInRangesAndPutBackInOrder_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("open") << QString();
        // A non-ASCII AES-256 password must reach every range's worker.
        QTest::newRow("every range gets the password") << u"ranges-\u00e9t\u00e9"_s;
    }
    void aLongDocumentIsReadInRangesAndPutBackInOrder()
    {
        QFETCH(QString, password);
        ReaderFixture workers(ReaderChoice::Workers);
        QString path = workers.input(u"ledger.pdf"_s);
        QVERIFY(writeWideLedger(path));
        if (!password.isEmpty()) {
            const QString locked = workers.input(u"locked.pdf"_s);
            // Left uncompressed, so the locked copy is as large as the open one.
            QCOMPARE(runQpdf({u"--compress-streams=n"_s, u"--object-streams=disable"_s, u"--encrypt"_s, password,
                              u"owner"_s, u"256"_s, u"--"_s, path, locked}),
                     QString());
            path = locked;
        }
        // The test needs the document to exceed 1 << 20 = 1048576 bytes.
        QVERIFY(QFileInfo(path).size() > 1 << 20);

        // Reads with streamed pages under `workerLimit` workers, collecting each page's text and
        // every `pagesReading` span. The page texts come back only when the result is Text and
        // marked as streamed; otherwise the list is empty and the comparisons fail.
        const auto readStreaming = [&](int workerLimit, QList<QList<int>>* spans) {
            workers.reader.setWorkerLimit(workerLimit);
            ReadRequest request{path, password};
            request.streamPages = true;
            ReadJob* job = workers.reader.start(request);
            QByteArrayList texts;
            connect(job, &ReadJob::pageRead, this, [&](const QByteArray& text) { texts << text; });
            connect(job, &ReadJob::pagesReading, this, [&](int first, int last, int count) {
                spans->append({first, last, count});
            });
            QSignalSpy finished(job, &ReadJob::finished);
            if (!finished.wait(120000))
                return QByteArrayList();
            const auto result = finished.first().first().value<ReadResult>();
            return result.status == ReadResult::Status::Text && result.streamed ? texts : QByteArrayList();
        };
        QList<QList<int>> wholeSpans;
        const QByteArrayList whole = readStreaming(1, &wholeSpans);
        QCOMPARE(whole.size(), 200);
        QVERIFY(whole.at(199).contains("Page 200 line 60 ledger 555-20060"));
        // With one worker no span is reported, so the document is not split.
        QVERIFY(wholeSpans.isEmpty());

        workers.reader.stopAll();
        QList<QList<int>> spans;
        const QByteArrayList ranged = readStreaming(3, &spans);
        // The ranges must yield the same page texts in the same order as the single read.
        QCOMPARE(ranged, whole);
        // Three workers, four ranges each: 17 pages a range; the span runs from the first page not yet handed on.
        QVERIFY(!spans.isEmpty());
        // 200 pages over 12 ranges is 16.7, rounded up to 17; three workers take three ranges, so
        // the first span covers pages 1 to 51 of 200.
        QCOMPARE(spans.first(), (QList<int>{1, 51, 200}));
        QCOMPARE(readerWorkersOfThisProcess().size(), 3);
    }

    // A scan of a few hundred kilobytes may hold dozens of pages of seconds each: whether its pages may be
    // recognised, not its size, makes a small PDF worth reading in ranges. Pages of text take milliseconds.
    void aSmallPdfIsReadInRangesWhenItsPagesMayBeRecognised_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<bool>("recognise");
        QTest::addColumn<bool>("inRanges");
        QTest::newRow("pages that may be scans") << 6 << true << true;
        QTest::newRow("one page that may be a scan") << 1 << true << false;
        QTest::newRow("pages of text only") << 20 << false << false;
    }
    void aSmallPdfIsReadInRangesWhenItsPagesMayBeRecognised()
    {
        QFETCH(int, pageCount);
        QFETCH(bool, recognise);
        QFETCH(bool, inRanges);
        ReaderFixture workers(ReaderChoice::Workers);
        const QString path = workers.input(u"small.pdf"_s);
        QList<QStringList> pages;
        for (int page = 1; page <= pageCount; ++page)
            pages.append(QStringList{u"Page %1 desk 555-01%2"_s.arg(page).arg(page, 2, 10, QChar(u'0'))});
        QVERIFY(writeTextPdf(path, pages));
        // Kept under 1 MiB, so only `recogniseImagePages` and the page count decide whether ranges
        // are used.
        QVERIFY(QFileInfo(path).size() < 1 << 20);
        workers.reader.setWorkerLimit(2);
        ReadRequest request{path, QString()};
        request.streamPages = true;
        request.recogniseImagePages = recognise;
        ReadJob* job = workers.reader.start(request);
        QByteArrayList texts;
        connect(job, &ReadJob::pageRead, this, [&](const QByteArray& text) { texts << text; });
        QSignalSpy reading(job, &ReadJob::pagesReading);
        QSignalSpy finished(job, &ReadJob::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().value<ReadResult>().status, ReadResult::Status::Text);
        QCOMPARE(texts.size(), pageCount);
        for (int page = 1; page <= pageCount; ++page)
            QVERIFY(texts.at(page - 1).contains("Page " + QByteArray::number(page) + " desk"));
        // A `pagesReading` signal is emitted only when the document is read in ranges.
        QCOMPARE(!reading.isEmpty(), inRanges);
    }

    void aLargeZipIsReadInRangesOfItsMembersAsIfWhole_data()
    {
        QTest::addColumn<bool>("deepMemberOverItsShare");
        QTest::newRow("every range within its share of the budget") << false;
        // A zip inside that unpacks to 30 MB, 33 times its size: more than its range's share of the outer zip's
        // budget, though the whole zip's budget holds it. The zip is read whole after all.
        QTest::newRow("a range over its share: read whole") << true;
    }
    void aLargeZipIsReadInRangesOfItsMembersAsIfWhole()
    {
        QFETCH(bool, deepMemberOverItsShare);
        ReaderFixture workers(ReaderChoice::Workers);
        const QString report = workers.input(u"report.pdf"_s);
        QVERIFY(writeTextPdf(report, manyPages(3)));
        const QString zip = workers.input(u"records.zip"_s);
        // The fixed seed makes the zip the same on each run. argv[3] sets the deep file's line
        // count: 300000 lines of 100 bytes make about 30 MB, while 1 leaves it tiny. The 1.1 MB
        // stored noise member keeps the zip over 1 MiB.
        QVERIFY(runPython(u"import io, random, string, sys, zipfile\n"
                          "random.seed(7)\n"
                          "lines = ['Deep 555-0199'] + [''.join(random.choices(string.ascii_letters, k=99))\n"
                          "    if i % 30 == 0 else 'x' * 99 for i in range(int(sys.argv[3]))]\n"
                          "deep = io.BytesIO()\n"
                          "with zipfile.ZipFile(deep, 'w', zipfile.ZIP_DEFLATED) as inner:\n"
                          "    inner.writestr('deep.txt', '\\n'.join(lines) + '\\n')\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.write(sys.argv[2], 'report.pdf')\n"
                          "    z.writestr('noise.bin', random.randbytes(1100000), zipfile.ZIP_STORED)\n"
                          "    for i in range(30):\n"
                          "        z.writestr(f'notes/{i:02}.txt', f'Note {i}\\nCall 555-01{i:02}\\n')\n"
                          "        if i == 12:\n"
                          "            z.writestr('broken.pdf', '%PDF-1.4 and nothing more')\n"
                          "            z.writestr('inner.zip', deep.getvalue())\n"_s,
                          {zip, report, deepMemberOverItsShare ? u"300000"_s : u"1"_s}));
        QVERIFY(QFileInfo(zip).size() > 1 << 20);

        // Returns a default ReadResult when the read takes longer than 120 s, which fails the
        // status check.
        const auto read = [&](int workerLimit) {
            workers.reader.setWorkerLimit(workerLimit);
            ReadRequest request{zip, QString()};
            request.streamPages = true;
            ReadJob* job = workers.reader.start(request);
            QSignalSpy finished(job, &ReadJob::finished);
            return finished.wait(120000) ? finished.first().first().value<ReadResult>() : ReadResult();
        };
        const ReadResult whole = read(1);
        QCOMPARE(whole.status, ReadResult::Status::Text);
        // Every member begins a part, the zip inside too, before its own.
        QCOMPARE(whole.containerParts.starts.size(), 35);
        // report.pdf fills pages 1 to 3, so the part at index 2 begins on page 4.
        QCOMPARE(whole.containerParts.starts.at(2).page, 4);
        QCOMPARE(whole.containerParts.starts.at(17).name, u"inner.zip > deep.txt"_s);
        QCOMPARE(whole.containerParts.unreadable.size(), 2);
        QCOMPARE(whole.containerParts.unreadable.at(1).name, u"broken.pdf"_s);
        // The last note, notes/29.txt, holds "Call 555-0129".
        QVERIFY(whole.text.contains("Call 555-0129"));

        workers.reader.stopAll();
        const ReadResult ranged = read(3);
        // The worker count is checked only when every range fits its share; the other row is read
        // whole.
        if (!deepMemberOverItsShare)
            QCOMPARE(readerWorkersOfThisProcess().size(), 3);
        QCOMPARE(ranged.status, whole.status);
        // A zip read in ranges still comes back as one result, not as streamed pages.
        QVERIFY(!ranged.streamed);
        QVERIFY(ranged.text == whole.text);
        QCOMPARE(ranged.parts, whole.parts);
        QCOMPARE(ranged.containerParts, whole.containerParts);
    }

    void stoppingARangedReadEndsEveryWorker()
    {
        ReaderFixture workers(ReaderChoice::Workers);
        const QString path = workers.input(u"ledger.pdf"_s);
        QVERIFY(writeWideLedger(path));
        workers.reader.setWorkerLimit(2);
        ReadRequest request{path, QString()};
        request.streamPages = true;
        ReadJob* job = workers.reader.start(request);
        QSignalSpy reading(job, &ReadJob::pagesReading);
        QSignalSpy finished(job, &ReadJob::finished);
        // The first span means the ranges have been handed out and both workers run.
        QVERIFY(reading.wait(60000));
        QCOMPARE(readerWorkersOfThisProcess().size(), 2);
        job->cancel();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().value<ReadResult>().status, ReadResult::Status::Cancelled);
        QCOMPARE(readerWorkersOfThisProcess().size(), 0);
    }

    void workersBehindTheWindowYieldToIt_data()
    {
        QTest::addColumn<bool>("lowPriority");
        QTest::newRow("the window's readers") << true;
        QTest::newRow("the command line's") << false;
    }
    void workersBehindTheWindowYieldToIt()
    {
        QFETCH(bool, lowPriority);
        ReaderFixture folders(ReaderChoice::Workers);
        // This reader's setup passes `lowPriority` through; the fixture's own reader is used only
        // for its folders.
        DocumentReader reader(ReaderSetup{DocumentReader::locateWorker(), Converter(QString(), folders.work.path()),
                                          ReaderChoice::Workers, 60, 180, lowPriority});
        const QString path = folders.input(u"a.pdf"_s);
        QVERIFY(writeTextPdf(path, {{u"555-0101"_s}}));
        ReadJob* job = reader.start({path, QString()});
        QSignalSpy finished(job, &ReadJob::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().value<ReadResult>().status, ReadResult::Status::Text);

        const QStringList workers = readerWorkersOfThisProcess();
        QCOMPARE(workers.size(), 1);
        // The first space-separated field of each entry is the worker's process id.
        QFile stat(u"/proc/%1/stat"_s.arg(workers.first().section(u' ', 0, 0)));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const QByteArray line = stat.readAll();
        // After "pid (name) ", the niceness is the 17th field.
        const int nice = line.mid(line.lastIndexOf(')') + 2).split(' ').at(16).toInt();
        const int own = ::getpriority(PRIO_PROCESS, 0);
        // Niceness cannot exceed 19, so a test run at niceness 0 expects 10, and one at 15 expects
        // 19.
        QCOMPARE(nice, lowPriority ? qMin(own + 10, 19) : own);
    }

    void workersAreKeptForTheNextDocumentAndEndedByStopAll()
    {
        ReaderFixture workers(ReaderChoice::Workers);
        const QString path = workers.input(u"a.pdf"_s);
        QVERIFY(writeTextPdf(path, {{u"555-0101"_s}}));
        QCOMPARE(workers.read(path).status, ReadResult::Status::Text);
        const QStringList first = readerWorkersOfThisProcess();
        QCOMPARE(first.size(), 1);
        QCOMPARE(workers.read(path).status, ReadResult::Status::Text);
        // The second read reuses the same worker process instead of starting another.
        QCOMPARE(readerWorkersOfThisProcess(), first);
        workers.reader.stopAll();
        QCOMPARE(readerWorkersOfThisProcess(), QStringList());
    }
};

// Runs the tests under a core application, whose event loop the signal waits and QTRY polling
// need.
QTEST_GUILESS_MAIN(TestDocumentReader)
#include "tst_documentreader.moc"

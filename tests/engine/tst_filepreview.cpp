// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversionfolders.h"
#include "converterprocesses.h"
#include "errorreport.h"
#include "fakeconverter.h"
#include "filepreview.h"
#include "standinreader.h"
#include "testfiles.h"
#include "testpdfs.h"
#include "textcache.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

QStringList numberedLines(const QString& prefix, int first, int last)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines << prefix.arg(i);
    return lines;
}

// Follows "The file " and the file's name without its last extension in the row expected for a PDF
// that holds only images.
const QString Unreadable = u" can not be read by this software - text unreadable. Please view the file yourself to "
                           "see if it is really a scanned image of text and not proper PDF text."_s;
// Follows "The file " and the file's name without its last extension in the row expected when a
// PDF needs a password that was not given or did not fit.
const QString Protected = u" can not be read by this software - password protected."_s;
// Holds a space and double quotes, so the password test shows such a password still opens the
// file.
const QString UserPassword = u"open \"sesame\""_s;

} // namespace

// One preview, run in its own folders, with any error report it makes kept for the checks.
class PreviewFixture : public ConversionFolders
{
public:
    // The reader setup takes the reader program, a converter working in this fixture's work
    // folder, the reader choice and 60. `work` comes from the ConversionFolders base, which is
    // built before any member, so its path is ready here.
    explicit PreviewFixture(ReaderChoice choice = ReaderChoice::Workers, QString converterProgram = Converter::locate(),
                            QString readerProgram = DocumentReader::locateWorker())
        : preview(
              ReaderSetup{std::move(readerProgram), Converter(std::move(converterProgram), work.path()), choice, 60},
              reporter)
    { }

    // Previews path and returns its rows, or a marker row when no answer came.
    QStringList rowsOf(const QString& path, const QString& password = QString())
    {
        // The spy exists before start, so a finished signal sent at any point after start is
        // caught.
        QSignalSpy finished(&preview, &FilePreview::finished);
        preview.start(path, password);
        // A preview that is no longer running right after start, no signal within 20 seconds, or a
        // first signal that names another path all give the marker row, so a failing check prints
        // which file went unanswered.
        if (!preview.isRunning() || !finished.wait(20000) || finished.first().first().toString() != path)
            return {u"<no answer for %1>"_s.arg(path)};
        // The signal's first argument is the path and its last is the list of rows.
        return finished.first().last().toStringList();
    }

    // Shows one page of path (of the document part inside it, when one is named) and returns its rows, or a marker
    // row when no answer came.
    QStringList pageRowsOf(const QString& path, int page, const QString& part = QString())
    {
        QSignalSpy finished(&preview, &FilePreview::finished);
        // No password is given; the named part picks a document inside a container, and an empty
        // part reads the file itself.
        preview.startPage(path, page, QString(), false, part);
        if (!preview.isRunning() || !finished.wait(20000) || finished.first().first().toString() != path)
            return {u"<no answer for %1>"_s.arg(path)};
        return finished.first().last().toStringList();
    }

    // Declared before preview, so it is built first and is still there when preview is handed it
    // in the constructor.
    RecordingReporter reporter;
    FilePreview preview;
};

// A preview answers in its rows only: it leaves its folders clean and reports nothing.
#define VERIFY_PREVIEW_LEFT_CLEAN(fixture)                   \
    do {                                                     \
        VERIFY_LEFT_CLEAN(fixture);                          \
        QCOMPARE((fixture).reporter.reports, QStringList()); \
    } while (false)

class TestFilePreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test runs the real converter, so the whole run stops at once when it cannot be found.
    void initTestCase() { QVERIFY2(!Converter::locate().isEmpty(), "pdftotext (poppler-utils) is needed"); }

    // Any warning printed during a test fails that test, so a preview that logs instead of
    // answering in rows is caught.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void showsTheFirstHundredLinesUnchanged()
    {
        PreviewFixture fixture;
        const QString pdf = fixture.input(u"long.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {numberedLines(u"Line %1 call 555-%1"_s, 1, 150)}));
        // The snapshot is taken after the input exists, so the clean check only sees what the
        // preview itself leaves behind.
        fixture.takeSnapshot();
        QCOMPARE(fixture.rowsOf(pdf), numberedLines(u"Line %1 call 555-%1"_s, 1, 100));
        QVERIFY(!fixture.preview.isRunning());
        VERIFY_PREVIEW_LEFT_CLEAN(fixture);
    }

    void convertsOnlyTheFirstHundredPages()
    {
        PreviewFixture fixture;
        const QString pdf = fixture.input(u"pages.pdf"_s);
        // Blank pages give only their form feeds, so every page up to 100 fits into the first hundred lines.
        QList<QStringList> pages{{u"First page"_s}};
        // Pads the list with empty pages to 100 pages in all, so "Page 101" and "Page 102" are
        // pages 101 and 102.
        pages.resize(100);
        pages << QStringList{u"Page 101"_s} << QStringList{u"Page 102"_s};
        QVERIFY(writeTextPdf(pdf, pages));
        fixture.takeSnapshot();
        // The first page's line and its closing empty line, then one row holding the form feeds of
        // all 100 pages; no text of page 101 or 102 appears, so conversion stopped after page 100.
        QCOMPARE(fixture.rowsOf(pdf), (QStringList{u"First page"_s, QString(), QString(100, u'\f')}));
        VERIFY_PREVIEW_LEFT_CLEAN(fixture);
    }

    void showsOneWholePageAndPrefersTheRunsText()
    {
        PreviewFixture fixture;
        const QString pdf = fixture.input(u"pages.pdf"_s);
        // A page longer than the first hundred lines, and a page past the first hundred pages.
        const QStringList longPage = numberedLines(u"Line %1 call 555-%1"_s, 1, 150);
        QList<QStringList> pages{{u"First page"_s}, longPage};
        // Pads to 120 pages, making the next one page 121.
        pages.resize(120);
        pages << QStringList{u"Page 121"_s, u"ext 4410"_s};
        QVERIFY(writeTextPdf(pdf, pages));
        fixture.takeSnapshot();
        // A page's text ends with an empty line, which counts as one.
        QCOMPARE(fixture.pageRowsOf(pdf, 2), longPage + QStringList{QString()});
        QCOMPARE(fixture.pageRowsOf(pdf, 121), (QStringList{u"Page 121"_s, u"ext 4410"_s, QString()}));
        // The file has 121 pages, so page 122 gives no rows.
        QCOMPARE(fixture.pageRowsOf(pdf, 122), QStringList());

        // While the file is unchanged, the text a run kept is shown: the one its numbers were found in.
        TextCache cache;
        // The key is built from the path with no password. The kept text splits into pages at form
        // feeds, so page 2 is "kept second\nline two"; no line break comes before its form feed,
        // so no closing empty row follows, unlike the converted pages above.
        cache.insert(*TextCache::keyOf(pdf, QString()), "kept first\fkept second\nline two\f");
        fixture.preview.setTextCache(&cache);
        QCOMPARE(fixture.pageRowsOf(pdf, 2), (QStringList{u"kept second"_s, u"line two"_s}));
        // The first-pages preview never takes it: it shows the file as it reads now.
        QCOMPARE(fixture.rowsOf(pdf).first(), u"First page"_s);
        VERIFY_PREVIEW_LEFT_CLEAN(fixture);
    }

    void showsAPageOfADocumentInsideAContainer()
    {
        PreviewFixture fixture;
        const QString first = fixture.input(u"a.pdf"_s);
        const QString second = fixture.input(u"b.pdf"_s);
        QVERIFY(writeTextPdf(first, {{u"A one, the first document"_s}}));
        QVERIFY(writeTextPdf(second, {{u"B one"_s}, {u"B two"_s}}));
        const QString zip = fixture.input(u"both.zip"_s);
        // Stores b.pdf under a subfolder, so the part name must match the path inside the archive,
        // not just the file name.
        QVERIFY(runPython(u"import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                          "    z.write(sys.argv[2], 'a.pdf')\n"
                          "    z.write(sys.argv[3], 'docs/b.pdf')\n"_s,
                          {zip, first, second}));
        fixture.takeSnapshot();
        // Read again from the container: the page is the document's own.
        QCOMPARE(fixture.pageRowsOf(zip, 2, u"docs/b.pdf"_s), (QStringList{u"B two"_s, QString()}));
        QCOMPARE(fixture.pageRowsOf(zip, 1, u"a.pdf"_s), (QStringList{u"A one, the first document"_s, QString()}));

        // The run's kept text of the container holds every document's pages, one after the other.
        TextCache cache;
        // The parts say whole-text page 1 starts a.pdf and page 2 starts docs/b.pdf. Page 2 of
        // docs/b.pdf is then whole-text page 2 + 2 - 1 = 3, "kept b two".
        cache.insert(*TextCache::keyOf(zip, QString()), "kept a\fkept b one\fkept b two\f", {},
                     ContainerParts{{{1, u"a.pdf"_s}, {2, u"docs/b.pdf"_s}}, {}});
        fixture.preview.setTextCache(&cache);
        QCOMPARE(fixture.pageRowsOf(zip, 2, u"docs/b.pdf"_s), QStringList{u"kept b two"_s});
        VERIFY_PREVIEW_LEFT_CLEAN(fixture);
    }

    void unreadableFileGivesOneRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("row");

        // Only the last extension is dropped from the name: "Scanned letter.v2.pdf" is shown as
        // "Scanned letter.v2", and the upper-case ".PDF" below is dropped the same way.
        QTest::newRow("scanned image") << u"Scanned letter.v2.pdf"_s << u"image"_s << QString()
                                       << u"The file Scanned letter.v2"_s + Unreadable;
        QTest::newRow("protected, no password")
            << u"locked.PDF"_s << u"locked"_s << QString() << u"The file locked"_s + Protected;
        QTest::newRow("protected, wrong password")
            << u"locked.pdf"_s << u"locked"_s << u"guess"_s << u"The file locked"_s + Protected;
        // Reasons beyond a password name the whole path, as the run's closing message does.
        QTest::newRow("not a document, no extension")
            << u"README"_s << u"junk"_s << QString() << u"/README  - not a kind of document Dialgleaner reads."_s;
        QTest::newRow("missing file") << u"gone.pdf"_s << u"missing"_s << QString()
                                      << u"/gone.pdf  - file not found."_s;
    }
    void unreadableFileGivesOneRow()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(QString, row);

        PreviewFixture fixture;
        QTemporaryDir plainFolder;
        const QString path = fixture.input(name);
        // The "missing" kind writes nothing, so the file does not exist when previewed.
        if (kind == u"image"_s) {
            QVERIFY(writeImagePdf(path, 2));
        } else if (kind == u"locked"_s) {
            // The plain PDF is made in a folder of its own, so only the encrypted file sits in the
            // inputs and the clean check does not see the plain one.
            const QString plain = plainFolder.filePath(u"plain.pdf"_s);
            QVERIFY(writeTextPdf(plain, {{u"secret 555-0100"_s}}));
            const QString qpdfError = encryptPdf(plain, path, UserPassword, u"owner"_s);
            QVERIFY2(qpdfError.isEmpty(), qPrintable(qpdfError));
        } else if (kind == u"junk"_s) {
            QVERIFY(writeFile(path,
                              QByteArray("\x7f"
                                         "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                         16)));
        }
        fixture.takeSnapshot();
        // A row starting with '/' becomes the full path of the file; other rows are compared as
        // they stand.
        QCOMPARE(fixture.rowsOf(path, password), QStringList{row.startsWith(u'/') ? fixture.inputs.path() + row : row});
        VERIFY_PREVIEW_LEFT_CLEAN(fixture);
    }

    void protectedPdfWithItsPasswordShowsItsText()
    {
        PreviewFixture fixture;
        QTemporaryDir plainFolder;
        const QString plain = plainFolder.filePath(u"plain.pdf"_s);
        const QString pdf = fixture.input(u"locked.pdf"_s);
        QVERIFY(writeTextPdf(plain, {{u"secret 555-0100"_s, u"second line"_s}}));
        QCOMPARE(encryptPdf(plain, pdf, UserPassword, u"owner"_s), QString());
        fixture.takeSnapshot();
        // The converted text ends with an empty row and then a row holding the page's form feed.
        QCOMPARE(fixture.rowsOf(pdf, UserPassword),
                 (QStringList{u"secret 555-0100"_s, u"second line"_s, QString(), u"\f"_s}));
        VERIFY_PREVIEW_LEFT_CLEAN(fixture);
    }

    void emptyTextShowsOneEmptyRowAndStays()
    {
        PreviewFixture fixture;
        const QString path = fixture.input(u"notes.txt"_s);
        QVERIFY(writeFile(path, QByteArray()));
        fixture.takeSnapshot();
        // An empty file still gives one row, and the check after it shows the file is not removed.
        QCOMPARE(fixture.rowsOf(path), QStringList{QString()});
        QVERIFY(QFile::exists(path));
        VERIFY_PREVIEW_LEFT_CLEAN(fixture);
    }

    void readerThatCannotStartIsNamed_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("pdftotext") << int(ReaderChoice::Pdftotext);
        QTest::newRow("reader worker") << int(ReaderChoice::Workers);
    }
    void readerThatCannotStartIsNamed()
    {
        QFETCH(int, choice);
        // Both programs point to paths that do not exist, so whichever reader the choice picks
        // fails to start.
        PreviewFixture fixture(static_cast<ReaderChoice>(choice), u"/nonexistent/pdftotext"_s,
                               u"/nonexistent/dialgleaner-reader"_s);
        const QString pdf = fixture.input(u"a.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {{u"text"_s}}));
        fixture.takeSnapshot();
        // The row is the full path followed by the system's reason for the failed start.
        QCOMPARE(fixture.rowsOf(pdf),
                 QStringList{pdf + u"  - the reader could not be started: No such file or directory."_s});
        VERIFY_PREVIEW_LEFT_CLEAN(fixture);
    }

    void aReaderThatHangsIsEndedAndNamed()
    {
        const StandInReader standIn(StandInReader::Fault::HangOnFirstPage);
        QVERIFY(!standIn.program().isEmpty());
        ConversionFolders folders;
        RecordingReporter reporter;
        // With 1 as the setup's last value, the expected row below names a limit of 1 second; the
        // fixture passes 60.
        FilePreview preview(ReaderSetup{standIn.program(), Converter(Converter::locate(), folders.work.path()),
                                        ReaderChoice::Workers, 1},
                            reporter);
        const QString pdf = folders.input(u"a.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {{u"text"_s}}));
        QSignalSpy finished(&preview, &FilePreview::finished);
        preview.start(pdf);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().last().toStringList(),
                 QStringList{pdf + u"  - reading stopped: no page was finished within 1 second."_s});
        // The reader that hung is ended, so no reader worker of this test process is left behind.
        QCOMPARE(readerWorkersOfThisProcess(), QStringList());
    }

    void newerRequestWins_data()
    {
        QTest::addColumn<bool>("thenDestroy");
        QTest::newRow("a second file is clicked") << false;
        QTest::newRow("the preview goes away") << true;
    }
    void newerRequestWins()
    {
        QFETCH(bool, thenDestroy);
        // The fake converter hangs only on files matching "*slow*", so "quick.pdf" converts
        // normally.
        const FakeConverter converter(FakeConverter::Fault::Hang, "*slow*");
        QVERIFY(!converter.program().isEmpty());
        auto fixture = std::make_unique<PreviewFixture>(ReaderChoice::Pdftotext, converter.program());
        const QString slow = fixture->input(u"slow.pdf"_s);
        const QString quick = fixture->input(u"quick.pdf"_s);
        QVERIFY(writeTextPdf(slow, {{u"slow text"_s}}));
        QVERIFY(writeTextPdf(quick, {{u"quick text"_s}}));
        fixture->takeSnapshot();

        QSignalSpy finished(&fixture->preview, &FilePreview::finished);
        fixture->preview.start(slow);
        // Waits until the hanging converter has started and made its process id known.
        QTRY_VERIFY(converter.hangingPid() > 0);
        const pid_t pid = converter.hangingPid();
        QVERIFY(fixture->preview.isRunning());

        if (thenDestroy) {
            const QString work = fixture->work.path();
            // Keeps the work folder when the fixture goes, so it can still be checked for
            // leftovers afterwards.
            fixture->work.setAutoRemove(false);
            fixture.reset();
            // kill with signal 0 sends nothing and only checks that the process exists; a nonzero
            // result means it is gone.
            QVERIFY2(::kill(pid, 0) != 0, "the converter still runs");
            QCOMPARE(folderEntries(work), QStringList());
            QVERIFY(QDir(work).removeRecursively());
            return;
        }
        fixture->preview.start(quick);
        // Checked straight after the second start with no waiting, so starting a new request ends
        // the old conversion at once.
        QVERIFY2(::kill(pid, 0) != 0, "the older conversion still runs");
        QVERIFY(finished.wait(20000));
        // Lets events still queued run, so a late finished signal for the slow file would be
        // counted before the check.
        QTest::qWait(0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toString(), quick);
        QCOMPARE(finished.first().last().toStringList(), (QStringList{u"quick text"_s, QString(), u"\f"_s}));
        VERIFY_PREVIEW_LEFT_CLEAN(*fixture);
    }
};

QTEST_GUILESS_MAIN(TestFilePreview)
#include "tst_filepreview.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversionfolders.h"
#include "conversionwait.h"
#include "converter.h"
#include "errorreport.h"
#include "fakeconverter.h"
#include "filenames.h"
#include "notextpdf.h"
#include "testfiles.h"
#include "testpdfs.h"
#include "textreading.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Lines of converted text without page breaks and empty lines, to compare with what a test PDF holds.
QStringList textLines(const QStringList& lines)
{
    // pdftotext ends each page with a form feed. The loop strips those and drops lines that are
    // then empty, which leaves just the text a test PDF was written with.
    QStringList result;
    for (QString line : lines) {
        line.remove(u'\f');
        if (!line.isEmpty())
            result << line;
    }
    return result;
}

// The sample holds brackets, braces, dots and non-ASCII letters, so any loss in conversion or
// reading shows up in a comparison.
const QStringList SampleLines{u"Orders: (0123) 456-789"_s, u"Café Müller, Straße 5"_s,
                              u"Fax {0123} 456.780 (evenings)"_s};

} // namespace

// One conversion, run in its own folders.
class ConversionFixture : public ConversionFolders
{
public:
    // The ConversionFolders base is built before the converter member, so work.path() already
    // names the work folder the converter writes into. By default the program is whatever
    // Converter::locate() finds.
    explicit ConversionFixture(QString program = Converter::locate())
        : converter(std::move(program), work.path())
    { }

    // convertAndWait blocks until the job finishes and returns its result. With the defaults,
    // there is no password and the whole document is converted.
    ConversionResult convert(const QString& path, const QString& password = QString(),
                             PageRange pages = PageRange::WholeDocument)
    {
        return convertAndWait(converter, {path, password, pages});
    }

    QStringList lines(const ConversionResult& result)
    {
        RecordingReporter reporter;
        // A result without text gives an empty list. The reporter only collects reading errors,
        // which are not checked here.
        return result.text ? ReadFileToStringFSOLine(result.text->path(), reporter) : QStringList();
    }

    Converter converter;
};

class TestConverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The whole run stops when no converter can be found. The variable is cleared afterwards so
    // that later locate() calls search the path, as in the first row of locatesTheConverter_data.
    void initTestCase()
    {
        QVERIFY2(!Converter::locate().isEmpty(), "pdftotext (poppler-utils) is needed");
        qunsetenv("DIALGLEANER_PDFTOTEXT");
    }

    void textPdfGivesItsTextInOrder()
    {
        ConversionFixture fixture;
        const QString pdf = fixture.input(u"orders.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {SampleLines, {u"Second page (end)"_s, u"back\\slash"_s}}));
        // takeSnapshot records the folders before conversion. VERIFY_LEFT_CLEAN then compares
        // against that record after the inner block has destroyed the result.
        fixture.takeSnapshot();
        {
            const ConversionResult result = fixture.convert(pdf);
            QCOMPARE(result.outcome, ConversionOutcome::TextWritten);
            // ownsFile is true because this text was made by the converter. Test
            // plainTextIsItsOwnText shows the other case, where the result points at the user's
            // own file.
            QVERIFY(result.text->ownsFile());
            // The text has no name in the work folder, so a program killed outright leaves nothing of it there.
            QCOMPARE(QDir(fixture.work.path())
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                     QStringList());
            const QStringList lines = fixture.lines(result);
            QCOMPARE(textLines(lines), (SampleLines + QStringList{u"Second page (end)"_s, u"back\\slash"_s}));
            // Two pages give two form feeds, one after each page.
            QCOMPARE(lines.join(u'\n').count(u'\f'), 2);
            RecordingReporter reporter;
            // NoTextPDF is false here, since the converted file holds real text.
            QVERIFY(!NoTextPDF(result.text->path(), reporter));
        }
        VERIFY_LEFT_CLEAN(fixture);
    }

    void imagePdfGivesOnlyPageBreaks()
    {
        ConversionFixture fixture;
        const QString pdf = fixture.input(u"scan.pdf"_s);
        QVERIFY(writeImagePdf(pdf, 3));
        fixture.takeSnapshot();
        {
            const ConversionResult result = fixture.convert(pdf);
            // A scan still converts successfully. The text holds nothing but one form feed for
            // each of the three pages, and NoTextPDF tells that case apart.
            QCOMPARE(result.outcome, ConversionOutcome::TextWritten);
            const QString all = fixture.lines(result).join(QString());
            QCOMPARE(all, u"\f\f\f"_s);
            RecordingReporter reporter;
            QVERIFY(NoTextPDF(result.text->path(), reporter));
        }
        VERIFY_LEFT_CLEAN(fixture);
    }

    // Each row gives the open password, whether copying is allowed, what the user types, and
    // whether text must come out. The owner password opens the file in every row. When copying is
    // forbidden, even a file with no open password yields Protected unless the owner password is
    // typed.
    void protectedPdf_data()
    {
        QTest::addColumn<QString>("userPassword");
        QTest::addColumn<bool>("allowExtraction");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("givesText");

        const QString user = u"open sesame"_s;
        const QString owner = u"Owner\"'s key"_s;
        QTest::newRow("no password") << user << true << QString() << false;
        QTest::newRow("open password") << user << true << user << true;
        QTest::newRow("owner password") << user << true << owner << true;
        QTest::newRow("wrong password") << user << true << u"guess"_s << false;
        QTest::newRow("copying forbidden, owner password") << QString() << false << owner << true;
        QTest::newRow("copying forbidden, wrong password") << QString() << false << u"guess"_s << false;
    }
    void protectedPdf()
    {
        QFETCH(QString, userPassword);
        QFETCH(bool, allowExtraction);
        QFETCH(QString, typed);
        QFETCH(bool, givesText);

        ConversionFixture fixture;
        QTemporaryDir plainFolder;
        const QString plain = plainFolder.filePath(u"plain.pdf"_s);
        const QString pdf = fixture.input(u"locked.pdf"_s);
        QVERIFY(writeTextPdf(plain, {SampleLines}));
        // encryptPdf returns an empty string on success, or the error text that QVERIFY2 prints.
        // The owner password holds a double quote and an apostrophe to check that it reaches the
        // encrypting tool and the converter unchanged.
        const QString qpdfError = encryptPdf(plain, pdf, userPassword, u"Owner\"'s key"_s, allowExtraction);
        QVERIFY2(qpdfError.isEmpty(), qPrintable(qpdfError));
        fixture.takeSnapshot();
        {
            const ConversionResult result = fixture.convert(pdf, typed);
            if (givesText) {
                QCOMPARE(result.outcome, ConversionOutcome::TextWritten);
                QCOMPARE(textLines(fixture.lines(result)), SampleLines);
            } else {
                // pdftotext says "Incorrect password" and exits with 1: that and nothing else is protection.
                QCOMPARE(result.outcome, ConversionOutcome::Protected);
                QVERIFY(!result.text);
            }
            // A typed password must never appear in the result's message.
            if (!typed.isEmpty())
                QVERIFY(!result.message.contains(typed));
        }
        VERIFY_LEFT_CLEAN(fixture);
    }

    // The first three rows are regular files that hold no usable PDF, so the converter runs and
    // writes nothing. The rest are not regular files and must be refused before any conversion.
    // This includes a pipe named .txt, which therefore is not read as plain text, and the endless
    // /dev/zero.
    void inputsWithoutText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<ConversionOutcome>("outcome");

        QTest::newRow("corrupt PDF") << u"broken.pdf"_s << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Cat\x01\x02")
                                     << ConversionOutcome::NoTextWritten;
        QTest::newRow("zero bytes") << u"empty.pdf"_s << QByteArray() << ConversionOutcome::NoTextWritten;
        QTest::newRow("not a PDF") << u"picture.pdf"_s << QByteArray("\x89PNG\r\n\x1a\nnot really")
                                   << ConversionOutcome::NoTextWritten;
        QTest::newRow("missing") << u"gone.pdf"_s << QByteArray() << ConversionOutcome::NotARegularFile;
        QTest::newRow("folder") << u"folder.pdf"_s << QByteArray() << ConversionOutcome::NotARegularFile;
        QTest::newRow("named pipe") << u"pipe.pdf"_s << QByteArray() << ConversionOutcome::NotARegularFile;
        QTest::newRow("named pipe called .txt") << u"pipe.txt"_s << QByteArray() << ConversionOutcome::NotARegularFile;
        QTest::newRow("device") << u"/dev/zero"_s << QByteArray() << ConversionOutcome::NotARegularFile;
    }
    void inputsWithoutText()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(ConversionOutcome, outcome);

        ConversionFixture fixture;
        // Only the device row gives an absolute path. Every other name is placed in the inputs
        // folder. gone.pdf is never created, and the device is left as it is.
        const QString path = name.startsWith(u'/') ? name : fixture.input(name);
        if (name.startsWith(u"pipe"_s))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (name == u"folder.pdf"_s)
            QVERIFY(QDir().mkdir(path));
        else if (name != u"gone.pdf"_s && !name.startsWith(u'/'))
            QVERIFY(writeFile(path, content));
        fixture.takeSnapshot();

        QObject owner; // stops the converter should the test fail while it runs
        ConversionJob* job = fixture.converter.start({path, QString(), PageRange::WholeDocument}, &owner);
        QSignalSpy finished(job, &ConversionJob::finished);
        QCOMPARE(finished.count(), 0); // never from inside start()
        // finished is given up to 20 seconds.
        QVERIFY(finished.wait(20000));
        // The first argument of the first emission is the ConversionResult, carried in a QVariant.
        const auto result = finished.first().first().value<ConversionResult>();
        QCOMPARE(result.outcome, outcome);
        QVERIFY(!result.text);
        // Spinning the event loop once lets a second, queued emission arrive if there were one, so
        // the count proves finished fired only once.
        QTest::qWait(0);
        QCOMPARE(finished.count(), 1);
        VERIFY_LEFT_CLEAN(fixture);
    }

    // besideName is where pdftotext would write by default. It replaces a ".pdf" extension in any
    // letter case with ".txt", and appends ".txt" to other names. Names with leading hyphens check
    // that a file name is never taken as an option.
    void awkwardNamesConvert_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("besideName");
        QTest::newRow("upper-case extension") << u"Report.Pdf"_s << u"Report.txt"_s;
        QTest::newRow("extension in capitals") << u"REPORT.PDF"_s << u"REPORT.txt"_s;
        QTest::newRow("blanks and quotes") << u"my \"best\" 'list' (2).pdf"_s << u"my \"best\" 'list' (2).txt"_s;
        QTest::newRow("non-ASCII letters") << u"Préis Müßig Ελλάδα.pdf"_s << u"Préis Müßig Ελλάδα.txt"_s;
        QTest::newRow("leading hyphen") << u"-f 1 -l 0.pdf"_s << u"-f 1 -l 0.txt"_s;
        QTest::newRow("option-like name") << u"-v"_s << u"-v.txt"_s;
        QTest::newRow("no dot") << u"README"_s << u"README.txt"_s;
        QTest::newRow("other extension") << u"scan.dat"_s << u"scan.dat.txt"_s;
    }
    void awkwardNamesConvert()
    {
        QFETCH(QString, name);
        QFETCH(QString, besideName);

        ConversionFixture fixture;
        QVERIFY(writeTextPdf(fixture.input(name), {SampleLines}));
        // The converter, left to itself, would write here and destroy this file.
        QVERIFY(writeFile(fixture.input(besideName), "the user's own notes\n"));
        fixture.takeSnapshot();

        // A relative path too must not read as an option.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(fixture.inputs.path()));
        // The guard restores the previous folder even when a failed check returns early, so later
        // tests do not run inside this fixture's folder.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        {
            const ConversionResult result = fixture.convert(name);
            QCOMPARE(result.outcome, ConversionOutcome::TextWritten);
            QCOMPARE(textLines(fixture.lines(result)), SampleLines);
        }
        VERIFY_LEFT_CLEAN(fixture);
    }

    // Process arguments are text; a Latin-1 name reaches the converter through a link in the work folder.
    void nameThatIsNotUtf8Converts_data()
    {
        // Each row is raw bytes that are not valid UTF-8. One is a PDF and one a plain text file,
        // which takes the path that needs no conversion.
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("document") << QByteArray("caf\xe9 \xff.pdf");
        QTest::newRow("plain text") << QByteArray("caf\xe9.txt");
    }
    void nameThatIsNotUtf8Converts()
    {
        QFETCH(QByteArray, name);
        ConversionFixture fixture;
        const QString made = fixture.input(u"made"_s);
        if (name.endsWith(".txt"))
            QVERIFY(writeFile(made, SampleLines.join(u'\n').toUtf8()));
        else
            QVERIFY(writeTextPdf(made, {SampleLines}));
        // The bytes path is built by hand and the file renamed with std::rename, because the name
        // has no exact QString form. decodeFileName then carries the bad bytes as escapes that
        // encode back to these bytes.
        const QByteArray bytes = encodeFileName(fixture.inputs.path()) + '/' + name;
        QCOMPARE(std::rename(encodeFileName(made).constData(), bytes.constData()), 0);
        // The renamed file is unlinked on every exit, including a failed check.
        const auto removeIt = qScopeGuard([&] { ::unlink(bytes.constData()); });
        fixture.takeSnapshot();
        {
            const ConversionResult result = fixture.convert(decodeFileName(bytes));
            QCOMPARE(result.outcome, ConversionOutcome::TextWritten);
            QCOMPARE(textLines(fixture.lines(result)), SampleLines);
        }
        VERIFY_LEFT_CLEAN(fixture);
    }

    void plainTextIsItsOwnText()
    {
        ConversionFixture fixture;
        const QString path = fixture.input(u"Numbers.TXT"_s);
        // A ".TXT" extension in capitals is still treated as plain text. Its CRLF line ends read
        // back as two lines with no carriage return.
        QVERIFY(writeFile(path, "Call 0123 456789\r\nor (0987) 654-321"));
        fixture.takeSnapshot();
        {
            const ConversionResult result = fixture.convert(path);
            QCOMPARE(result.outcome, ConversionOutcome::TextWritten);
            // The result points at the input itself and does not own it, so the user's file stays
            // in place when the result is destroyed.
            QCOMPARE(result.text->path(), path);
            QVERIFY(!result.text->ownsFile());
            QCOMPARE(fixture.lines(result), (QStringList{u"Call 0123 456789"_s, u"or (0987) 654-321"_s}));
        }
        VERIFY_LEFT_CLEAN(fixture);
    }

    // A 101-page PDF has one line per page. The FirstHundredPages range gives exactly 100 lines
    // ending at "Page 100", while the whole document reaches "Page 101".
    void previewStopsAtPageHundred()
    {
        ConversionFixture fixture;
        const QString pdf = fixture.input(u"long.pdf"_s);
        QList<QStringList> pages;
        for (int page = 1; page <= 101; ++page)
            pages.append({u"Page %1"_s.arg(page)});
        QVERIFY(writeTextPdf(pdf, pages));
        fixture.takeSnapshot();
        {
            const ConversionResult preview = fixture.convert(pdf, QString(), PageRange::FirstHundredPages);
            QCOMPARE(preview.outcome, ConversionOutcome::TextWritten);
            const QStringList previewLines = textLines(fixture.lines(preview));
            QCOMPARE(previewLines.size(), 100);
            QCOMPARE(previewLines.last(), u"Page 100"_s);

            const ConversionResult whole = fixture.convert(pdf);
            QCOMPARE(textLines(fixture.lines(whole)).last(), u"Page 101"_s);
        }
        VERIFY_LEFT_CLEAN(fixture);
    }

    void missingConverterFailsToStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("no converter found") << QString();
        QTest::newRow("program not there") << u"/nonexistent/pdftotext"_s;
    }
    void missingConverterFailsToStart()
    {
        QFETCH(QString, program);
        ConversionFixture fixture(program);
        // isAvailable is false only for the empty program. A path that does not exist still counts
        // as available, and both cases fail only when starting, with a non-empty message.
        QCOMPARE(fixture.converter.isAvailable(), !program.isEmpty());
        const QString pdf = fixture.input(u"a.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {SampleLines}));
        fixture.takeSnapshot();

        const ConversionResult result = fixture.convert(pdf);
        QCOMPARE(result.outcome, ConversionOutcome::FailedToStart);
        QVERIFY(!result.message.isEmpty());
        VERIFY_LEFT_CLEAN(fixture);
    }

    // The fake converter crashes mid-run. The result has the Crashed outcome and no text, and
    // whatever was partly written is gone from the folders.
    void crashDiscardsPartialOutput()
    {
        const FakeConverter crashing(FakeConverter::Fault::Crash);
        QVERIFY(!crashing.program().isEmpty());
        ConversionFixture fixture(crashing.program());
        const QString pdf = fixture.input(u"a.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {SampleLines}));
        fixture.takeSnapshot();

        const ConversionResult result = fixture.convert(pdf);
        QCOMPARE(result.outcome, ConversionOutcome::Crashed);
        QVERIFY(!result.text);
        VERIFY_LEFT_CLEAN(fixture);
    }

    // There are two ways to stop a running job. cancel() emits finished once with Cancelled, while
    // deleting the job emits nothing. In both cases the process must be gone.
    void stoppingEndsTheConverter_data()
    {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("deleting the job") << false;
    }
    void stoppingEndsTheConverter()
    {
        QFETCH(bool, byCancel);
        const FakeConverter hanging(FakeConverter::Fault::Hang);
        QVERIFY(!hanging.program().isEmpty());
        ConversionFixture fixture(hanging.program());
        const QString pdf = fixture.input(u"a.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {SampleLines}));
        fixture.takeSnapshot();

        QObject owner;
        ConversionJob* job = fixture.converter.start({pdf, QString(), PageRange::WholeDocument}, &owner);
        QSignalSpy finished(job, &ConversionJob::finished);
        // The check is polled until the hanging fake converter reports its process id, so stopping
        // happens only once the process really runs.
        QTRY_VERIFY(hanging.hangingPid() > 0);
        const pid_t pid = hanging.hangingPid();

        if (byCancel) {
            job->cancel();
            QVERIFY(finished.wait(10000));
            QCOMPARE(finished.first().first().value<ConversionResult>().outcome, ConversionOutcome::Cancelled);
            QTest::qWait(0);
            QCOMPARE(finished.count(), 1);
        } else {
            delete job;
            QCOMPARE(finished.count(), 0);
        }
        // kill with signal 0 sends nothing and only checks whether the process exists. A nonzero
        // return means it is gone.
        QVERIFY2(::kill(pid, 0) != 0, "the converter still runs");
        VERIFY_LEFT_CLEAN(fixture);
    }

    // The environment variable overrides the path search. A path must lead to an existing
    // executable: /bin/sh is accepted, while a missing path or this source file gives empty. A
    // bare name is searched on the path.
    void locatesTheConverter_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("expected");
        const QString onPath = QStandardPaths::findExecutable(u"pdftotext"_s);
        QTest::newRow("unset: pdftotext on the path") << QByteArray() << onPath;
        QTest::newRow("a path") << QByteArray("/bin/sh") << u"/bin/sh"_s;
        QTest::newRow("a path that is not there") << QByteArray("/opt/tools/pdftotext") << QString();
        QTest::newRow("a path that is not a program") << QByteArray(__FILE__) << QString();
        QTest::newRow("a name on the path") << QByteArray("sh") << QStandardPaths::findExecutable(u"sh"_s);
        QTest::newRow("a name nowhere") << QByteArray("dialgleaner-no-such-converter") << QString();
    }
    void locatesTheConverter()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, expected);
        // The variable is cleared at the end of each row, so later rows and tests find pdftotext
        // on the path.
        const auto restore = qScopeGuard([] { qunsetenv("DIALGLEANER_PDFTOTEXT"); });
        if (variable.isEmpty())
            qunsetenv("DIALGLEANER_PDFTOTEXT");
        else
            qputenv("DIALGLEANER_PDFTOTEXT", variable);
        QCOMPARE(Converter::locate(), expected);
    }
};

QTEST_GUILESS_MAIN(TestConverter)
#include "tst_converter.moc"

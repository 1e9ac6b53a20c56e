// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversionfolders.h"
#include "converterprocesses.h"
#include "documentreader.h"
#include "errorreport.h"
#include "phonescanner.h"
#include "testfiles.h"
#include "testpdfs.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A document the tests make, and the password that opens it ("" for none).
struct MadeDocument
{
    QString path;
    QString password;
};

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
    explicit ReaderFixture(ReaderChoice choice)
        : reader(ReaderSetup{DocumentReader::locateWorker(), Converter(Converter::locate(), work.path()), choice, 60})
    { }

    // Returns the document's text, or why there is none.
    ReadResult read(const QString& path, const QString& password = QString(),
                    PageRange pages = PageRange::WholeDocument)
    {
        ReadJob* job = reader.start({path, password, pages, false});
        QSignalSpy finished(job, &ReadJob::finished);
        if (!finished.wait(60000))
            return {};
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
        qRegisterMetaType<ReadResult>();
        QVERIFY2(!Converter::locate().isEmpty(), "pdftotext (poppler-utils) is needed");
        QVERIFY2(!DocumentReader::locateWorker().isEmpty(), "dialgleaner-reader is built beside the tests");
    }

    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void workersGiveTheTextOfPdftotext_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("pages");

        const int whole = int(PageRange::WholeDocument);
        QTest::newRow("text") << u"text"_s << QString() << whole;
        QTest::newRow("many pages") << u"many"_s << QString() << whole;
        QTest::newRow("first hundred of many pages") << u"many"_s << QString() << int(PageRange::FirstHundredPages);
        QTest::newRow("blank pages between") << u"blank pages"_s << QString() << whole;
        QTest::newRow("image only") << u"image"_s << QString() << whole;
        QTest::newRow("non-ASCII text") << u"latin"_s << QString() << whole;
        QTest::newRow("user password") << u"encrypted"_s << u"open sesame"_s << whole;
        QTest::newRow("owner password") << u"encrypted"_s << u"Owner\"'s key"_s << whole;
        QTest::newRow("non-ASCII password") << u"encrypted non-ASCII"_s << u"Grüße"_s << whole;
        QTest::newRow("shipped sample") << u"sample"_s << QString() << whole;
    }

    void workersGiveTheTextOfPdftotext()
    {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(int, pages);

        ReaderFixture workers(ReaderChoice::Workers);
        ReaderFixture pdftotext(ReaderChoice::Pdftotext);
        const QString path = workers.input(u"document.pdf"_s);
        const QStringList lines{u"Orders: (0123) 456-789"_s, u"Fax {0123} 456.780 (evenings)"_s,
                                u"Tel.\t+44 20 7946 0018"_s};
        if (kind == u"text"_s) {
            QVERIFY(writeTextPdf(path, {lines}));
        } else if (kind == u"many"_s) {
            QVERIFY(writeTextPdf(path, manyPages(130)));
        } else if (kind == u"blank pages"_s) {
            QVERIFY(writeTextPdf(path, {lines, {}, {}, {u"After two blank pages: 555-0199"_s}}));
        } else if (kind == u"image"_s) {
            QVERIFY(writeImagePdf(path, 3));
        } else if (kind == u"latin"_s) {
            QVERIFY(
                writeTextPdf(path, {{u"Café Müller, Straße 5, ½ price: 0331-555 0120"_s, u"Ñandú ¿sí? 555-7788"_s}}));
        } else if (kind.startsWith(u"encrypted"_s)) {
            const QString plain = workers.input(u"plain.pdf"_s);
            QVERIFY(writeTextPdf(plain, {lines, {u"Second page 555-0142"_s}}));
            const QString user = kind.endsWith(u"non-ASCII"_s) ? password : u"open sesame"_s;
            QCOMPARE(encryptPdf(plain, path, user, u"Owner\"'s key"_s), QString());
        } else if (kind == u"sample"_s) {
            QVERIFY(QFile::copy(QStringLiteral(DIALGLEANER_SOURCE_DIR) + u"/samples/Multi-page report.pdf"_s, path));
        }

        const auto range = static_cast<PageRange>(pages);
        const ReadResult fromWorker = workers.read(path, password, range);
        const ReadResult fromPdftotext = pdftotext.read(path, password, range);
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

    void progressCountsThePagesOfTheRequest()
    {
        ReaderFixture workers(ReaderChoice::Workers);
        const QString path = workers.input(u"long.pdf"_s);
        QVERIFY(writeTextPdf(path, manyPages(105)));
        QList<QPair<int, int>> seen;
        ReadJob* job = workers.reader.start({path, QString(), PageRange::FirstHundredPages, false});
        connect(job, &ReadJob::pageStarted, this, [&](int page, int count) { seen.append({page, count}); });
        QSignalSpy finished(job, &ReadJob::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(seen.size(), 100);
        QCOMPARE(seen.first(), (QPair<int, int>(1, 100)));
        QCOMPARE(seen.last(), (QPair<int, int>(100, 100)));
        QCOMPARE(finished.first().first().value<ReadResult>().text.count('\f'), 100);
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
        QCOMPARE(readerWorkersOfThisProcess(), first);
        workers.reader.stopAll();
        QCOMPARE(readerWorkersOfThisProcess(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDocumentReader)
#include "tst_documentreader.moc"

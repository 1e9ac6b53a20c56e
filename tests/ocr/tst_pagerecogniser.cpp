// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagerecogniser.h"
#include "phonescanner.h"
#include "readabletext.h"
#include "scannedpages.h"
#include "testpdfs.h"
#include "textreading.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-document.h>
#include <poppler-page.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

// Drives PageRecogniser over PDFs the test writes itself; it needs installed recognition data and
// stops early with a hint when none is found.
class TestPageRecogniser : public QObject
{
    Q_OBJECT

private:
    // Recognises page `index` of the document at path with the installed data.
    PageRecogniser::Result recognise(const QString& path, int index = 0, const std::function<bool()>& shouldStop = {})
    {
        // The document is declared before the page, so it is destroyed after it and outlives the
        // page that depends on it.
        const std::unique_ptr<poppler::document> document(
            poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
        // A document that fails to load, or an index past its last page, gives RenderFailed
        // without ever calling the recogniser.
        if (!document || index >= document->pages())
            return {PageRecogniser::Outcome::RenderFailed, "<no such page>"};
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        return m_recogniser->recognise(*page, shouldStop);
    }

    // Writes a one-page PDF whose only content is the given lines drawn as a scan with look; a
    // failed write ends the whole test program through qFatal instead of failing just one test.
    QString scannedPdf(const QString& name, const QStringList& lines, const ScanLook& look = {})
    {
        const QString path = m_folder.filePath(name);
        if (!writePdf(path, {{{}, drawScan(lines, look)}}))
            qFatal("cannot write a fixture");
        return path;
    }

    // The numbers of 7 to 11 digits in text, read the way a run reads a page: line by line, form feeds removed.
    static QStringList numbersIn(const std::string& text)
    {
        QStringList numbers;
        for (QString line : QString::fromStdString(text).split(u'\n')) {
            // The form feed that ends a page's text is removed so that it cannot end up inside a
            // token.
            line.remove(u'\f');
            for (const QString& token : ScanPhoneTokens(line)) {
                // Only tokens of 7 to 11 characters count: "4155550132" (10) is kept, while the
                // "2291" of an invoice number (4) is dropped.
                if (token.size() >= 7 && token.size() <= 11)
                    numbers.append(token);
            }
        }
        return numbers;
    }

    QTemporaryDir m_folder;
    // Built once in initTestCase and shared by the tests that use the installed data; other tests
    // build their own with different data.
    std::unique_ptr<PageRecogniser> m_recogniser;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Called before any PageRecogniser is constructed in this program.
        PageRecogniser::limitToOneThread();
        const std::string data = RecognitionData::findFolder();
        // An empty result means no data folder was found, so the test stops with the package to
        // install rather than failing further on.
        QVERIFY2(!data.empty(), "install tesseract-ocr-eng to run this test");
        m_recogniser = std::make_unique<PageRecogniser>(data);
        // An empty problem means the recogniser is ready; otherwise its text becomes the failure
        // message.
        QVERIFY2(m_recogniser->problem().empty(), m_recogniser->problem().c_str());
    }

    void scannedNumbersAreFoundInOrder_data()
    {
        QTest::addColumn<ScanLook>("look");
        QTest::newRow("clean 300 dpi scan") << ScanLook{};
        QTest::newRow("200 dpi fax") << ScanLook{200, 12, 0, 0, 0, 1};
        QTest::newRow("noisy and askew") << ScanLook{300, 12, 1.5, 0.01, 0, 7};
        QTest::newRow("grey print, small type") << ScanLook{300, 10, -0.8, 0, 110, 1};
    }
    void scannedNumbersAreFoundInOrder()
    {
        QFETCH(ScanLook, look);
        const QString pdf =
            scannedPdf(u"numbers.pdf"_s,
                       {u"Invoice 2291 from Harbour Supplies"_s, u"Office: (415) 555-0132"_s,
                        u"Fax 415.555.0199 or mobile 020 7946 0958"_s, u"Call 1-800-555-0199 before noon"_s},
                       look);

        const PageRecogniser::Result result = recognise(pdf);
        QCOMPARE(result.outcome, PageRecogniser::Outcome::Recognised);
        // Numbers come back as digits only and in reading order: "(415) 555-0132" gives 4155550132
        // and "1-800-555-0199" gives 18005550199.
        QCOMPARE(numbersIn(result.text),
                 (QStringList{u"4155550132"_s, u"4155550199"_s, u"02079460958"_s, u"18005550199"_s}));
        // Recognised text ends with a line break followed by a form feed, the same shape as the
        // text of a PDF page.
        QVERIFY(result.text.ends_with("\n\f"));
    }

    void turnedPagesAreReadUpright_data()
    {
        QTest::addColumn<int>("quarterTurns");
        QTest::addColumn<bool>("orientationData");
        // Each of the four quarter-turns is tried once with the orientation data and once without
        // it, giving eight rows.
        for (const bool osd : {true, false}) {
            const char* how = osd ? "orientation detected" : "without orientation data";
            for (int turns = 0; turns < 4; ++turns) {
                QTest::addRow("fed %d degrees clockwise, %s", turns * 90, how) << turns << osd;
            }
        }
    }
    void turnedPagesAreReadUpright()
    {
        QFETCH(int, quarterTurns);
        QFETCH(bool, orientationData);
        const std::string data = RecognitionData::findFolder();
        QTemporaryDir englishOnly;
        // Without orientation data, the recogniser gets a folder that holds nothing but a link to
        // the English data.
        if (!orientationData) {
            QVERIFY(QFile::link(QString::fromStdString(data) + u"/eng.traineddata"_s,
                                englishOnly.filePath(u"eng.traineddata"_s)));
        } else if (!RecognitionData::holdsOrientation(data)) {
            QSKIP("install tesseract-ocr-osd to run this test");
        }
        PageRecogniser recogniser(orientationData ? data : QFile::encodeName(englishOnly.path()).toStdString());
        QVERIFY2(recogniser.problem().empty(), recogniser.problem().c_str());
        // Whether orientation can be detected must follow from the data folder alone.
        QCOMPARE(recogniser.detectsOrientation(), orientationData);

        ScanLook look;
        look.quarterTurns = quarterTurns;
        const QString pdf = scannedPdf(u"turned.pdf"_s,
                                       {u"Delivery note 7730 from Kestrel Freight"_s, u"Depot: (503) 555-0178"_s,
                                        u"Driver 415.555.0199 or office 020 7946 0958"_s},
                                       look);
        const std::unique_ptr<poppler::document> document(
            poppler::document::load_from_file(QFile::encodeName(pdf).toStdString()));
        QVERIFY(document);
        const std::unique_ptr<poppler::page> page(document->create_page(0));
        const PageRecogniser::Result result = recogniser.recognise(*page);
        QCOMPARE(result.outcome, PageRecogniser::Outcome::Recognised);
        QCOMPARE(numbersIn(result.text), (QStringList{u"5035550178"_s, u"4155550199"_s, u"02079460958"_s}));
        // Finding the words as well as the digits shows the whole page was read upright.
        QVERIFY2(result.text.find("Kestrel Freight") != std::string::npos, result.text.c_str());
    }

    void emptyScansGiveNoPrintableText_data()
    {
        QTest::addColumn<bool>("blankSheet");
        QTest::newRow("blank sheet at 300 dpi") << true;
        QTest::newRow("small grey picture") << false;
    }
    void emptyScansGiveNoPrintableText()
    {
        QFETCH(bool, blankSheet);
        const QString pdf = m_folder.filePath(u"empty.pdf"_s);
        // A blank sheet drawn as a scan with no lines, or a one-page picture PDF made by
        // writeImagePdf.
        QVERIFY(blankSheet ? writePdf(pdf, {{{}, drawScan({})}}) : writeImagePdf(pdf, 1));

        const PageRecogniser::Result result = recognise(pdf);
        QCOMPARE(result.outcome, PageRecogniser::Outcome::Recognised);
        // A page where nothing is recognised still gives the lone form feed that ends a page, and
        // the same text must also be judged to hold no text.
        QCOMPARE(result.text, std::string("\f"));
        QVERIFY(NoTextInLines(QString::fromStdString(result.text).split(u'\n')));
    }

    void posterSizedPageIsDrawnSmallerNotRefused()
    {
        // A 100 x 100 inch page would take 900 million pixels at 300 dpi, far beyond a reader's memory.
        const GreyPicture poster{300, 300, 3, QByteArray(300 * 300, char(255))};
        const QString pdf = m_folder.filePath(u"poster.pdf"_s);
        QVERIFY(writePdf(pdf, {{{}, poster}}));

        const std::unique_ptr<poppler::document> document(
            poppler::document::load_from_file(QFile::encodeName(pdf).toStdString()));
        QVERIFY(document);
        const std::unique_ptr<poppler::page> page(document->create_page(0));
        const double dpi = PageRecogniser::resolutionFor(*page);
        // For a 100-inch side, dpi² × 10⁴ ≤ 25.01 million keeps the dpi at about 50 or less, and
        // above 40 it still stays readable.
        QVERIFY2(dpi * dpi * 100 * 100 <= 25.01e6 && dpi > 40, QByteArray::number(dpi).constData());

        const PageRecogniser::Result result = m_recogniser->recognise(*page);
        QCOMPARE(result.outcome, PageRecogniser::Outcome::Recognised);
        QCOMPARE(result.text, std::string("\f"));

        // An ordinary page keeps the full resolution.
        const std::unique_ptr<poppler::document> letter(poppler::document::load_from_file(
            QFile::encodeName(scannedPdf(u"letter.pdf"_s, {u"x"_s}, ScanLook{100})).toStdString()));
        QVERIFY(letter);
        // An ordinary page is drawn at exactly 300 dpi.
        QCOMPARE(PageRecogniser::resolutionFor(*std::unique_ptr<poppler::page>(letter->create_page(0))), 300.0);
    }

    void recognisedTextIsShapedLikePageText_data()
    {
        QTest::addColumn<QString>("recognised");
        QTest::addColumn<QString>("pageText");
        // No recognised text still gives a page made of one form feed.
        QTest::newRow("nothing") << QString() << u"\f"_s;
        // Blank lines are dropped, trailing blanks are cut, each kept line ends in "\n", and a
        // form feed closes the page.
        QTest::newRow("blank lines and trailing blanks go") << u"\nOne  \n\n\nTwo\n"_s << u"One\nTwo\n\f"_s;
        QTest::newRow("last line without a break") << u"One\nTwo"_s << u"One\nTwo\n\f"_s;
        // Form feed, tab and carriage return each become a single blank, so recognition can never
        // insert a page break.
        QTest::newRow("control characters cannot split a page") << u"A\fB\tC\rD"_s << u"A B C D\n\f"_s;
        QTest::newRow("dashes read as hyphens")
            << u"555\u2013 0132 555\u20140199 555\u22120111"_s << u"555- 0132 555-0199 555-0111\n\f"_s;
        QTest::newRow("other letters stay") << u"Straße Zürich €"_s << u"Straße Zürich €\n\f"_s;
    }
    void recognisedTextIsShapedLikePageText()
    {
        QFETCH(QString, recognised);
        QFETCH(QString, pageText);
        QCOMPARE(QString::fromStdString(PageRecogniser::pageTextOf(recognised.toStdString())), pageText);
    }

    void pagesWithoutTextAreJudgedAsWholeFilesAre_data()
    {
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<bool>("noText");
        QTest::newRow("form feed alone") << u"\f"_s << true;
        // An empty page text is not judged as a page without text, unlike a lone form feed.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("page number stamped on a scan") << u"12\n\f"_s << true;
        QTest::newRow("five letters") << u"Hello\n\f"_s << true;
        QTest::newRow("six letters") << u"Hello!\n\f"_s << false;
        QTest::newRow("six letters over two lines") << u"abc\r\ndef\n\f"_s << false;
        QTest::newRow("lone carriage return is a character") << u"ab\rc\n"_s << true;
        QTest::newRow("carriage return of a line break is not") << u"ab\r\n"_s << false;
        QTest::newRow("blanks count") << u"     \n \f"_s << false;
        QTest::newRow("control characters") << u"\t\u0085\u009f\n"_s << true;
        QTest::newRow("letters beyond ASCII") << u"Äöü€𝄞é\f"_s << false;
        QTest::newRow("only line breaks") << u"\n\n\r\n"_s << false;
    }
    void pagesWithoutTextAreJudgedAsWholeFilesAre()
    {
        QFETCH(QString, pageText);
        QFETCH(bool, noText);
        // Split as a text file is read: at line feeds, each dropping the carriage return just before it.
        QStringList lines = pageText.split(u'\n');
        // The last piece is left untouched: a carriage return at the very end has no line feed
        // after it and is kept as a character.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].endsWith(u'\r'))
                lines[i].chop(1);
        }
        // The same table must give the same answer when split into lines like a file and when
        // judged as a whole string.
        QCOMPARE(NoTextInLines(lines), noText);
        QCOMPARE(holdsNoReadableText(pageText.toStdString()), noText);
    }

    void askingToStopEndsThePage()
    {
        // Forty identical lines hold many more words than three, so a recogniser that ignored the
        // answer would ask far more often.
        const QString pdf = scannedPdf(u"stop.pdf"_s, QStringList(40, u"Line of text with 555-0132 in it"_s));
        // Tesseract asks once per word; a page that went on after the third answer would ask many more times.
        int asked = 0;
        // The callback counts its calls and asks to stop at the third; Cancelled, exactly three
        // calls and empty text show the page ended at once and no partial text came back.
        const PageRecogniser::Result result = recognise(pdf, 0, [&] { return ++asked >= 3; });
        QCOMPARE(result.outcome, PageRecogniser::Outcome::Cancelled);
        QCOMPARE(asked, 3);
        QVERIFY(result.text.empty());

        // The recogniser stays usable for the next page.
        QCOMPARE(numbersIn(recognise(scannedPdf(u"after.pdf"_s, {u"Tel 212 555 0147"_s})).text),
                 QStringList{u"2125550147"_s});
    }

    void missingDataIsReportedNotFatal_data()
    {
        QTest::addColumn<bool>("emptyFolderGiven");
        QTest::newRow("no folder found") << false;
        QTest::newRow("folder without data") << true;
    }
    void missingDataIsReportedNotFatal()
    {
        QFETCH(bool, emptyFolderGiven);
        QTemporaryDir empty;
        // Pointing TESSDATA_PREFIX at an empty folder makes the search find nothing; the variable
        // is removed right after so later tests search as usual.
        qputenv("TESSDATA_PREFIX", QFile::encodeName(empty.path()));
        const std::string found = RecognitionData::findFolder();
        qunsetenv("TESSDATA_PREFIX");
        QCOMPARE(found, std::string());

        // Both an empty data folder and an empty path must give a problem naming the package to
        // install, and recognise must answer NotReady instead of failing.
        PageRecogniser recogniser(emptyFolderGiven ? QFile::encodeName(empty.path()).toStdString() : found);
        QVERIFY(!recogniser.problem().empty());
        QVERIFY2(recogniser.problem().find(RecognitionData::Package) != std::string::npos,
                 recogniser.problem().c_str());

        const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(
            QFile::encodeName(scannedPdf(u"x.pdf"_s, {u"555-0132"_s})).toStdString()));
        QVERIFY(document);
        const std::unique_ptr<poppler::page> page(document->create_page(0));
        QCOMPARE(recogniser.recognise(*page).outcome, PageRecogniser::Outcome::NotReady);
    }

    void languageListsAreJudgedBeforeLoading_data()
    {
        QTest::addColumn<QString>("languages");
        QTest::addColumn<QString>("problem"); // a piece of it; empty when the recogniser is ready
        QTest::newRow("English") << u"eng"_s << QString();
        // Needs the German data installed as well as the English.
        QTest::newRow("English and German") << u"eng+deu"_s << QString();
        QTest::newRow("one missing") << u"deu+xyz"_s
                                     << u"the recognition language xyz is not installed (install the package "
                                        "tesseract-ocr-xyz)"_s;
        // An underscore in a language code becomes a hyphen in the package name: chi_tra gives
        // tesseract-ocr-chi-tra.
        QTest::newRow("a script's package name") << u"chi_tra"_s << u"tesseract-ocr-chi-tra"_s;
        // A path, a blank between codes, a trailing plus and an empty list are all refused before
        // any data is loaded.
        QTest::newRow("a path") << u"../eng"_s << u"is not a list of recognition languages"_s;
        QTest::newRow("blank between") << u"eng deu"_s << u"is not a list of recognition languages"_s;
        QTest::newRow("plus at the end") << u"eng+"_s << u"is not a list of recognition languages"_s;
        QTest::newRow("nothing") << QString() << u"is not a list of recognition languages"_s;
    }
    void languageListsAreJudgedBeforeLoading()
    {
        QFETCH(QString, languages);
        QFETCH(QString, problem);
        const std::string data = RecognitionData::findFolder();
        // languagesProblem judges the list without building a recogniser; it must agree with the
        // constructor on whether there is a problem.
        QCOMPARE(QString::fromStdString(RecognitionData::languagesProblem(data, languages.toStdString())).isEmpty(),
                 problem.isEmpty());
        const PageRecogniser recogniser(data, languages.toStdString());
        QCOMPARE(recogniser.problem().empty(), problem.isEmpty());
        QVERIFY2(QString::fromStdString(recogniser.problem()).contains(problem), recogniser.problem().c_str());
    }

    void installedLanguagesAreTheLanguageData()
    {
        // The list is sorted, holds eng, leaves out osd even when orientation data is present, and
        // is empty for a folder that does not exist.
        const std::vector<std::string> installed = RecognitionData::installedLanguages(RecognitionData::findFolder());
        QVERIFY(std::is_sorted(installed.begin(), installed.end()));
        QVERIFY(std::find(installed.begin(), installed.end(), "eng") != installed.end());
        QVERIFY2(std::find(installed.begin(), installed.end(), "deu") != installed.end(),
                 "install tesseract-ocr-deu to run this test");
        QVERIFY(std::find(installed.begin(), installed.end(), "osd") == installed.end());
        QCOMPARE(RecognitionData::installedLanguages("/nonexistent folder"), std::vector<std::string>());
    }

    void dataFolderFollowsTessdataPrefix_data()
    {
        QTest::addColumn<QString>("prefixBelow"); // where TESSDATA_PREFIX points, below a made-up folder
        QTest::addColumn<QString>("dataBelow"); // where the data lies, below the same folder
        QTest::newRow("prefix is the data folder") << u""_s << u""_s;
        QTest::newRow("prefix holds a tessdata folder") << u""_s << u"tessdata"_s;
    }
    void dataFolderFollowsTessdataPrefix()
    {
        QFETCH(QString, prefixBelow);
        QFETCH(QString, dataBelow);
        QTemporaryDir root;
        // cleanPath gives the joined path one normal form, so each row can compare it with what
        // the search returns.
        const QString dataFolder = QDir::cleanPath(root.filePath(dataBelow));
        QVERIFY(QDir().mkpath(dataFolder));
        // A link to the installed English data is enough for the search to accept the folder.
        QVERIFY(QFile::link(QString::fromStdString(RecognitionData::findFolder()) + u"/eng.traineddata"_s,
                            dataFolder + u"/eng.traineddata"_s));

        // The search must accept both a prefix that is itself the data folder and a prefix holding
        // a "tessdata" folder.
        qputenv("TESSDATA_PREFIX", QFile::encodeName(QDir::cleanPath(root.filePath(prefixBelow))));
        const std::string found = RecognitionData::findFolder();
        qunsetenv("TESSDATA_PREFIX");
        QCOMPARE(QString::fromStdString(found), dataFolder);
        QVERIFY(PageRecogniser(found).problem().empty());
    }
};

QTEST_MAIN(TestPageRecogniser)
#include "tst_pagerecogniser.moc"

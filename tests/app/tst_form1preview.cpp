// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "fakeconverter.h"
#include "foldersnapshot.h"
#include "form1.h"
#include "resultsmodel.h"
#include "testfiles.h"
#include "testpdfs.h"
#include "textlistmodel.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <optional>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// Suffix of the preview's single row for a PDF with no text to read. The row is "The file " plus
// the name without folder or last extension, then this text.
const QString Unreadable = u" can not be read by this software - text unreadable. Please view the file yourself to "
                           "see if it is really a scanned image of text and not proper PDF text."_s;
// Suffix of the preview's single row when the protected file could not be opened. That covers the
// option being off, a wrong password and a cancelled prompt.
const QString Protected = u" can not be read by this software - password protected."_s;
// User password the locked sample is encrypted with. Only the row that queues this exact answer
// gets the text back.
const QString Password = u"1234"_s;

QStringList numberedLines(int first, int last)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines << u"Line %1: call (555) 01%2"_s.arg(i).arg(i, 2, 10, QChar(u'0'));
    return lines;
}

} // namespace

// A click on the file list shows, in the preview list below it, how the clicked file reads.
class TestForm1Preview : public QObject
{
    Q_OBJECT

private:
    // The file list is found by object name on the fixture's window.
    QTreeView* fileView() { return m_window->control<QTreeView>(u"ListView1"_s); }

    // Clicks the centre of the row's first-column rectangle. The event goes to the viewport,
    // because an item view takes mouse input there and not on itself.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeView* view = fileView();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // Ticking Check3 is what makes each preview click ask for a password in these tests.
    void tickPasswordOption() { m_window->control<QCheckBox>(u"Check3"_s)->setChecked(true); }

    // The documents a test clicks lie in the window's data folder.
    QString input(const QString& name) const { return m_window->dataFile(name); }

    // Files left in the window's work folder. Every test expects none after a preview.
    QStringList workFolderEntries() const { return folderEntries(m_window->workFolder()); }

    // Held in an optional so init builds a fresh window and cleanup destroys it, and no test sees
    // the state of the one before.
    std::optional<WindowFixture> m_window;

private Q_SLOTS:
    // Runs once, before the first test function.
    void initTestCase() { WindowFixture::prepareApplication(); }

    void init() { m_window.emplace(); }

    void cleanup() { m_window.reset(); }

    // A 150-line PDF previews as exactly its first 100 lines. The click shows busy and a wait
    // cursor at once, and leaves results, dialogs and files untouched.
    void textPdfShowsExactlyItsFirstHundredLines()
    {
        const QString pdf = input(u"Long list.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {numberedLines(1, 150)}));
        // Taken after the PDF is written, so only changes made by the window show up when compared
        // at the end.
        const FolderSnapshot before = FolderSnapshot::take(m_window->dataFolder());
        Form1& form = m_window->start();
        // The clicked file is the second row, so the preview must follow the row clicked and not
        // the first in the list.
        m_window->fileList().setRows({input(u"other.pdf"_s), pdf});
        // Old preview text is seeded to prove the click empties the list before conversion
        // finishes.
        m_window->preview().setRows({u"what the last click showed"_s});
        // A results row is seeded to prove a preview never adds to or clears the results.
        m_window->results().appendRows({u"8552880"_s});

        clickRow(1);
        // These three checks run right after the click, while the conversion is still going.
        QVERIFY(m_window->isBusy());
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        QCOMPARE(m_window->preview().count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(), 20000);
        // 100 rows out of the 150 written.
        QCOMPARE(m_window->preview().rows(), numberedLines(1, 100));
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);

        QCOMPARE(m_window->results().numbers(), QStringList{u"8552880"_s});
        QCOMPARE(Dialogs::requests().size(), 0);
        QCOMPARE(workFolderEntries(), QStringList());
        const FolderSnapshot after = FolderSnapshot::take(m_window->dataFolder());
        QVERIFY2(after == before, qPrintable(after.differencesFrom(before)));
    }

    // Columns: the file kind, whether the password option is ticked, the answer queued for the
    // input prompt (empty optional means cancelled) and the rows the preview must show.
    void unreadableOrProtectedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("option");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("rows");

        // A converted page as the preview shows it: the written lines, then an empty line and a
        // form-feed line.
        const QStringList text{u"Private line 555-0100"_s, u"second line"_s, QString(), u"\f"_s};
        QTest::newRow("scanned") << u"scan"_s << false << std::optional<QString>()
                                 << QStringList{u"The file Scanned.page.1"_s + Unreadable};
        QTest::newRow("protected, option off") << u"locked"_s << false << std::optional<QString>()
                                               << QStringList{u"The file Scanned.page.1"_s + Protected};
        QTest::newRow("protected, password typed") << u"locked"_s << true << std::optional<QString>(Password) << text;
        QTest::newRow("protected, wrong password") << u"locked"_s << true << std::optional<QString>(u"4321"_s)
                                                   << QStringList{u"The file Scanned.page.1"_s + Protected};
        QTest::newRow("protected, prompt cancelled")
            << u"locked"_s << true << std::optional<QString>() << QStringList{u"The file Scanned.page.1"_s + Protected};
        // A blank answer on an image-only PDF still reports unreadable, not protected.
        QTest::newRow("scanned, blank password") << u"scan"_s << true << std::optional<QString>(QString())
                                                 << QStringList{u"The file Scanned.page.1"_s + Unreadable};
    }
    void unreadableOrProtectedFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, option);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, rows);

        // The same name for both kinds, so the rows show that folder and extension are left out of the message.
        const QString path = input(u"Scanned.page.1.PDF"_s);
        if (kind == u"scan"_s) {
            QVERIFY(writeImagePdf(path, 2));
        } else {
            // The plain copy lives in a temporary folder removed at the end of this block. Only
            // the encrypted file, with owner password "owner", reaches the data folder. encryptPdf
            // returns an empty string when it succeeds.
            QTemporaryDir plainFolder;
            const QString plain = plainFolder.filePath(u"plain.pdf"_s);
            QVERIFY(writeTextPdf(plain, {{u"Private line 555-0100"_s, u"second line"_s}}));
            QCOMPARE(encryptPdf(plain, path, Password, u"owner"_s), QString());
        }
        // Taken after the sample is written, so the test only catches files the window creates or
        // changes.
        const FolderSnapshot before = FolderSnapshot::take(m_window->dataFolder());
        m_window->start();
        m_window->fileList().setRows({path});
        if (option)
            tickPasswordOption();

        // Every click asks again, also on the same file.
        for (int click = 1; click <= 2; ++click) {
            Dialogs::queueInputAnswer(answer);
            clickRow(0);
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(), 20000);
            QCOMPARE(m_window->preview().rows(), rows);
            // One more input request per click when the option is ticked, none when it is off.
            QCOMPARE(requestsOf(Dialogs::Kind::Input).size(), option ? click : 0);
        }
        // The prompt's title, its text with the full path and a CR LF, and a masked echo mode are
        // checked once.
        if (option) {
            const Dialogs::Request asked = requestsOf(Dialogs::Kind::Input).first();
            QCOMPARE(asked.title, u"Input Password"_s);
            QCOMPARE(asked.text,
                     u"Enter password for file ("_s + path +
                         u"): \r\nNote: Leave this box blank if file is not password protected"_s);
            QCOMPARE(asked.echoMode, QLineEdit::Password);
        }
        // Failures show in the preview rows, never as a warning dialog.
        QCOMPARE(requestsOf(Dialogs::Kind::Warning).size(), 0);
        QCOMPARE(workFolderEntries(), QStringList());
        QVERIFY(FolderSnapshot::take(m_window->dataFolder()) == before);
    }

    // Either no rows at all, or a row that was selected and then deselected.
    void clickWithoutAFileToShowDoesNothing_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("empty file list") << false;
        QTest::newRow("row clicked off again") << true;
    }
    void clickWithoutAFileToShowDoesNothing()
    {
        QFETCH(bool, withFile);
        const QString pdf = input(u"a.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {{u"text"_s}}));
        m_window->start();
        // With the option ticked, a preview started by mistake would show up as an input request.
        tickPasswordOption();
        m_window->preview().setRows({u"what the last click showed"_s});

        QTreeView* view = fileView();
        if (withFile) {
            m_window->fileList().setRows({pdf});
            // The row is made current and selected first, so the Ctrl-click has a selection to
            // remove.
            view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
            // Ctrl and a click take the selection off the row it lands on.
            clickRow(0, Qt::ControlModifier);
            QVERIFY(view->selectionModel()->selectedRows().isEmpty());
        } else {
            // With no rows, the click lands on empty viewport space.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
        }
        // Nothing starts: not busy, old preview text kept, no prompt, no files.
        QVERIFY(!m_window->isBusy());
        QCOMPARE(m_window->preview().rows(), QStringList{u"what the last click showed"_s});
        QCOMPARE(Dialogs::requests().size(), 0);
        QCOMPARE(workFolderEntries(), QStringList());
    }

    // A second click while the first file's conversion hangs ends that conversion, and only the
    // second file's text is ever shown.
    void newerClickWinsOverAConversionStillRunning()
    {
        const FakeConverter converter(FakeConverter::Fault::Hang, "*slow*");
        // An empty program path means the converter could not be set up.
        QVERIFY(!converter.program().isEmpty());
        const QString slow = input(u"slow.pdf"_s);
        const QString quick = input(u"quick.pdf"_s);
        QVERIFY(writeTextPdf(slow, {{u"slow text"_s}}));
        QVERIFY(writeTextPdf(quick, {{u"quick text"_s}}));

        // The stand-in converter hangs, so the window must send every document through it.
        Settings().setValue(u"Converter"_s, u"pdftotext"_s);
        m_window->start(converter.program());
        m_window->fileList().setRows({slow, quick});
        // Records every non-empty preview content at each model reset. Any brief display of the
        // slow file's text would appear here.
        QList<QStringList> shown;
        connect(&m_window->preview(), &QAbstractItemModel::modelReset, this, [&] {
            if (m_window->preview().count() > 0)
                shown.append(m_window->preview().rows());
        });

        clickRow(0);
        // Waits until the converter process for slow.pdf exists and is hanging.
        QTRY_VERIFY(converter.hangingPid() > 0);
        QVERIFY(m_window->isBusy());

        // The window still answers while the first file converts.
        clickRow(1);
        // kill with signal 0 only tests whether the process exists. A non-zero return means it is
        // gone, so the second click ended it.
        QVERIFY2(::kill(converter.hangingPid(), 0) != 0, "the older conversion still runs");
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(), 20000);
        // Exactly one non-empty reset happened, and it holds the quick file's text.
        QCOMPARE(shown, (QList<QStringList>{{u"quick text"_s, QString(), u"\f"_s}}));
        QCOMPARE(m_window->preview().rows(), (QStringList{u"quick text"_s, QString(), u"\f"_s}));
        QCOMPARE(workFolderEntries(), QStringList());
    }
};

// Creates the application and runs initTestCase once, with init and cleanup around each test
// function.
QTEST_MAIN(TestForm1Preview)
#include "tst_form1preview.moc"

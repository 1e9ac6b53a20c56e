// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "enforcedpermissions.h"
#include "form1.h"
#include "resultsmodel.h"
#include "testfiles.h"
#include "textlistmodel.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString TextButton = u"PushButton6"_s;
const QString CommaButton = u"PushButton2"_s;
// The text is compared character for character, so its bare \r separators must stay as written. It
// is expected both when a full list is copied and when an empty one is.
const QString CopiedMessage = u"Results have been copied to the clipboard.\r\rClick a text area where you normally "
                              "type and press Ctrl+V to paste the clipboard."_s;

} // namespace

// The buttons under the results list, pressed on the real window with every dialog answered by the test.
class TestResultsPanel : public QObject
{
    Q_OBJECT

private:
    // This is valid only between init() and cleanup(), while m_window holds a fixture.
    Form1& window() { return m_window->form(); }
    // The folder the save dialog picks in; the window's data folder, as nothing else is kept there.
    QString folder() const { return m_window->dataFolder(); }

    // Presses a save button, picking path in the save dialog.
    void save(const QString& button, const QString& path)
    {
        // The path is queued before the click because click() returns only after the work on the
        // results has ended. By then the save dialog has already been asked.
        Dialogs::queuePathsAnswer({path});
        m_window->click(button);
    }

    // The fixture is held in an optional so that init() can build a new one in place and cleanup()
    // can destroy it. Destroying it closes the window and lets the temporary folders be removed,
    // so no test sees another test's files.
    std::optional<WindowFixture> m_window;

private Q_SLOTS:
    // This runs once, before the first init(), so every window started later finds its dialogs
    // answered from the queue.
    void initTestCase() { WindowFixture::prepareApplication(); }

    void init()
    {
        // Building the fixture clears settings and recorded dialogs before start() shows a window,
        // so each test begins from nothing.
        m_window.emplace();
        m_window->start();
    }

    void cleanup() { m_window.reset(); }

    // Home and End move to the first and last result, as in the file list, not along the row.
    void homeAndEndGoToTheFirstAndLastResult()
    {
        QStringList numbers;
        // Thirty rows are more than the view shows, so pressing End must also scroll the list.
        for (int i = 0; i < 30; ++i)
            numbers.append(QString::number(5550100 + i));
        m_window->results().appendRows(numbers);
        auto* list = m_window->control<QTableView>(u"ListView2"_s);
        list->setFocus();
        // Starting on row 1 rather than row 0 makes the later Home press a real move back to the
        // top.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 29);
        QVERIFY(list->selectionModel()->isRowSelected(29));
        // Row 29 must meet the visible viewport, which proves that End scrolled the list and did
        // not only move the current index.
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(list->currentIndex().row(), 0);
        QVERIFY(list->selectionModel()->isRowSelected(0));
        // Ctrl+End lands on the same last row as plain End.
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(list->currentIndex().row(), 29);
    }

    // The results list has the file list's row height, from the same font, and shows as many rows; every list's
    // column heading and selection reach its right edge.
    void listsShareTheirRowHeightAndFillTheirWidth()
    {
        QStringList numbers;
        for (int i = 0; i < 10; ++i)
            numbers.append(QString::number(5550100 + i));
        m_window->results().appendRows(numbers);
        m_window->fileList().setRows(numbers);
        m_window->preview().setRows(numbers);
        auto* results = m_window->control<QTableView>(u"ListView2"_s);
        auto* files = m_window->control<QTreeView>(u"ListView1"_s);
        auto* preview = m_window->control<QTreeView>(u"ListView3"_s);
        // The file list's first row height is the reference. Row 5 of the results starting at
        // exactly 5 times that height shows that every results row has the same height, with no
        // spacing between rows.
        const int rowHeight = files->visualRect(files->model()->index(0, 0)).height();
        QCOMPARE(results->visualRect(results->model()->index(0, 0)).height(), rowHeight);
        QCOMPARE(results->visualRect(results->model()->index(5, 0)).top(), 5 * rowHeight);
        // At most two pixels are allowed beyond the font's line height, which keeps the rows
        // compact.
        QVERIFY(rowHeight <= results->fontMetrics().height() + 2);
        // The lambda counts rows from the top until the first row that no longer meets the
        // viewport, or until the model runs out. A row that is only partly visible still counts.
        const auto rowsShown = [](QAbstractItemView* list) {
            int shown = 0;
            while (shown < list->model()->rowCount() &&
                   list->viewport()->rect().intersects(list->visualRect(list->model()->index(shown, 0))))
                ++shown;
            return shown;
        };
        QCOMPARE(rowsShown(results), rowsShown(files));
        // Ten rows exist, so requiring at least six visible rules out a view sized for only a few
        // rows.
        QVERIFY(rowsShown(results) >= 6);

        for (QAbstractItemView* list : std::initializer_list<QAbstractItemView*>{files, results, preview}) {
            auto* table = qobject_cast<QTableView*>(list);
            // The results list is a QTableView and the other two lists are QTreeViews, so each
            // type needs its own way of reaching its header.
            QHeaderView* header = table ? table->horizontalHeader() : qobject_cast<QTreeView*>(list)->header();
            // The only column's header section must be at least as wide as the viewport. The
            // list's object name identifies which list failed.
            QVERIFY2(header->sectionSize(0) >= list->viewport()->width(), qPrintable(list->objectName()));
            list->setCurrentIndex(list->model()->index(2, 0));
            // Selecting row 2 and comparing its right edge with the viewport's right edge proves
            // that the highlight spans the full width.
            QCOMPARE(list->visualRect(list->currentIndex()).right(), list->viewport()->rect().right());
        }
    }

    // The text button pads the heading and every number with blanks to the length of the longest
    // entry, then ends each line with a tab and CRLF. The comma button puts a comma after every
    // number except the last and ends each line with CRLF.
    void savedFileHoldsExactBytes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("bytes");

        const QStringList example{u"8552880"_s, u"3556505551"_s};
        // Here 3556505551 is the longest entry at 10 characters. So "Results" (7 characters) gains
        // 3 blanks and 8552880 gains 3.
        QTest::newRow("text: two numbers")
            << TextButton << example << QByteArray("Results   \t\r\n8552880   \t\r\n3556505551\t\r\n");
        // Here the heading "Results" is the longest entry at 7 characters. So 12345 gains 2 blanks
        // and 987654 gains 1.
        QTest::newRow("text: numbers shorter than the heading")
            << TextButton << QStringList{u"12345"_s, u"987654"_s}
            << QByteArray("Results\t\r\n12345  \t\r\n987654 \t\r\n");
        // Even with no rows, the heading line is still written.
        QTest::newRow("text: empty list") << TextButton << QStringList() << QByteArray("Results\t\r\n");
        // The repeated 8552880 is kept, so saving does not drop repeats.
        QTest::newRow("comma: three numbers") << CommaButton << (example + QStringList{u"8552880"_s})
                                              << QByteArray("8552880,\r\n3556505551,\r\n8552880\r\n");
        QTest::newRow("comma: one number") << CommaButton << QStringList{u"8552880"_s} << QByteArray("8552880\r\n");
        // An empty list gives an empty file with no line ending at all.
        QTest::newRow("comma: empty list") << CommaButton << QStringList() << QByteArray();
    }
    void savedFileHoldsExactBytes()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, bytes);

        m_window->results().appendRows(rows);
        // Blanks, several dots and no extension: the name is used as typed.
        const QString path = m_window->dataFile(u"my results.2021.final"_s);
        save(button, path);

        QCOMPARE(readFile(path), bytes);
        // The folder holds only the typed name. This shows that no extension was added and no
        // other file was left behind.
        QCOMPARE(folderEntries(folder()), QStringList{u"my results.2021.final"_s});
        const QList<Dialogs::Request> asked = Dialogs::requests();
        // Exactly one dialog was asked, the save dialog, with this title, this filter and an empty
        // starting path.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Dialogs::Kind::SaveFile);
        QCOMPARE(asked[0].title, u"Save"_s);
        QCOMPARE(asked[0].text, u"Text Files (*.txt);;All Files (*)"_s);
        QCOMPARE(asked[0].initial, QString());
        // Saving leaves the results list unchanged.
        QCOMPARE(m_window->results().numbers(), rows);
        // By the time click() returns, the busy state has ended and the pointer is back to the
        // arrow.
        QVERIFY(!m_window->isBusy());
        QCOMPARE(window().cursor().shape(), Qt::ArrowCursor);
    }

    // busyWhileAsked records whether the window is already busy when it asks about overwriting. In
    // these rows the comma button asks while busy and the text button asks before it becomes busy.
    void existingFileIsReplacedOnlyAfterYes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("busyWhileAsked");

        const QStringList example{u"8552880"_s, u"3556505551"_s};
        QTest::newRow("text, Yes") << TextButton << true << example
                                   << QByteArray("Results   \t\r\n8552880   \t\r\n3556505551\t\r\n") << false;
        // After No the file must keep its old bytes. The empty bytes column is not used in that
        // case, because the test then compares the file with old.
        QTest::newRow("text, No") << TextButton << false << example << QByteArray() << false;
        QTest::newRow("comma, Yes") << CommaButton << true << example << QByteArray("8552880,\r\n3556505551\r\n")
                                    << true;
        // Yes with an empty list still replaces the old content, which leaves an empty file.
        QTest::newRow("comma, Yes, empty list empties the file")
            << CommaButton << true << QStringList() << QByteArray() << true;
        QTest::newRow("comma, No") << CommaButton << false << example << QByteArray() << true;
    }
    void existingFileIsReplacedOnlyAfterYes()
    {
        QFETCH(QString, button);
        QFETCH(bool, yes);
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, busyWhileAsked);

        // The old content differs from every expected output, so the comparison tells whether the
        // file was replaced.
        const QByteArray old = "the user's own list\r\nkeep me\r\n";
        const QString path = m_window->dataFile(u"results.txt"_s);
        QVERIFY(writeFile(path, old));
        m_window->results().appendRows(rows);
        std::optional<bool> busy;
        // The hook runs as each dialog is asked, so it samples the busy state at the moment of the
        // overwrite question. If no question came, the optional stays empty and the comparison
        // below fails.
        Dialogs::setRequestHook([&](const Dialogs::Request& request) {
            if (request.kind == Dialogs::Kind::Question)
                busy = m_window->isBusy();
        });
        // The answer is queued ahead of the click, together with the path that save() queues.
        Dialogs::queueQuestionAnswer(yes);
        save(button, path);

        const QList<Dialogs::Request> questions = requestsOf(Dialogs::Kind::Question);
        QCOMPARE(questions.size(), 1);
        // The question names the full path, with a blank before the question mark.
        QCOMPARE(questions[0].text, u"Are you sure you wish to overwrite "_s + path + u" ?"_s);
        QCOMPARE(questions[0].title, u"Dialgleaner"_s);
        QCOMPARE(busy, std::optional<bool>(busyWhileAsked));
        QCOMPARE(readFile(path), yes ? bytes : old);
        // Only results.txt remains either way, so replacing the file did not leave a second file.
        QCOMPARE(folderEntries(folder()), QStringList{u"results.txt"_s});
        QVERIFY(!m_window->isBusy());
        // Neither answer is treated as an error.
        QVERIFY(requestsOf(Dialogs::Kind::Warning).isEmpty());
    }

    void cancelledSaveDialogDoesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("text") << TextButton;
        QTest::newRow("comma") << CommaButton;
    }
    void cancelledSaveDialogDoesNothing()
    {
        QFETCH(QString, button);
        m_window->results().appendRows({u"8552880"_s});
        // No path was queued before this click, so the save dialog gets none and the save stops
        // there without writing.
        m_window->click(button);
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests()[0].kind, Dialogs::Kind::SaveFile);
        QCOMPARE(folderEntries(folder()), QStringList());
        QVERIFY(!m_window->isBusy());
    }

    void unwritablePlaceIsReportedOnceAndLeftAsItWas_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("location");
        QTest::newRow("text") << TextButton
                              << u"in Quorvale2021/08/31.SaveList.SaveListviewProperlySpaced at line 156"_s;
        QTest::newRow("comma") << CommaButton
                               << u"in Quorvale2021/08/31.SaveComma.SaveListviewAsCommaDelimToFile at line 120"_s;
    }
    void unwritablePlaceIsReportedOnceAndLeftAsItWas()
    {
        QFETCH(QString, button);
        QFETCH(QString, location);

        const QByteArray old = "old results\r\n";
        const QString path = m_window->dataFile(u"results.txt"_s);
        QVERIFY(writeFile(path, old));
        // The owner keeps read and search rights on the data folder but loses write, so nothing
        // can be created or replaced in it. The guard restores write at scope exit so the
        // temporary folder can still be removed.
        QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard(
            [&] { QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        m_window->results().appendRows({u"8552880"_s, u"3556505551"_s});
        {
            // Where the permissions cannot take effect, the test is skipped rather than passing on
            // a folder that is still writable.
            EnforcedPermissions enforced;
            if (!enforced.isActive())
                QSKIP("file permissions cannot be enforced here");
            // Yes is queued because results.txt already exists, so the overwrite question comes
            // before the write fails.
            Dialogs::queueQuestionAnswer(true);
            save(button, path);
        }

        const QList<Dialogs::Request> warnings = requestsOf(Dialogs::Kind::Warning);
        // Exactly one warning is expected, titled "Application Error".
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].title, u"Application Error"_s);
        const QStringList lines = warnings[0].text.split(u"\r\n"_s);
        // The first line must be the path, then a colon and a blank, then a reason that is not
        // empty.
        QVERIFY2(lines[0].startsWith(path + u": "_s) && lines[0].size() > path.size() + 2, qPrintable(lines[0]));
        // The report goes on after "\r\r" only when the build names a support address.
        QVERIFY2((lines.value(1) + u"\r\r"_s).startsWith(location + u"\r\r"_s), qPrintable(warnings[0].text));
        // The old bytes and the single folder entry show that the failed save changed nothing.
        QCOMPARE(readFile(path), old);
        QCOMPARE(folderEntries(folder()), QStringList{u"results.txt"_s});
        QVERIFY(!m_window->isBusy());
    }

    void clipboardGetsEveryRowAndTheMessageFollows()
    {
        // Setting the clipboard text first proves that the copy replaced it, rather than matching
        // leftover text.
        QGuiApplication::clipboard()->setText(u"what the user copied before"_s);
        m_window->results().appendRows({u"8552880"_s, u"3556505551"_s, u"8552880"_s});
        m_window->click(u"PushButton8"_s);

        // Every row is copied, repeats included, and each one is followed by CRLF, the last row
        // too.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"8552880\r\n3556505551\r\n8552880\r\n"_s);
        const QList<Dialogs::Request> said = Dialogs::requests();
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0].kind, Dialogs::Kind::Message);
        QCOMPARE(said[0].text, CopiedMessage);
        QCOMPARE(said[0].title, u"Dialgleaner"_s);
    }

    void emptyResultsLeaveTheClipboardAlone()
    {
        QGuiApplication::clipboard()->setText(u"what the user copied before"_s);
        m_window->click(u"PushButton8"_s);

        // With no results the clipboard keeps its old text, yet the same message is still shown.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"what the user copied before"_s);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).size(), 1);
        QCOMPARE(requestsOf(Dialogs::Kind::Message)[0].text, CopiedMessage);
    }

    // Without a web site named by the build, the guidance pages are the ones shipped with the program.
    void guidancePages_data()
    {
        // An empty website selects the shipped page names, which the tests below turn into files
        // of the data folder. A website gives addresses under that site.
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("formattingPage");
        QTest::addColumn<QUrl>("formatPage");
        QTest::newRow("shipped pages") << QString() << u"formatphone.html"_s << QUrl(u"excelphone.html"_s);
        QTest::newRow("web site") << u"https://maker.example/"_s << u"https://maker.example/formatphone/"_s
                                  << QUrl(u"https://maker.example/excelphone/"_s);
    }

    // This reuses the rows of guidancePages_data.
    void helpShowsItsTextExactly_data() { guidancePages_data(); }
    // Its last words link to the formatting page: the web site's, or the shipped page's file, never a bare path.
    void helpShowsItsTextExactly()
    {
        QFETCH(QString, website);
        QFETCH(QString, formattingPage);
        // With no website, the expected link is the shipped page as a file URL inside the data
        // folder, because the fixture passes that folder as the help folder. Otherwise the link is
        // the website's address as given.
        const QUrl link =
            website.isEmpty() ? QUrl::fromLocalFile(m_window->dataFile(formattingPage)) : QUrl(formattingPage);
        m_window->setWebsite(website);
        // setWebsite affects only windows started afterwards, so the window from init() is
        // replaced by starting a second one.
        m_window->start();
        m_window->click(u"PushButton5"_s);
        // The text ends with the page name itself, not with the link. The link travels separately,
        // in the request's initial field.
        const QString expected =
            u"If your PDF file contains for example:\r\rsample data 855-2880 sample data\r"
            "sample data 355.650.5551 sample data\r\rand you check 7 and 10, then\r\r8552880\r3556505551\r\r"
            "will be successfully extracted.\r\rIn my opinion, the American default lengths are 10 and 11.\r\r"
            "Phone numbers should be separated by spaces in order for this software to work. Open your files first to "
            "make sure this is true before using this software.\r\n\r\nIf you need to format the results with a "
            "specific appearance (i.e. xxx-xxx-xxxx) please go to "_s +
            formattingPage;
        const QList<Dialogs::Request> said = Dialogs::requests();
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0].kind, Dialogs::Kind::Message);
        QCOMPARE(said[0].text, expected);
        QCOMPARE(said[0].title, u"Dialgleaner"_s);
        QCOMPARE(said[0].initial, link.toString());
    }

    void formatButtonOpensTheFormattingPageAndAsksNothing_data() { guidancePages_data(); }
    void formatButtonOpensTheFormattingPageAndAsksNothing()
    {
        QFETCH(QString, website);
        QFETCH(QUrl, formatPage);
        if (website.isEmpty()) {
            // For the shipped page, the expected URL is rebuilt as a file in the data folder, and
            // that file is written so the page the button opens exists.
            formatPage = QUrl::fromLocalFile(m_window->dataFile(formatPage.path()));
            QVERIFY(writeFile(formatPage.toLocalFile(), "<!DOCTYPE html>"));
        }
        m_window->setWebsite(website);
        m_window->start();
        // A result and a file are loaded so that the checks below can show the button leaves both
        // lists untouched.
        m_window->results().appendRows({u"8552880"_s});
        m_window->fileList().setRows({m_window->dataFile(u"a.pdf"_s)});
        m_window->click(u"PushButton10"_s);

        const QList<Dialogs::Request> asked = Dialogs::requests();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Dialogs::Kind::OpenUrl);
        // The page is opened through an OpenUrl request whose text carries the address.
        QCOMPARE(QUrl(asked[0].text), formatPage);
        QCOMPARE(m_window->results().numbers(), QStringList{u"8552880"_s});
        QCOMPARE(m_window->fileList().count(), 1);
        QVERIFY(!m_window->isBusy());
    }
};

// QTEST_MAIN builds the application object the widgets need, then runs every private slot as a
// test.
QTEST_MAIN(TestResultsPanel)
#include "tst_resultspanel.moc"

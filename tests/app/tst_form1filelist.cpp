// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "errorreport.h"
#include "filenames.h"
#include "form1.h"
#include "locations.h"
#include "resultsmodel.h"
#include "settings.h"
#include "testfiles.h"
#include "testpdfs.h"
#include "textlistmodel.h"
#include "windowarguments.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// The exact text the extension prompt must show. The "\r\r" breaks are compared character by
// character, so any change to the prompt's wording has to be made here too.
const QString ExtensionPrompt =
    u"Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)"_s;

// A small tree with names of mixed case, lock files, hidden files and folders, and a file without an extension.
bool makeTree(const QString& root)
{
    // Twelve relative paths: case variants, a "~" lock file, a dot file, a dot folder, a file
    // without an extension and two nesting depths. Each holds the single byte "x", and the scan
    // and drop tests' expected lists depend on exactly these entries.
    const QStringList files{u"b.txt"_s,           u"a.txt"_s,      u"D.TXT"_s,      u"~lock.txt"_s,
                            u".hidden.txt"_s,     u"c.pdf"_s,      u"README"_s,     u"sub1/x.txt"_s,
                            u"sub1/deep/y.txt"_s, u"sub2/z.txt"_s, u"sub2/w.pdf"_s, u".cache/h.txt"_s};
    // Stops at the first file that cannot be written, so that init's QVERIFY fails instead of
    // tests running against a partial tree.
    for (const QString& file : files) {
        if (!writeFile(root + u'/' + file, "x"))
            return false;
    }
    return true;
}

// Joins root and each relative path with "/", keeping their order. For example, root "/tmp/t" and
// {"sub1/x.txt"} give {"/tmp/t/sub1/x.txt"}, the form in which the list stores walked paths.
QStringList under(const QString& root, const QStringList& relative)
{
    QStringList paths;
    for (const QString& path : relative)
        paths.append(root + u'/' + path);
    return paths;
}

// Parses each string as a URL exactly as given, so web addresses and hand-encoded file URLs reach
// the list unchanged. The caller owns the result and must keep it alive while the drag events
// point at it.
std::unique_ptr<QMimeData> urlData(const QStringList& urls)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString& url : urls)
        list.append(QUrl(url));
    data->setUrls(list);
    return data;
}

// Turns plain local paths into file URLs with QUrl::fromLocalFile, the way a file manager offers
// dragged files.
std::unique_ptr<QMimeData> fileData(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString& path : paths)
        list.append(QUrl::fromLocalFile(path));
    data->setUrls(list);
    return data;
}
} // namespace

// Drives the window's file list through its buttons, mouse, keys, drops and command-line paths.
// Each test checks the rows, the recorded dialog requests, the stored settings and the warnings,
// and gets a fresh window and temporary tree from init.
class TestForm1FileList : public QObject
{
    Q_OBJECT

private:
    // Shortcuts into the window fixture. The references and pointers stay valid only until cleanup
    // destroys the window.
    Form1& form() { return m_window->form(); }
    TextListModel& files() { return m_window->fileList(); }
    QAbstractItemView* list(const QString& name) { return m_window->control<QAbstractItemView>(name); }

    // Centre of the row's first-column cell in viewport coordinates, which is where mouse events
    // for that row must be sent.
    QPoint rowCentre(QAbstractItemView* view, int row)
    {
        return view->visualRect(view->model()->index(row, 0)).center();
    }
    // A click on a file-list row also shows its preview, which keeps the window busy until the text is in.
    void waitUntilIdle()
    {
        // Only warns on time-out, so the test goes on and fails on its own comparisons instead of
        // here.
        if (!QTest::qWaitFor([&] { return !m_window->isBusy(); }))
            qWarning("the window stayed busy");
    }
    // Waits after the click because a busy window ignores removals (see
    // removalWaitsWhileTheWindowIsBusy); a later key or double-click would otherwise be lost.
    void selectRow(QAbstractItemView* view, int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, row));
        waitUntilIdle();
    }
    // The second click of a double-click on the row selected last.
    void doubleClickAgain(QAbstractItemView* view, int row)
    {
        // Sends the double-click and then a release at the same point, so the gesture ends with
        // the button up. It relies on the first click having been made just before, as selectRow
        // does.
        const QPoint at = rowCentre(view, row);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
    void doubleClickRow(QAbstractItemView* view, int row)
    {
        selectRow(view, row);
        doubleClickAgain(view, row);
    }

    // Drags data over the file list and drops it there, as a file manager offers it; returns the action the list
    // took, or Qt::IgnoreAction when it refused the drag.
    Qt::DropAction dragAndDrop(const QMimeData& data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                               Qt::KeyboardModifiers held = Qt::NoModifier)
    {
        // All three events go to the viewport's centre, because the view handles drag events on
        // its viewport.
        QWidget* target = list(u"ListView1"_s)->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, held);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, held);
        QApplication::sendEvent(target, &move);
        // Only a warning: the outcome is decided by the enter and drop events alone.
        if (enter.isAccepted() != move.isAccepted() || enter.dropAction() != move.dropAction())
            qWarning("drag enter and drag move disagree");
        QDropEvent drop(at, offered, &data, Qt::LeftButton, held);
        QApplication::sendEvent(target, &drop);
        // A refused enter means a real drag would never deliver the drop, so IgnoreAction is
        // returned then, whatever the drop event reports.
        if (!enter.isAccepted() || !drop.isAccepted())
            return Qt::IgnoreAction;
        return drop.dropAction();
    }

    // Answers the extension prompt and the folder picker, presses "Add All File(s) In Folder" and waits for the walk.
    bool scanFolder(const QString& extension, const QString& folder)
    {
        // Both answers are queued before the click, since the button asks for the extension and
        // then the folder during the click itself.
        Dialogs::queueInputAnswer(extension);
        Dialogs::queuePathsAnswer({folder});
        m_window->click(u"PushButton4"_s);
        // Straight after the click the walk must be running with the wait cursor shown. An idle
        // window means a dialog was cancelled or the walk never started, and the helper reports
        // failure.
        if (!m_window->isBusy() || form().cursor().shape() != Qt::WaitCursor)
            return false;
        return QTest::qWaitFor([&] { return !m_window->isBusy(); });
    }

    // Replaced in each init, so every test sees the untouched tree. The previous QTemporaryDir
    // removes its folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_tree;
    // Optional, so init can build the window in place and cleanup can destroy it before the next
    // test starts.
    std::optional<WindowFixture> m_window;

private Q_SLOTS:
    void initTestCase() { WindowFixture::prepareApplication(); }

    void init()
    {
        // The window is created before the tree and started only after the tree exists on disk.
        m_window.emplace();
        m_tree = std::make_unique<QTemporaryDir>();
        QVERIFY(makeTree(m_tree->path()));
        m_window->start();
    }

    // Only the window is dropped here; the tree lives on until the next init replaces it.
    void cleanup() { m_window.reset(); }

    void addFilesAppendsTheChosenPaths_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("added");

        // An empty answer stands for a cancelled dialog and must add no rows, though the request
        // is still recorded.
        QTest::newRow("cancelled") << QStringList() << QStringList();
        QTest::newRow("one file, exactly as returned")
            << QStringList{u"/data//Lists/a b.PDF"_s} << QStringList{u"/data//Lists/a b.PDF"_s};
        // Only a leading "//" is reduced to "/". The row above keeps "/data//Lists" verbatim, case
        // and spaces included.
        QTest::newRow("several files of the root folder, in the dialog's order")
            << QStringList{u"//b.pdf"_s, u"//~a.doc"_s, u"//notes"_s}
            << QStringList{u"/b.pdf"_s, u"/~a.doc"_s, u"/notes"_s};
        // Neither duplicates nor missing files are filtered: "/listed/a.pdf" ends up listed twice.
        QTest::newRow("a file already listed, and one that does not exist")
            << QStringList{u"/listed/a.pdf"_s, u"/no/such/file.pdf"_s}
            << QStringList{u"/listed/a.pdf"_s, u"/no/such/file.pdf"_s};
    }

    void addFilesAppendsTheChosenPaths()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, added);
        // A row that is present before the click, to show that chosen paths are appended after
        // existing rows rather than replacing them.
        files().appendRow(u"/listed/a.pdf"_s);

        Dialogs::queuePathsAnswer(chosen);
        m_window->click(u"PushButton1"_s);

        QCOMPARE(files().rows(), QStringList{u"/listed/a.pdf"_s} + added);
        // Exactly one request per click, also when the answer is empty.
        QCOMPARE(Dialogs::requests().size(), 1);
        const Dialogs::Request request = Dialogs::requests().constFirst();
        QCOMPARE(request.kind, Dialogs::Kind::OpenFiles);
        QCOMPARE(request.title, u"Add File(s) - Hold Ctrl to select multiple files"_s);
        // Documents of every kind read first, then every file.
        QVERIFY2(request.text.startsWith(u"Documents (*.pdf *.docx "_s), qPrintable(request.text));
        for (const QString& pattern : {u"*.xlsx"_s, u"*.pptx"_s, u"*.odt"_s, u"*.html"_s, u"*.csv"_s, u"*.png"_s})
            QVERIFY2(request.text.contains(pattern), qPrintable(pattern));
        QVERIFY(request.text.endsWith(u");;All Files (*.*)"_s));
    }

    void extensionPromptAndPickerKeepTheSettings_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("pickerShown");
        QTest::addColumn<QString>("extensionAfter");

        // A cancelled or empty prompt keeps the stored "doc" and shows no picker.
        QTest::newRow("prompt cancelled") << std::optional<QString>() << false << u"doc"_s;
        QTest::newRow("empty answer") << std::optional<QString>(u""_s) << false << u"doc"_s;
        // With no folder answer queued, the picker is cancelled. The answered extension is stored
        // anyway.
        QTest::newRow("txt, then the picker cancelled") << std::optional<QString>(u"txt"_s) << true << u"txt"_s;
    }

    void extensionPromptAndPickerKeepTheSettings()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, pickerShown);
        QFETCH(QString, extensionAfter);
        Settings().setExtension(u"doc"_s);
        Settings().setLastFolder(m_tree->path());

        Dialogs::queueInputAnswer(answer);
        m_window->click(u"PushButton4"_s);

        // requestsOf picks the recorded requests of one kind, in the order they were made.
        const QList<Dialogs::Request> prompts = requestsOf(Dialogs::Kind::Input);
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts[0].title, u"Dialgleaner"_s);
        QCOMPARE(prompts[0].text, ExtensionPrompt);
        // The prompt's initial text is the stored extension.
        QCOMPARE(prompts[0].initial, u"doc"_s);
        const QList<Dialogs::Request> pickers = requestsOf(Dialogs::Kind::Folder);
        QCOMPARE(pickers.size(), pickerShown ? 1 : 0);
        if (pickerShown) {
            QCOMPARE(pickers[0].title, u"Please select folder:"_s);
            QCOMPARE(pickers[0].initial, m_tree->path());
        }
        QCOMPARE(Settings().extension(), extensionAfter);
        // LastFolder is unchanged because no picker returned a folder.
        QCOMPARE(Settings().lastFolder(), m_tree->path());
        QCOMPARE(files().count(), 0);
        QVERIFY(!m_window->isBusy());
        QVERIFY(warningTexts().isEmpty());
    }

    void firstPromptOffersPdfAndFirstPickerSelectsNothing()
    {
        // Relies on each test starting with a settings store that has no Extension key. The first
        // prompt then proposes "pdf".
        QVERIFY(!Settings().contains(u"Extension"_s));
        m_window->click(u"PushButton4"_s);
        QCOMPARE(requestsOf(Dialogs::Kind::Input).value(0).initial, u"pdf"_s);

        Dialogs::queueInputAnswer(u"pdf"_s);
        m_window->click(u"PushButton4"_s);
        // Without a stored LastFolder the picker opens with an empty initial path, and cancelling
        // it stores none.
        QCOMPARE(requestsOf(Dialogs::Kind::Folder).value(0).initial, QString());
        QVERIFY(!Settings().contains(u"LastFolder"_s));
    }

    void folderScanListsTheTreeLevelByLevel_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("expected");

        // Expected order: the root's files first, with "D.TXT" before "a.txt" as in case-sensitive
        // ordering, then sub1 and sub2, then sub1/deep, level by level. "~lock.txt", ".hidden.txt"
        // and ".cache/h.txt" are skipped.
        QTest::newRow("txt, any case") << u"txt"_s
                                       << QStringList{u"D.TXT"_s,      u"a.txt"_s,      u"b.txt"_s,
                                                      u"sub1/x.txt"_s, u"sub2/z.txt"_s, u"sub1/deep/y.txt"_s};
        // "*" also takes README, which has no extension, yet lock and hidden entries still stay
        // out.
        QTest::newRow("* lists every file, with or without an extension")
            << u"*"_s << QStringList{u"D.TXT"_s,      u"README"_s,     u"a.txt"_s,      u"b.txt"_s,          u"c.pdf"_s,
                                     u"sub1/x.txt"_s, u"sub2/w.pdf"_s, u"sub2/z.txt"_s, u"sub1/deep/y.txt"_s};
        // No matches gives an empty list, yet the walk still succeeds and the settings are stored.
        QTest::newRow("an extension no file has") << u"docx"_s << QStringList();
    }

    void folderScanListsTheTreeLevelByLevel()
    {
        QFETCH(QString, extension);
        QFETCH(QStringList, expected);

        QVERIFY(scanFolder(extension, m_tree->path()));

        QCOMPARE(files().rows(), under(m_tree->path(), expected));
        QCOMPARE(Settings().extension(), extension);
        QCOMPARE(Settings().lastFolder(), m_tree->path());
        // The wait cursor shown during the walk must be restored afterwards.
        QCOMPARE(form().cursor().shape(), Qt::ArrowCursor);
        QVERIFY(warningTexts().isEmpty());
    }

    void secondScanOpensAtTheLastFolderAndListsItAgain()
    {
        QVERIFY(scanFolder(u"pdf"_s, m_tree->path()));
        QVERIFY(scanFolder(u"pdf"_s, m_tree->path()));

        const QStringList once = under(m_tree->path(), {u"c.pdf"_s, u"sub2/w.pdf"_s});
        // The second walk appends the same two rows again: walks do no de-duplication. The picker
        // opens empty the first time and at the stored folder the second time.
        QCOMPARE(files().rows(), once + once);
        const QList<Dialogs::Request> pickers = requestsOf(Dialogs::Kind::Folder);
        QCOMPARE(pickers.size(), 2);
        QCOMPARE(pickers[0].initial, QString());
        QCOMPARE(pickers[1].initial, m_tree->path());
    }

    void rowsAddedDuringAScanComeBeforeItsRows()
    {
        Dialogs::queueInputAnswer(u"pdf"_s);
        Dialogs::queuePathsAnswer({m_tree->path()});
        m_window->click(u"PushButton4"_s);
        QVERIFY(m_window->isBusy());
        // Add File(s) is still handled while the walk runs. Its row lands first, and the walk's
        // rows are appended only after it.
        Dialogs::queuePathsAnswer({u"/chosen/meanwhile.pdf"_s});
        m_window->click(u"PushButton1"_s);

        QTRY_VERIFY(!m_window->isBusy());
        QCOMPARE(files().rows(),
                 QStringList{u"/chosen/meanwhile.pdf"_s} + under(m_tree->path(), {u"c.pdf"_s, u"sub2/w.pdf"_s}));
    }

    void dragOfAnythingButLocalFilesIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain text") << u"text"_s;
        QTest::newRow("a web address") << u"web"_s;
        QTest::newRow("a local file together with a web address") << u"mixed"_s;
        QTest::newRow("a local file that may only be moved") << u"move"_s;
    }

    void dragOfAnythingButLocalFilesIsRefused()
    {
        QFETCH(QString, kind);
        const QString file = m_tree->path() + u"/a.txt"_s;
        std::unique_ptr<QMimeData> data;
        // Each kind is refused as a whole. Text carries no URLs, a web URL is not local, a local
        // file beside a web URL does not save the drag, and a move-only offer is refused because
        // the list only takes copies.
        if (kind == u"text"_s) {
            data = std::make_unique<QMimeData>();
            data->setText(file);
        } else if (kind == u"web"_s) {
            data = urlData({u"https://example.invalid/a.pdf"_s});
        } else if (kind == u"mixed"_s) {
            data = urlData({QUrl::fromLocalFile(file).toString(), u"https://example.invalid/a.pdf"_s});
        } else {
            data = fileData({file});
        }

        QCOMPARE(dragAndDrop(*data, kind == u"move"_s ? Qt::MoveAction : Qt::CopyAction | Qt::MoveAction),
                 Qt::IgnoreAction);
        // A refused drag must leave the source file where it was.
        QVERIFY(QFile::exists(file));
        QCOMPARE(files().count(), 0);
        QVERIFY(warningTexts().isEmpty());
    }

    void dropAddsFilesAsDroppedAndFoldersByTheirTrees()
    {
        const QString root = m_tree->path();
        const QString lockFile = root + u"/~lock.txt"_s;
        const QString first = root + u"/sub2/w.pdf"_s;
        // Already listed, so the drop below adds it a second time: drops keep duplicates.
        files().appendRow(first);

        // Shift asks a file manager to move; the list still takes a copy, so the source files stay.
        QCOMPARE(dragAndDrop(*fileData({first, root + u"/sub1"_s, lockFile, root + u"/sub2"_s}),
                             Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier),
                 Qt::CopyAction);
        // A drop does not mark the window busy, yet its folder rows may arrive later, hence the
        // QTRY_COMPARE below.
        QVERIFY(!m_window->isBusy());

        // Trace: first twice (the listed row, then the dropped one); sub1 walked level by level
        // (x.txt before deep/y.txt); the dropped lock file kept, unlike in a walk; then sub2's
        // w.pdf and z.txt.
        const QStringList expected = QStringList{first, first} +
            under(root, {u"sub1/x.txt"_s, u"sub1/deep/y.txt"_s, u"~lock.txt"_s, u"sub2/w.pdf"_s, u"sub2/z.txt"_s});
        QTRY_COMPARE(files().rows(), expected);
        QVERIFY(warningTexts().isEmpty());
        // Dropped folders ignore the extension setting, and a drop stores neither setting.
        QVERIFY(!Settings().contains(u"Extension"_s));
        QVERIFY(!Settings().contains(u"LastFolder"_s));
    }

    // What a file manager's "Open With" passes: paths relative to its folder, or file URLs, files and folders.
    void pathsOnTheCommandLineAreAddedAsADropAddsThem()
    {
        const QString root = m_tree->path();
        const QStringList dropped{root + u"/sub2/w.pdf"_s, root + u"/sub1"_s, root + u"/~lock.txt"_s, root};
        QCOMPARE(dragAndDrop(*fileData(dropped)), Qt::CopyAction);
        QTRY_VERIFY(files().count() > 0 && !m_window->isBusy());
        const QStringList rowsOfDrop = files().rows();
        files().clear();

        // Parsed against root as the working folder. "sub2/w.pdf" is relative, "./sub1/" loses its
        // "./" and trailing slash, the file URL becomes a path, and after "--" the "." is a path
        // resolving to root, so the result equals dropped.
        const WindowArguments arguments =
            WindowArguments::parse({u"dialgleaner"_s, u"sub2/w.pdf"_s, u"./sub1/"_s,
                                    QUrl::fromLocalFile(root + u"/~lock.txt"_s).toString(), u"--"_s, u"."_s},
                                   root);
        QCOMPARE(arguments.action, WindowArguments::Action::Open);
        QCOMPARE(arguments.paths, dropped);
        form().openPaths(arguments.paths);
        // Opening the parsed paths must give exactly the rows the drop gave, including the walk of
        // root.
        QTRY_COMPARE(files().rows(), rowsOfDrop);
        QVERIFY(warningTexts().isEmpty());
    }

    void droppedFolderTakesEveryFile()
    {
        const QString root = m_tree->path();
        // A link-only offer is accepted as LinkAction, unlike a move-only one. A walked folder
        // skips "~lock.txt" and the hidden entries, although a lock file dropped on its own is
        // kept.
        QCOMPARE(dragAndDrop(*fileData({root}), Qt::LinkAction), Qt::LinkAction);
        QTRY_COMPARE(files().rows(),
                     under(root,
                           {u"D.TXT"_s, u"README"_s, u"a.txt"_s, u"b.txt"_s, u"c.pdf"_s, u"sub1/x.txt"_s,
                            u"sub2/w.pdf"_s, u"sub2/z.txt"_s, u"sub1/deep/y.txt"_s}));
    }

    // A file manager sends the name's bytes percent-encoded; a Latin-1 "é" is "%E9", which is no UTF-8.
    void droppedNameThatIsNotUtf8IsListedShownAndRead()
    {
        QTemporaryDir folder;
        const QString made = folder.filePath(u"made.pdf"_s);
        QVERIFY(writeTextPdf(made, {{u"Caf\u00e9 355.650.5551"_s}}));
        // The rename through raw bytes gives a name whose byte 0xE9 is not valid UTF-8, which
        // could not be made by passing a QString.
        const QByteArray bytes = QFile::encodeName(folder.path()) + "/caf\xe9.pdf";
        QCOMPARE(std::rename(QFile::encodeName(made).constData(), bytes.constData()), 0);
        // toPercentEncoding("/") keeps the slashes and writes 0xE9 as "%E9", as the comment above
        // describes.
        const QString url = u"file://"_s + QString::fromLatin1(bytes.toPercentEncoding("/"));

        QCOMPARE(dragAndDrop(*urlData({url})), Qt::CopyAction);
        // The row holds the decodeFileName form of the raw bytes, while the list shows U+FFFD in
        // place of the byte.
        QTRY_COMPARE(files().rows(), QStringList{decodeFileName(bytes)});
        QCOMPARE(files().data(files().index(0), Qt::DisplayRole).toString(), folder.path() + u"/caf\ufffd.pdf"_s);

        QSignalSpy finished(&m_window->run(), &ExtractionRun::finished);
        m_window->click(u"PushButton7"_s);
        // The run must open the file by its original bytes. The text "355.650.5551" yields
        // "3556505551", with the dots dropped.
        QVERIFY(finished.wait(60000));
        ::unlink(bytes.constData());
        QCOMPARE(m_window->results().numbers(), QStringList{u"3556505551"_s});
        QCOMPARE(requestsOf(Dialogs::Kind::Message).last().text, u"Done."_s);
    }

    // A folder walked with "*" holds files of kinds no reader takes: they are counted in the closing message, not
    // listed one by one, while the documents beside them give their numbers.
    void walkedFolderCountsFilesOfOtherKinds()
    {
        QTemporaryDir folder;
        QVERIFY(writeTextPdf(folder.filePath(u"a.pdf"_s), {{u"Call 212-555-0147"_s}}));
        QVERIFY(writeFile(folder.filePath(u"notes.md"_s), "# Desk\n\nNight line 303-555-0111\n"));
        // Two files whose contents no reader takes, one of them without an extension.
        QVERIFY(writeFile(folder.filePath(u"song.ogg"_s), QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0\x01\0\0\0", 18)));
        QVERIFY(writeFile(folder.filePath(u"tool"_s),
                          QByteArray("\x7f"
                                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0",
                                     18)));
        QVERIFY(scanFolder(u"*"_s, folder.path()));
        // "*" lists all four files.
        QCOMPARE(files().rows().size(), 4);

        QSignalSpy finished(&m_window->run(), &ExtractionRun::finished);
        m_window->click(u"PushButton7"_s);
        QVERIFY(finished.wait(60000));
        // Only a.pdf and notes.md give numbers, in the listed order. The two other files are
        // counted in the message below, not reported one by one.
        QCOMPARE(m_window->results().numbers(), (QStringList{u"2125550147"_s, u"3035550111"_s}));
        QCOMPARE(requestsOf(Dialogs::Kind::Message).last().text, u"Done.\r\n2 files of other kinds were skipped."_s);
    }

    void vanishedPathIsReportedAndTheDropGoesOn()
    {
        const QString gone = m_tree->path() + u"/gone.pdf"_s;
        const QString a = m_tree->path() + u"/a.txt"_s;
        const QString c = m_tree->path() + u"/c.pdf"_s;

        // The path in the middle does not exist. Its row is dropped, and the files on either side
        // are still added in order.
        QCOMPARE(dragAndDrop(*fileData({a, gone, c})), Qt::CopyAction);

        QTRY_COMPARE(files().rows(), (QStringList{a, c}));
        const QList<Dialogs::Request> warnings = requestsOf(Dialogs::Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].title, errorReportTitle());
        // One warning with the drop location and code 100, shown while the drop goes on.
        QCOMPARE(warnings[0].text, errorReportText(u"File not found: "_s + gone, Location::ListView1_OLEDragDrop, 100));
    }

    void deleteKeyRemovesTheSelectedRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("removes");

        // Delete removes the row with or without Shift; Backspace and other keys remove nothing.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << false;
        QTest::newRow("the letter D") << int(Qt::Key_D) << Qt::KeyboardModifiers() << false;
    }

    void deleteKeyRemovesTheSelectedRow()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, removes);
        const QStringList rows{u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s, u"/e"_s};
        files().setRows(rows);
        auto* view = m_window->control<QTreeView>(u"ListView1"_s);
        // Row 2 is "/c", the one expected to go.
        selectRow(view, 2);

        QTest::keyClick(view, Qt::Key(key), modifiers);

        const QStringList removed{u"/a"_s, u"/b"_s, u"/d"_s, u"/e"_s};
        QCOMPARE(files().rows(), removes ? removed : rows);
        // Removing from the file list never touches the results list.
        QCOMPARE(m_window->results().count(), 0);
    }

    void doubleClickRemovesOnlyThatRowOfItsList()
    {
        files().setRows({u"/a"_s, u"/b"_s});
        m_window->results().appendRows({u"5551234567"_s, u"5559876543"_s, u"5550000000"_s});

        // A double-click on the results list removes only that number and leaves the file list
        // alone; the next step checks the reverse.
        doubleClickRow(list(u"ListView2"_s), 1);
        QCOMPARE(m_window->results().numbers(), (QStringList{u"5551234567"_s, u"5550000000"_s}));
        QCOMPARE(files().rows(), (QStringList{u"/a"_s, u"/b"_s}));

        doubleClickRow(list(u"ListView1"_s), 0);
        QCOMPARE(files().rows(), QStringList{u"/b"_s});
        QCOMPARE(m_window->results().count(), 2);
    }

    void removalWaitsWhileTheWindowIsBusy_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("after");

        // Delete and double-click act on the selected "/b"; Clear List empties the whole list.
        QTest::newRow("Delete key") << u"key"_s << QStringList{u"/a"_s, u"/c"_s};
        QTest::newRow("double-click") << u"double-click"_s << QStringList{u"/a"_s, u"/c"_s};
        QTest::newRow("Clear List") << u"clear"_s << QStringList();
    }

    void removalWaitsWhileTheWindowIsBusy()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, after);
        const QStringList rows{u"/a"_s, u"/b"_s, u"/c"_s};
        files().setRows(rows);
        auto* view = m_window->control<QTreeView>(u"ListView1"_s);
        selectRow(view, 1);
        const auto remove = [&] {
            if (way == u"key"_s)
                QTest::keyClick(view, Qt::Key_Delete);
            else if (way == u"double-click"_s)
                doubleClickAgain(view, 1);
            else
                m_window->click(u"PushButton3"_s);
        };

        // The window is marked busy by hand. All three ways must then change nothing, and each
        // must work once end() is called.
        m_window->busy().begin();
        remove();
        QCOMPARE(files().rows(), rows);
        m_window->busy().end();
        remove();
        QCOMPARE(files().rows(), after);
        QVERIFY(warningTexts().isEmpty());
    }

    void emptyListIgnoresDeleteAndDoubleClick()
    {
        auto* view = m_window->control<QTreeView>(u"ListView1"_s);
        // With no rows, neither the key nor a double-click at the viewport's default point may
        // change the list.
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton);
        QCOMPARE(files().count(), 0);
    }
};

// Runs each private slot as a test, with initTestCase first and init and cleanup around every
// test.
QTEST_MAIN(TestForm1FileList)
#include "tst_form1filelist.moc"

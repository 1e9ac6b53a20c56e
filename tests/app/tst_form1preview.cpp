#include "dialogs.h"
#include "foldersnapshot.h"
#include "form1.h"
#include "testpdfs.h"
#include "textlistmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <optional>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

const QString Unreadable = u" can not be read by this software - text unreadable. Please view the file yourself to "
                           "see if it is really a scanned image of text and not proper PDF text."_s;
const QString Protected = u" can not be read by this software - password protected."_s;
const QString Password = u"1234"_s;

QList<Dialogs::Request> requestsOf(Dialogs::Kind kind)
{
    QList<Dialogs::Request> found;
    for (const Dialogs::Request& request : Dialogs::requests()) {
        if (request.kind == kind)
            found.append(request);
    }
    return found;
}

QStringList numberedLines(int first, int last)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines << u"Line %1: call (555) 01%2"_s.arg(i).arg(i, 2, 10, QChar(u'0'));
    return lines;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A click on the file list shows, in the preview list below it, how the clicked file reads.
class TestForm1Preview : public QObject
{
    Q_OBJECT

private:
    Form1& start(const QString& converter = Converter::locate())
    {
        m_window = std::make_unique<Form1>(Form1::Setup{
            .converterProgram = converter,
            .workFolder = m_work->path(),
            .dataFolders = {m_inputs->path()},
            .drawPercent = [] { return 1; },
        });
        m_window->Form_Load();
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("the window was not shown");
        Dialogs::reset();
        return *m_window;
    }

    QTreeView* fileView() { return m_window->findChild<QTreeView*>(u"ListView1"_s); }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeView* view = fileView();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    void tickPasswordOption() { m_window->findChild<QCheckBox*>(u"Check3"_s)->setChecked(true); }

    QString input(const QString& name) const { return m_inputs->filePath(name); }

    QStringList workFolderEntries() const
    {
        return QDir(m_work->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_inputs;
    std::unique_ptr<Form1> m_window;

private Q_SLOTS:
    void initTestCase()
    {
        Dialogs::setAnswerAutomatically(true);
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY2(!Converter::locate().isEmpty(), "pdftotext (poppler-utils) is needed");
    }

    void init()
    {
        // A stray warning (a bad connect, model misuse, a control not found) fails the test.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        Dialogs::reset();
        QSettings(u"Marrowfen"_s, u"Dialgleaner"_s).clear();
        m_work = std::make_unique<QTemporaryDir>();
        m_inputs = std::make_unique<QTemporaryDir>();
    }

    void cleanup() { m_window.reset(); }

    void textPdfShowsExactlyItsFirstHundredLines()
    {
        const QString pdf = input(u"Long list.pdf"_s);
        QVERIFY(writeTextPdf(pdf, {numberedLines(1, 150)}));
        const FolderSnapshot before = FolderSnapshot::take(m_inputs->path());
        Form1& form = start();
        form.fileList().setRows({input(u"other.pdf"_s), pdf});
        form.preview().setRows({u"what the last click showed"_s});
        form.results().setRows({u"8552880"_s});

        clickRow(1);
        QVERIFY(form.isBusy());
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        QCOMPARE(form.preview().count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!form.isBusy(), 20000);
        QCOMPARE(form.preview().rows(), numberedLines(1, 100));
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);

        QCOMPARE(form.results().rows(), QStringList{u"8552880"_s});
        QCOMPARE(Dialogs::requests().size(), 0);
        QCOMPARE(workFolderEntries(), QStringList());
        const FolderSnapshot after = FolderSnapshot::take(m_inputs->path());
        QVERIFY2(after == before, qPrintable(after.differencesFrom(before)));
    }

    void unreadableOrProtectedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("option");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("rows");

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
            QTemporaryDir plainFolder;
            const QString plain = plainFolder.filePath(u"plain.pdf"_s);
            QVERIFY(writeTextPdf(plain, {{u"Private line 555-0100"_s, u"second line"_s}}));
            QCOMPARE(encryptPdf(plain, path, Password, u"owner"_s), QString());
        }
        const FolderSnapshot before = FolderSnapshot::take(m_inputs->path());
        Form1& form = start();
        form.fileList().setRows({path});
        if (option)
            tickPasswordOption();

        // Every click asks again, also on the same file.
        for (int click = 1; click <= 2; ++click) {
            Dialogs::queueInputAnswer(answer);
            clickRow(0);
            QTRY_VERIFY_WITH_TIMEOUT(!form.isBusy(), 20000);
            QCOMPARE(form.preview().rows(), rows);
            QCOMPARE(requestsOf(Dialogs::Kind::Input).size(), option ? click : 0);
        }
        if (option) {
            const Dialogs::Request asked = requestsOf(Dialogs::Kind::Input).first();
            QCOMPARE(asked.title, u"Input Password"_s);
            QCOMPARE(asked.text,
                     u"Enter password for file ("_s + path +
                         u"): \r\nNote: Leave this box blank if file is not password protected"_s);
            QCOMPARE(asked.echoMode, QLineEdit::Password);
        }
        QCOMPARE(requestsOf(Dialogs::Kind::Warning).size(), 0);
        QCOMPARE(workFolderEntries(), QStringList());
        QVERIFY(FolderSnapshot::take(m_inputs->path()) == before);
    }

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
        Form1& form = start();
        tickPasswordOption();
        form.preview().setRows({u"what the last click showed"_s});

        QTreeView* view = fileView();
        if (withFile) {
            form.fileList().setRows({pdf});
            view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
            // Ctrl and a click take the selection off the row it lands on.
            clickRow(0, Qt::ControlModifier);
            QVERIFY(view->selectionModel()->selectedRows().isEmpty());
        } else {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
        }
        QVERIFY(!form.isBusy());
        QCOMPARE(form.preview().rows(), QStringList{u"what the last click showed"_s});
        QCOMPARE(Dialogs::requests().size(), 0);
        QCOMPARE(workFolderEntries(), QStringList());
    }

    void newerClickWinsOverAConversionStillRunning()
    {
        QTemporaryDir tools;
        const QString pidFile = tools.filePath(u"pid"_s);
        // Hangs on any file named "slow", as the converter might on a difficult document; converts the rest.
        const QString script = tools.filePath(u"converter"_s);
        QVERIFY(writeBytes(script,
                           "#!/bin/sh\ncase \"$*\" in\n*slow*) echo $$ > '" + QFile::encodeName(pidFile) +
                               "'; exec sleep 60;;\nesac\nexec '" + QFile::encodeName(Converter::locate()) +
                               "' \"$@\"\n"));
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString slow = input(u"slow.pdf"_s);
        const QString quick = input(u"quick.pdf"_s);
        QVERIFY(writeTextPdf(slow, {{u"slow text"_s}}));
        QVERIFY(writeTextPdf(quick, {{u"quick text"_s}}));

        Form1& form = start(script);
        form.fileList().setRows({slow, quick});
        QList<QStringList> shown;
        connect(&form.preview(), &QAbstractItemModel::modelReset, this, [&] {
            if (form.preview().count() > 0)
                shown.append(form.preview().rows());
        });

        clickRow(0);
        const auto converterPid = [&] {
            QFile file(pidFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
        };
        QTRY_VERIFY(converterPid() > 0);
        QVERIFY(form.isBusy());

        // The window still answers while the first file converts.
        clickRow(1);
        QVERIFY2(::kill(converterPid(), 0) != 0, "the older conversion still runs");
        QTRY_VERIFY_WITH_TIMEOUT(!form.isBusy(), 20000);
        QCOMPARE(shown, (QList<QStringList>{{u"quick text"_s, QString(), u"\f"_s}}));
        QCOMPARE(form.preview().rows(), (QStringList{u"quick text"_s, QString(), u"\f"_s}));
        QCOMPARE(workFolderEntries(), QStringList());
    }
};

QTEST_MAIN(TestForm1Preview)
#include "tst_form1preview.moc"

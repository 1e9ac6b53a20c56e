// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The built program on the offscreen platform, with temporary and settings folders of its own.
class WindowProgram
{
public:
    // settings: the settings file's content, none when empty; converter: the converter to name, the default when
    // empty.
    WindowProgram(const QByteArray& settings, const QString& converter)
    {
        if (!settings.isEmpty())
            writeFile(config.filePath(u"Marrowfen/Dialgleaner.conf"_s), settings);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, temp.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        if (!converter.isEmpty())
            environment.insert(u"DIALGLEANER_PDFTOTEXT"_s, converter);
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(DIALGLEANER_PATH));
        process.start();
    }

    QStringList workFolders() const
    {
        return QDir(temp.path()).entryList({u"dialgleaner-*"_s}, QDir::Dirs | QDir::Hidden);
    }

    QTemporaryDir temp;
    QTemporaryDir config;
    QProcess process;
};

// Sends the signal and checks that the program closed as the user would close it, its work folder gone.
void signalEndsItCleanly(WindowProgram& program, int signalNumber)
{
    QCOMPARE(::kill(static_cast<pid_t>(program.process.processId()), signalNumber), 0);
    QVERIFY(program.process.waitForFinished(20000));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    QCOMPARE(program.workFolders(), QStringList());
}

} // namespace

// Runs the built program itself, as a desktop session starts and ends it.
class TestDialgleaner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Help and version are answered without a display, as on a console; a wrong option opens no window.
    void commandLineOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printed");
        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"Usage: dialgleaner [options] [PATH...]"_s;
        QTest::newRow("help after a path") << QStringList{u"a.pdf"_s, u"-h"_s} << 0 << u"Usage: dialgleaner"_s;
        QTest::newRow("version") << QStringList{u"--version"_s} << 0 << u"License GPLv3+: GNU GPL version 3 or later"_s;
        QTest::newRow("unknown option") << QStringList{u"--no-such-option"_s, u"a.pdf"_s} << 2
                                        << u"dialgleaner: Unknown option \"--no-such-option\"."_s;
    }
    void commandLineOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, printed);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        if (status == 0)
            environment.remove(u"QT_QPA_PLATFORM"_s);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(DIALGLEANER_PATH), arguments);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString said =
            QString::fromUtf8(status == 0 ? program.readAllStandardOutput() : program.readAllStandardError());
        QVERIFY2(said.contains(printed), qPrintable(said));
    }

    void terminationClosesTheWindowAndRemovesTheWorkFolder_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationClosesTheWindowAndRemovesTheWorkFolder()
    {
        QFETCH(int, signalNumber);
        WindowProgram program({}, {});
        QVERIFY(program.process.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(program.workFolders().size(), 1, 20000);
        signalEndsItCleanly(program, signalNumber);
    }

    // A box waits in its own event loop, before the window's loop runs (a start-up error report) or inside it.
    void terminationWithABoxOpenClosesTheProgram_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("converter");
        QTest::newRow("start-up error report, SIGTERM")
            << SIGTERM << QByteArray("[Dialgleaner]\nLoads=abc\n") << QString();
        QTest::newRow("start-up error report, SIGHUP")
            << SIGHUP << QByteArray("[Dialgleaner]\nLoads=abc\n") << QString();
        QTest::newRow("missing converter notice, SIGINT") << SIGINT << QByteArray() << u"/nonexistent/pdftotext"_s;
    }

    void terminationWithABoxOpenClosesTheProgram()
    {
        QFETCH(int, signalNumber);
        QFETCH(QByteArray, settings);
        QFETCH(QString, converter);
        WindowProgram program(settings, converter);
        QVERIFY(program.process.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(program.workFolders().size(), 1, 20000);
        // Nothing before the box waits for events, so the main thread asleep in poll means the box is up.
        const QString wchan = u"/proc/%1/wchan"_s.arg(program.process.processId());
        QTRY_VERIFY_WITH_TIMEOUT(readFile(wchan).contains("poll"), 20000);
        signalEndsItCleanly(program, signalNumber);
    }
};

QTEST_GUILESS_MAIN(TestDialgleaner)
#include "tst_dialgleaner.moc"

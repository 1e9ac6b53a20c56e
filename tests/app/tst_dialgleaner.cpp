#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// Runs the built program itself, as a desktop session starts and ends it.
class TestDialgleaner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, temp.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProgram(QStringLiteral(DIALGLEANER_PATH));
        program.start();
        QVERIFY(program.waitForStarted());

        const auto workFolders = [&] {
            return QDir(temp.path()).entryList({u"dialgleaner-*"_s}, QDir::Dirs | QDir::Hidden);
        };
        QTRY_COMPARE_WITH_TIMEOUT(workFolders().size(), 1, 20000);

        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(workFolders(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDialgleaner)
#include "tst_dialgleaner.moc"

#include "converter.h"
#include "converterprocesses.h"
#include "testfiles.h"
#include "testpdfs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns how many pdftotext processes, whoever their parent is now, work on a file below folder.
int convertersWorkingIn(const QString& folder)
{
    int count = 0;
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString process = it.next();
        const QByteArray commandLine = readFile(process + u"/cmdline"_s);
        if (readFile(process + u"/comm"_s).trimmed() == "pdftotext" && commandLine.contains(QFile::encodeName(folder)))
            ++count;
    }
    return count;
}

// Returns the reader workers whose parent is the process parent.
QList<qint64> readersOf(qint64 parent)
{
    QList<qint64> found;
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString process = it.next();
        const QByteArray stat = readFile(process + u"/stat"_s);
        const qsizetype close = stat.lastIndexOf(')');
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (stat.contains("(dialgleaner-rea)") && rest.size() > 1 && rest.at(1).toLongLong() == parent)
            found << process.mid(6).toLongLong();
    }
    return found;
}

} // namespace

// Runs the built dialgleaner-cli as a user would, without a display, with its own temporary and settings folders.
class CliProcess
{
public:
    CliProcess()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            environment.remove(name);
        environment.insert(u"TMPDIR"_s, temp.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(DIALGLEANER_CLI_PATH));
    }

    // Runs the program to its end and returns its exit status, -1 when it crashed or did not end.
    int run(const QStringList& arguments)
    {
        process.setArguments(arguments);
        process.start();
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        out = process.readAllStandardOutput();
        err = process.readAllStandardError();
        return process.exitCode();
    }

    QTemporaryDir temp;
    QTemporaryDir config;
    QProcess process;
    QByteArray out;
    QByteArray err;
};

class TestDialgleanerCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (Converter::locate().isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY(m_docs.isValid());
        m_readable = m_docs.filePath(u"readable.pdf"_s);
        QVERIFY(writeTextPdf(m_readable, {{u"Call 855-2880 or 355.650.5551"_s, u"Again 855-2880"_s}}));
        m_locked = m_docs.filePath(u"locked.pdf"_s);
        QCOMPARE(encryptPdf(m_readable, m_locked, u"pass word"_s, u"owner"_s), QString());
        m_password = m_docs.filePath(u"password.txt"_s);
        QVERIFY(writeFile(m_password, "pass word\n"));
    }

    void streamsAndExitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QString missing = m_docs.filePath(u"missing.pdf"_s);
        const QByteArray r2 = "  - password protected or text is protected.\n";
        QTest::newRow("lines") << QStringList{u"-l"_s, u"7,10"_s, m_readable} << 0
                               << QByteArray("8552880\n3556505551\n8552880\n") << QByteArray();
        QTest::newRow("unique csv") << QStringList{u"-u"_s, u"--format"_s, u"csv"_s, u"-l"_s, u"7,10"_s, m_readable}
                                    << 0 << QByteArray("8552880,\r\n3556505551\r\n") << QByteArray();
        QTest::newRow("text, default lengths") << QStringList{u"--format"_s, u"text"_s, m_readable} << 0
                                               << QByteArray("Results   \t\r\n3556505551\t\r\n") << QByteArray();
        QTest::newRow("unreadable files")
            << QStringList{u"-l7"_s, missing, m_readable, m_locked} << 1 << QByteArray("8552880\n8552880\n")
            << QFile::encodeName(missing) + "  - file not found.\n" + QFile::encodeName(m_locked) + r2;
        QTest::newRow("password file") << QStringList{u"-l10"_s, u"--password-file"_s, m_password, m_locked} << 0
                                       << QByteArray("3556505551\n") << QByteArray();
    }

    void streamsAndExitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        CliProcess cli;
        QCOMPARE(cli.run(arguments), status);
        QCOMPARE(cli.out, out);
        QCOMPARE(cli.err, err);
        QCOMPARE(folderEntries(cli.temp.path()), QStringList());
    }

    void usageErrorsPrintNothingOnStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::newRow("length") << QStringList{u"-l"_s, u"21"_s, m_readable}
                                << QByteArray("dialgleaner-cli: The length 21 is outside 5 to 20.");
        QTest::newRow("format")
            << QStringList{u"--format"_s, u"xml"_s, m_readable}
            << QByteArray("dialgleaner-cli: Unknown format \"xml\": use lines, csv, text, jsonl, tsv, counts or e164.");
        QTest::newRow("password on the command line") << QStringList{u"--password"_s, u"secret"_s, m_readable}
                                                      << QByteArray("dialgleaner-cli: Unknown option 'password'.");
        QTest::newRow("no path") << QStringList() << QByteArray("dialgleaner-cli: No PATH given.");
    }

    void usageErrorsPrintNothingOnStandardOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, firstLine);
        CliProcess cli;
        QCOMPARE(cli.run(arguments), 2);
        QCOMPARE(cli.out, QByteArray());
        QCOMPARE(cli.err.left(cli.err.indexOf('\n')), firstLine);
        QVERIFY(cli.err.mid(firstLine.size() + 1).startsWith("Usage: dialgleaner-cli [options] PATH...\n"));
    }

    void outputFileIsReplacedWhole()
    {
        QTemporaryDir target;
        const QString output = target.filePath(u"numbers.txt"_s);
        QVERIFY(writeFile(output, "an older list\n"));
        CliProcess cli;
        QCOMPARE(cli.run({u"-l7"_s, u"-o"_s, output, u"--format=text"_s, m_readable}), 0);
        QCOMPARE(cli.out, QByteArray());
        QCOMPARE(cli.err, QByteArray());
        QCOMPARE(readFile(output), "Results\t\r\n8552880\t\r\n8552880\t\r\n");
        QCOMPARE(folderEntries(target.path()), QStringList{u"numbers.txt"_s});
    }

    void fullStandardOutputSaysWhy()
    {
        CliProcess cli;
        cli.process.setStandardOutputFile(u"/dev/full"_s);
        QCOMPARE(cli.run({u"-l7"_s, m_readable}), 3);
        QCOMPARE(cli.err, "dialgleaner-cli: Cannot write to standard output: No space left on device\n");
    }

    // Arguments reach the program as bytes; a name that is not valid UTF-8 must be read as given.
    void argumentThatIsNotUtf8IsRead()
    {
        QTemporaryDir folder;
        const QByteArray name = QFile::encodeName(folder.path()) + "/caf\xe9.pdf";
        QVERIFY(QFile::copy(m_readable, folder.filePath(u"plain.pdf"_s)));
        QCOMPARE(std::rename(QFile::encodeName(folder.filePath(u"plain.pdf"_s)).constData(), name.constData()), 0);
        QVERIFY(writeFile(folder.filePath(u"name"_s), name));

        CliProcess cli;
        cli.process.setProgram(u"/bin/sh"_s);
        // The name comes from a file, so no text conversion stands between it and the program.
        const int status = cli.run({u"-c"_s, u"exec \"$0\" -l7 \"$(cat \"$1\")\" \"$(cat \"$1\").gone\""_s,
                                    QStringLiteral(DIALGLEANER_CLI_PATH), folder.filePath(u"name"_s)});
        ::unlink(name.constData());
        QCOMPARE(status, 1);
        QCOMPARE(cli.out, "8552880\n8552880\n");
        QCOMPARE(cli.err, QFile::encodeName(folder.path()) + "/caf\xef\xbf\xbd.pdf.gone" + "  - file not found.\n");
    }

    void signalStopsTheRunCleanly_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("converter");
        QTest::newRow("Ctrl+C") << int(SIGINT) << u"reader"_s;
        QTest::newRow("terminate") << int(SIGTERM) << u"reader"_s;
        QTest::newRow("Ctrl+C, pdftotext") << int(SIGINT) << u"pdftotext"_s;
        QTest::newRow("terminate, pdftotext") << int(SIGTERM) << u"pdftotext"_s;
    }

    void signalStopsTheRunCleanly()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, converter);
        QTemporaryDir big;
        QVERIFY(!writeLongDocuments(big.path(), 6).isEmpty());

        CliProcess cli;
        cli.process.setArguments({u"-l7"_s, u"-j2"_s, u"--converter"_s, converter, big.path()});
        cli.process.start();
        QVERIFY(cli.process.waitForStarted());
        const qint64 pid = cli.process.processId();
        QList<qint64> readers;
        if (converter == u"pdftotext"_s) {
            QTRY_VERIFY_WITH_TIMEOUT(convertersWorkingIn(big.path()) > 0, 60000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!(readers = readersOf(pid)).isEmpty(), 60000);
            QCOMPARE(convertersWorkingIn(big.path()), 0);
        }
        ::kill(static_cast<pid_t>(pid), signalNumber);
        QVERIFY(cli.process.waitForFinished(60000));

        QCOMPARE(cli.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.process.exitCode(), 128 + signalNumber);
        QCOMPARE(convertersWorkingIn(big.path()), 0);
        for (const qint64 reader : std::as_const(readers))
            QVERIFY2(::kill(static_cast<pid_t>(reader), 0) != 0, "a reader worker outlived the program");
        QCOMPARE(folderEntries(cli.temp.path()), QStringList());
        QVERIFY(cli.process.readAllStandardError().startsWith("dialgleaner-cli: Stopped after "));
    }

    void signalLeavesTheOutputFileAsItWas()
    {
        QTemporaryDir big;
        QVERIFY(!writeLongDocuments(big.path(), 8).isEmpty());
        QTemporaryDir target;
        const QString output = target.filePath(u"numbers.jsonl"_s);
        QVERIFY(writeFile(output, "an older list\n"));

        CliProcess cli;
        cli.process.setArguments({u"-l7"_s, u"--format=jsonl"_s, u"-o"_s, output, big.path()});
        cli.process.start();
        QVERIFY(cli.process.waitForStarted());
        // Numbers go as they come into a file of the output's folder that has no name yet, not into memory.
        const auto sideFileSize = [&] {
            QDirIterator it(u"/proc/%1/fd"_s.arg(cli.process.processId()), QDir::AllEntries | QDir::System);
            while (it.hasNext()) {
                const QFileInfo descriptor(it.next());
                if (descriptor.symLinkTarget().startsWith(target.path() + u"/"_s) &&
                    descriptor.symLinkTarget() != output)
                    return descriptor.size();
            }
            return qint64(-1);
        };
        QTRY_VERIFY_WITH_TIMEOUT(sideFileSize() > 0, 60000);
        ::kill(static_cast<pid_t>(cli.process.processId()), SIGINT);
        QVERIFY(cli.process.waitForFinished(60000));

        QCOMPARE(cli.process.exitCode(), 128 + SIGINT);
        QCOMPARE(readFile(output), "an older list\n");
        QCOMPARE(folderEntries(target.path()), QStringList{u"numbers.jsonl"_s});
    }

    void passwordNeverReachesACommandLine()
    {
        QTemporaryDir docs;
        const QByteArray secret = "Quill-Zebra-7391";
        // The cropped one would otherwise go to pdftotext, password and all.
        QVERIFY(!writeLockedLedgers(docs.path(), QString::fromLatin1(secret), 8, 30).isEmpty());
        const QString passwordFile = m_docs.filePath(u"secret.txt"_s);
        QVERIFY(writeFile(passwordFile, secret + '\n'));

        CliProcess cli;
        cli.process.setArguments({u"-l7"_s, u"-u"_s, u"--password-file"_s, passwordFile, docs.path()});
        QStringList leaks;
        int polls = 0;
        cli.process.start();
        QVERIFY(cli.process.waitForStarted());
        while (cli.process.state() != QProcess::NotRunning) {
            leaks << commandLinesHolding(secret);
            ++polls;
            cli.process.waitForFinished(1);
        }
        QCOMPARE(leaks, QStringList());
        QVERIFY(polls > 1);
        QCOMPARE(cli.process.exitCode(), 0);
        // Every document was opened with the password, the cropped one too.
        QCOMPARE(cli.process.readAllStandardOutput(), QByteArray("8552880\n8552881\n"));
    }

    // The README's recipe for an archive too large for one machine: GNU parallel hands shards of the file list to
    // one dialgleaner-cli each (here two, both on this machine) and keeps their output in list order.
    void shardsRunThroughGnuParallelMergeToWhatOneRunPrints()
    {
        const QString parallel = QStandardPaths::findExecutable(u"parallel"_s);
        if (parallel.isEmpty())
            QSKIP("GNU parallel is not installed (scripts/install-deps.sh --test installs it)");
        QTemporaryDir archive;
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            const QString pdf = archive.filePath(u"box %1/report %1.pdf"_s.arg(i));
            QVERIFY(QDir().mkpath(QFileInfo(pdf).path()));
            QVERIFY(writeTextPdf(pdf, {{u"Office 855-2880"_s}, {u"Direct (212) 555-01%1%1"_s.arg(i)}}));
            const QString txt = archive.filePath(u"box %1/Notizen über \"%1\".txt"_s.arg(i));
            QVERIFY(writeFile(txt, u"Fax 355.650.555%1\n\fand again 855-2880\n"_s.arg(i).toUtf8()));
            files << pdf << txt;
        }
        QByteArray list;
        for (const QString& file : std::as_const(files))
            list += QFile::encodeName(file) + '\0';
        const QString listFile = archive.filePath(u"files.list"_s);
        QVERIFY(writeFile(listFile, list));

        CliProcess single;
        const QStringList options{u"--format"_s, u"jsonl"_s, u"-l"_s, u"7,10"_s};
        QCOMPARE(single.run(options + files), 0);
        QCOMPARE(single.out.count('\n'), 16);

        CliProcess sharded;
        QTemporaryDir logs;
        const QString jobLog = logs.filePath(u"jobs"_s);
        sharded.process.setProgram(parallel);
        QCOMPARE(
            sharded.run(QStringList{u"--sshlogin"_s, u"2/:"_s, u"--keep-order"_s, u"-0"_s, u"-N"_s, u"4"_s, u"-a"_s,
                                    listFile, u"--joblog"_s, jobLog, u"-q"_s, QStringLiteral(DIALGLEANER_CLI_PATH)} +
                        options),
            0);
        QCOMPARE(readFile(jobLog).count('\n'), 3); // a heading and the two shards
        QCOMPARE(sharded.out, single.out);

        // Keeping each number's first line of the merged output gives what --unique gives in one run.
        CliProcess unique;
        QCOMPARE(unique.run(options + QStringList{u"-u"_s} + files), 0);
        QProcess awk;
        awk.start(u"awk"_s, {u"-F\""_s, u"!seen[$4]++"_s});
        QVERIFY(awk.waitForStarted());
        awk.write(sharded.out);
        awk.closeWriteChannel();
        QVERIFY(awk.waitForFinished());
        QCOMPARE(awk.readAllStandardOutput(), unique.out);
        QCOMPARE(unique.out.count('\n'), 9);
    }

private:
    QTemporaryDir m_docs;
    QString m_readable;
    QString m_locked;
    QString m_password;
};

QTEST_GUILESS_MAIN(TestDialgleanerCli)
#include "tst_dialgleanercli.moc"

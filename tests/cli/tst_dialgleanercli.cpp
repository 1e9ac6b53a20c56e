// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter.h"
#include "converterprocesses.h"
#include "filenames.h"
#include "testfiles.h"
#include "testpdfs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns how many pdftotext processes, whoever their parent is now, work on a file below folder.
int convertersWorkingIn(const QString& folder)
{
    // Counts pdftotext processes by name and command line only, whatever their parent, so
    // converters orphaned after their parent is killed are counted too.
    int count = 0;
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString process = it.next();
        // cmdline holds the arguments separated by NUL bytes, so searching the bytes finds the
        // folder in any argument.
        const QByteArray commandLine = readFile(process + u"/cmdline"_s);
        if (readFile(process + u"/comm"_s).trimmed() == "pdftotext" && commandLine.contains(QFile::encodeName(folder)))
            ++count;
    }
    return count;
}

// Returns the reader workers whose parent is the process parent.
QList<qint64> readersOf(qint64 parent)
{
    // Scans each /proc entry's stat and keeps those named as the reader workers whose parent pid
    // equals parent.
    QList<qint64> found;
    QDirIterator it(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString process = it.next();
        const QByteArray stat = readFile(process + u"/stat"_s);
        // The name in stat is in parentheses and may contain spaces, so fields are taken after the
        // last ')'. rest[0] is the state and rest[1] the parent pid.
        const qsizetype close = stat.lastIndexOf(')');
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        // The kernel keeps at most 15 characters of a process name, so the name is matched in that
        // shortened form.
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
    // Each object gets fresh temporary and config folders. Members are destroyed in reverse order,
    // so the QProcess, which kills a program still running, goes before the folders are removed.
    CliProcess()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the display variables makes the program run as it would from a terminal without
        // a desktop.
        for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            environment.remove(name);
        environment.insert(u"TMPDIR"_s, temp.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
        process.setProcessEnvironment(environment);
        // Set once here; several tests replace it with a shell or another tool that then starts
        // the program itself.
        process.setProgram(QStringLiteral(DIALGLEANER_CLI_PATH));
    }

    // Runs the program to its end and returns its exit status, -1 when it crashed or did not end.
    int run(const QStringList& arguments)
    {
        process.setArguments(arguments);
        process.start();
        // A crash or a run past 120 s returns -1 and leaves out and err as they were, empty for a
        // new object.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        // Both streams are read only after the end, from QProcess's buffers.
        out = process.readAllStandardOutput();
        err = process.readAllStandardError();
        return process.exitCode();
    }

    // TMPDIR of the run; tests check it is empty afterwards to show no document text was left
    // behind.
    QTemporaryDir temp;
    // XDG_CONFIG_HOME of the run, so settings from the user's session never reach it.
    QTemporaryDir config;
    QProcess process;
    QByteArray out;
    QByteArray err;
};

class TestDialgleanerCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds a one-page PDF with two lines, an encrypted copy with user password "pass word", and
    // a password file holding that line with its newline.
    void initTestCase()
    {
        if (Converter::locate().isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY(m_docs.isValid());
        m_readable = m_docs.filePath(u"readable.pdf"_s);
        // The page holds 855-2880 twice and 355.650.5551 once, so -l 7,10 yields three numbers in
        // page order: 8552880, 3556505551, 8552880.
        QVERIFY(writeTextPdf(m_readable, {{u"Call 855-2880 or 355.650.5551"_s, u"Again 855-2880"_s}}));
        m_locked = m_docs.filePath(u"locked.pdf"_s);
        // encryptPdf returns an error text, empty on success.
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
        // The reason appended to the locked file's name on standard error.
        const QByteArray r2 = "  - password protected or text is protected.\n";
        QTest::newRow("lines") << QStringList{u"-l"_s, u"7,10"_s, m_readable} << 0
                               << QByteArray("8552880\n3556505551\n8552880\n") << QByteArray();
        // -u prints 8552880 once. The commas form ends each number but the last with a comma, and
        // every line with CR LF.
        QTest::newRow("unique commas") << QStringList{u"-u"_s, u"--format"_s, u"commas"_s,
                                                      u"-l"_s, u"7,10"_s,     m_readable}
                                       << 0 << QByteArray("8552880,\r\n3556505551\r\n") << QByteArray();
        // Without -l only the 10-digit number is found. The text heading here is "Results" plus
        // three spaces, while the -l7 run in outputFileIsReplacedWhole has no spaces.
        QTest::newRow("text, default lengths") << QStringList{u"--format"_s, u"text"_s, m_readable} << 0
                                               << QByteArray("Results   \t\r\n3556505551\t\r\n") << QByteArray();
        // The missing and locked files each give one line, in argument order, and status 1; the
        // readable file between them is still read.
        QTest::newRow("unreadable files")
            << QStringList{u"-l7"_s, missing, m_readable, m_locked} << 1 << QByteArray("8552880\n8552880\n")
            << QFile::encodeName(missing) + "  - file not found.\n" + QFile::encodeName(m_locked) + r2;
        // The same locked file opens once the password file is given, and status returns to 0.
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
        // After every run the program's temporary folder must be empty.
        QCOMPARE(folderEntries(cli.temp.path()), QStringList());
    }

    // Each row is a bad command line expected to give status 2, nothing on standard output, this
    // first error line and then the help hint.
    void usageErrorsPrintNothingOnStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::newRow("length") << QStringList{u"-l"_s, u"21"_s, m_readable}
                                << QByteArray("dialgleaner-cli: The length 21 is outside 5 to 20.");
        QTest::newRow("format") << QStringList{u"--format"_s, u"xml"_s, m_readable}
                                << QByteArray("dialgleaner-cli: Unknown format \"xml\": use lines, csv, commas, text, "
                                              "jsonl, tsv, counts or e164.");
        // --password is no option at all; a password can come only from a file.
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
        // The first line is compared alone; what follows must be exactly the hint line.
        QCOMPARE(cli.err.left(cli.err.indexOf('\n')), firstLine);
        QCOMPARE(cli.err.mid(firstLine.size() + 1), "Try 'dialgleaner-cli --help'.\n");
    }

    // The output file starts with a different earlier output and must end with the new one only.
    void outputFileIsReplacedWhole()
    {
        QTemporaryDir target;
        const QString output = target.filePath(u"numbers.txt"_s);
        QVERIFY(writeFile(output, "Results   \t\r\n2125550147\t\r\n3556505551\t\r\n"));
        CliProcess cli;
        QCOMPARE(cli.run({u"-l7"_s, u"-o"_s, output, u"--format=text"_s, m_readable}), 0);
        QCOMPARE(cli.out, QByteArray());
        QCOMPARE(cli.err, QByteArray());
        // With 7-digit numbers the text heading is "Results" with no added spaces.
        QCOMPARE(readFile(output), "Results\t\r\n8552880\t\r\n8552880\t\r\n");
        // Only numbers.txt may remain, so no side file from writing is left in the folder.
        QCOMPARE(folderEntries(target.path()), QStringList{u"numbers.txt"_s});
    }

    void fullStandardOutputSaysWhy()
    {
        CliProcess cli;
        // Every write to /dev/full fails with ENOSPC, which must give status 3 and the system's
        // reason in the message.
        cli.process.setStandardOutputFile(u"/dev/full"_s);
        QCOMPARE(cli.run({u"-l7"_s, m_readable}), 3);
        QCOMPARE(cli.err, "dialgleaner-cli: Cannot write to standard output: No space left on device\n");
    }

    // Arguments reach the program as bytes; a name that is not valid UTF-8 must be read as given.
    void argumentThatIsNotUtf8IsRead()
    {
        QTemporaryDir folder;
        // A lone \xe9 byte is not valid UTF-8, so the name cannot round-trip through QString.
        const QByteArray name = QFile::encodeName(folder.path()) + "/caf\xe9.pdf";
        QVERIFY(QFile::copy(m_readable, folder.filePath(u"plain.pdf"_s)));
        // The rename works on the raw bytes, so the file on disk carries exactly that name.
        QCOMPARE(std::rename(QFile::encodeName(folder.filePath(u"plain.pdf"_s)).constData(), name.constData()), 0);
        // The name's bytes are stored in a file that the shell reads back with cat.
        QVERIFY(writeFile(folder.filePath(u"name"_s), name));

        CliProcess cli;
        cli.process.setProgram(u"/bin/sh"_s);
        // The name comes from a file, so no text conversion stands between it and the program.
        const int status = cli.run({u"-c"_s, u"exec \"$0\" -l7 \"$(cat \"$1\")\" \"$(cat \"$1\").gone\""_s,
                                    QStringLiteral(DIALGLEANER_CLI_PATH), folder.filePath(u"name"_s)});
        ::unlink(name.constData());
        // Status 1 comes from the ".gone" name, which does not exist; the real file must still be
        // found and read.
        QCOMPARE(status, 1);
        QCOMPARE(cli.out, "8552880\n8552880\n");
        // The missing name is echoed with the invalid byte shown as the UTF-8 replacement
        // character bytes EF BF BD.
        QCOMPARE(cli.err, QFile::encodeName(folder.path()) + "/caf\xef\xbf\xbd.pdf.gone" + "  - file not found.\n");
    }

    // Each signal is tried while the built-in reader or pdftotext works. SIGKILL gives the program
    // no chance to clean up.
    void signalStopsTheRunCleanly_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("converter");
        QTest::newRow("Ctrl+C") << int(SIGINT) << u"reader"_s;
        QTest::newRow("terminate") << int(SIGTERM) << u"reader"_s;
        QTest::newRow("Ctrl+C, pdftotext") << int(SIGINT) << u"pdftotext"_s;
        QTest::newRow("terminate, pdftotext") << int(SIGTERM) << u"pdftotext"_s;
        QTest::newRow("killed outright") << int(SIGKILL) << u"reader"_s;
        QTest::newRow("killed outright, pdftotext") << int(SIGKILL) << u"pdftotext"_s;
    }

    void signalStopsTheRunCleanly()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, converter);
        QTemporaryDir big;
        // Six long documents keep the run busy long enough to be signalled part way.
        QVERIFY(!writeLongDocuments(big.path(), 6).isEmpty());

        CliProcess cli;
        // -j2 reads two documents at a time; --converter chooses which kind of child does the
        // reading.
        cli.process.setArguments({u"-l7"_s, u"-j2"_s, u"--converter"_s, converter, big.path()});
        cli.process.start();
        QVERIFY(cli.process.waitForStarted());
        const qint64 pid = cli.process.processId();
        QList<qint64> readers;
        // Waits up to 60 s until a pdftotext child works on the folder, or until reader workers of
        // this pid appear with no pdftotext beside them.
        if (converter == u"pdftotext"_s) {
            QTRY_VERIFY_WITH_TIMEOUT(convertersWorkingIn(big.path()) > 0, 60000);
        } else {
            // readers is assigned inside the condition so the list found is kept for the checks
            // after the signal.
            QTRY_VERIFY_WITH_TIMEOUT(!(readers = readersOf(pid)).isEmpty(), 60000);
            QCOMPARE(convertersWorkingIn(big.path()), 0);
        }
        ::kill(static_cast<pid_t>(pid), signalNumber);
        QVERIFY(cli.process.waitForFinished(60000));
        if (signalNumber == SIGKILL) {
            // Nothing of the program runs any more, so its children must end by themselves.
            QCOMPARE(cli.process.exitStatus(), QProcess::CrashExit);
            // The children must be gone within 10 s although the killed parent could not stop
            // them.
            QTRY_COMPARE_WITH_TIMEOUT(convertersWorkingIn(big.path()), 0, 10000);
            // Signal 0 only tests whether the pid exists; a nonzero result means the worker has
            // ended.
            for (const qint64 reader : std::as_const(readers))
                QTRY_VERIFY2_WITH_TIMEOUT(::kill(static_cast<pid_t>(reader), 0) != 0,
                                          "a reader worker outlived the program", 10000);
            // Only an empty work folder may stay behind: no copy of a document's text.
            QStringList left;
            // Lists files at any depth, hidden and system ones included. Empty folders are allowed
            // to remain.
            QDirIterator it(cli.temp.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext())
                left << it.next();
            QCOMPARE(left, QStringList());
            return;
        }

        // SIGINT and SIGTERM are handled: the program exits normally with 128 plus the signal, 130
        // for SIGINT and 143 for SIGTERM, with its children already gone.
        QCOMPARE(cli.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.process.exitCode(), 128 + signalNumber);
        QCOMPARE(convertersWorkingIn(big.path()), 0);
        for (const qint64 reader : std::as_const(readers))
            QVERIFY2(::kill(static_cast<pid_t>(reader), 0) != 0, "a reader worker outlived the program");
        // Unlike after SIGKILL, the temporary folder must have no entries at all.
        QCOMPARE(folderEntries(cli.temp.path()), QStringList());
        QVERIFY(cli.process.readAllStandardError().startsWith("dialgleaner-cli: Stopped after "));
    }

    void signalLeavesTheOutputFileAsItWas()
    {
        QTemporaryDir big;
        // Eight long documents make sure numbers are still being written when SIGINT arrives.
        QVERIFY(!writeLongDocuments(big.path(), 8).isEmpty());
        QTemporaryDir target;
        const QString output = target.filePath(u"numbers.jsonl"_s);
        // An earlier jsonl output that must survive the interrupted run byte for byte.
        const QByteArray older = "{\"number\":\"8552880\",\"file\":\"old.pdf\"}\n";
        QVERIFY(writeFile(output, older));

        CliProcess cli;
        cli.process.setArguments({u"-l7"_s, u"--format=jsonl"_s, u"-o"_s, output, big.path()});
        cli.process.start();
        QVERIFY(cli.process.waitForStarted());
        // Numbers go as they come into a file of the output's folder that has no name yet, not into memory.
        const auto sideFileSize = [&] {
            // Walks the program's open descriptors. One that points into the target folder but not
            // at the output is the side file, and QFileInfo's size follows the link to that file's
            // current size.
            QDirIterator it(u"/proc/%1/fd"_s.arg(cli.process.processId()), QDir::AllEntries | QDir::System);
            while (it.hasNext()) {
                const QFileInfo descriptor(it.next());
                if (descriptor.symLinkTarget().startsWith(target.path() + u"/"_s) &&
                    descriptor.symLinkTarget() != output)
                    return descriptor.size();
            }
            // -1 until the side file is open.
            return qint64(-1);
        };
        // Signals only once numbers have reached the side file, so the interruption falls during
        // writing.
        QTRY_VERIFY_WITH_TIMEOUT(sideFileSize() > 0, 60000);
        ::kill(static_cast<pid_t>(cli.process.processId()), SIGINT);
        QVERIFY(cli.process.waitForFinished(60000));

        QCOMPARE(cli.process.exitCode(), 128 + SIGINT);
        // The old output stays untouched and the side file is gone, with only numbers.jsonl left
        // in the folder.
        QCOMPARE(readFile(output), older);
        QCOMPARE(folderEntries(target.path()), QStringList{u"numbers.jsonl"_s});
    }

    // The texts read are kept in the user's cache folder, for the user alone, and a run with --no-cache neither
    // takes from it nor adds to it.
    void theCacheOfTextsLivesInTheUsersCacheFolder()
    {
        // Serves as XDG_CACHE_HOME; the program's cache is expected in its dialgleaner subfolder.
        QTemporaryDir cacheHome;
        const QString folder = cacheHome.filePath(u"dialgleaner"_s);
        // Counts files at any depth below the cache folder.
        const auto entries = [&folder] {
            int count = 0;
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            // next() in the increment step moves over one entry per count.
            for (; it.hasNext(); it.next())
                ++count;
            return count;
        };
        // Returns the output of a run with status 0, or "failed", so a failed run cannot match the
        // expected numbers.
        const auto run = [&cacheHome](const QStringList& arguments) {
            CliProcess cli;
            QProcessEnvironment environment = cli.process.processEnvironment();
            environment.insert(u"XDG_CACHE_HOME"_s, cacheHome.path());
            cli.process.setProcessEnvironment(environment);
            return cli.run(arguments) == 0 ? cli.out : QByteArray("failed");
        };

        // With --no-cache the cache folder is not even created.
        const QByteArray numbers = run({u"-l7,10"_s, u"--no-cache"_s, m_readable});
        QCOMPARE(numbers, QByteArray("8552880\n3556505551\n8552880\n"));
        QVERIFY(!QFileInfo::exists(folder));
        // A normal run prints the same numbers and stores one entry for the one document.
        QCOMPARE(run({u"-l7,10"_s, m_readable}), numbers);
        QCOMPARE(entries(), 1);
        // The folder must grant no read to group or others and no execute to others.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
        // A third run gives the same output and adds no entry, as the cached text is reused.
        QCOMPARE(run({u"-l7,10"_s, m_readable}), numbers);
        QCOMPARE(entries(), 1);
    }

    void aRunKilledAndResumedWritesWhatOneRunWrites_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("jsonl") << u"jsonl"_s;
        QTest::newRow("tsv, its heading once") << u"tsv"_s;
    }

    // A shard killed part way, started again with its report, leaves in its -o file what one whole run writes: the
    // numbers of the file it was reading when killed come once, after those of the files before it.
    void aRunKilledAndResumedWritesWhatOneRunWrites()
    {
        QFETCH(QString, format);
        QTemporaryDir big;
        // Four long documents, read one at a time with -j1, so the report grows in file order.
        const QStringList documents = writeLongDocuments(big.path(), 4);
        QVERIFY(!documents.isEmpty());
        QTemporaryDir work;
        const QString report = work.filePath(u"shard.report"_s);
        const QString output = work.filePath(u"shard.out"_s);
        // The same file is both --report and --skip-done, so a second run skips every file the
        // first one reported and appends to it.
        const QStringList arguments{u"-l7"_s,         u"-j1"_s, u"--format"_s, format, u"--report"_s, report,
                                    u"--skip-done"_s, report,   u"-o"_s,       output, big.path()};
        // Each report line stands for one finished file.
        const auto reportLines = [&report] { return readFile(report).count('\n'); };

        CliProcess killed;
        killed.process.setArguments(arguments);
        killed.process.start();
        QVERIFY(killed.process.waitForStarted());
        // Waits until at least one file is reported, then kills outright, so nothing can tidy the
        // output.
        QTRY_VERIFY_WITH_TIMEOUT(reportLines() >= 1, 120000);
        ::kill(static_cast<pid_t>(killed.process.processId()), SIGKILL);
        QVERIFY(killed.process.waitForFinished(60000));
        // If every document was reported, the run had already finished and nothing was resumed, so
        // the test is skipped.
        if (reportLines() == documents.size())
            QSKIP("the run ended before it could be killed");
        QVERIFY(QFile::exists(output)); // written as files are done, not at the end

        CliProcess resumed;
        // The rerun uses identical arguments and must finish the rest.
        QCOMPARE(resumed.run(arguments), 0);
        QCOMPARE(reportLines(), documents.size());
        CliProcess whole;
        const QString oneRun = work.filePath(u"one.out"_s);
        // A run without a report gives the bytes the resumed output must equal.
        QCOMPARE(whole.run({u"-l7"_s, u"--format"_s, format, u"-o"_s, oneRun, big.path()}), 0);
        const QByteArray expected = readFile(oneRun);
        QVERIFY(readFile(output) == expected); // megabytes: QCOMPARE would print them
    }

    void aFullDiskKeepsTheOldFileAndSaysSo_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("older"); // an earlier output of the format
        QTest::newRow("lines, written as they come") << u"lines"_s << QByteArray("8552880\n");
        QTest::newRow("comma-delimited, written at the end")
            << u"csv"_s << QByteArray("number,file,page,part,line,text,e164,valid,type,region,location\r\n");
        QTest::newRow("counts") << u"counts"_s
                                << QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n");
    }

    void aFullDiskKeepsTheOldFileAndSaysSo()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, older);
        // unshare gives the command a mount of its own, so the small disk is invisible to the rest
        // of the system.
        if (QStandardPaths::findExecutable(u"unshare"_s).isEmpty())
            QSKIP("unshare (util-linux) is not installed");
        QTemporaryDir folder;
        const QString list = folder.filePath(u"numbers.txt"_s);
        QByteArray lines;
        // 3000 lines with numbers 5551000 to 5553999 give at least 8 bytes per number in the lines
        // form, 24000 bytes or more, well over the 16 KiB disk.
        for (int i = 0; i < 3000; ++i)
            lines += "Line " + QByteArray::number(i) + ": call 555-" + QByteArray::number(1000 + i) + '\n';
        QVERIFY(writeFile(list, lines));
        const QString disk = folder.filePath(u"disk"_s);
        QVERIFY(QDir().mkpath(disk));
        const QString output = disk + u"/out.txt"_s;

        // A disk of 16 KiB of its own, seen by this command alone; the old file is shown after the run.
        CliProcess cli;
        // The script mounts a 16 KiB tmpfs on $1 (exit 99 on failure), writes the older output
        // into it, runs the program from "$@", prints the file as it stands after the run, and
        // exits with the program's status.
        const QStringList arguments{
            u"-m"_s,
            u"sh"_s,
            u"-c"_s,
            u"d=\"$1\"; shift; mount -t tmpfs -o size=16k tmpfs \"$d\" || exit 99; "
            "printf '%s' \"$1\" > \"$d/out.txt\"; shift; \"$@\"; s=$?; cat \"$d/out.txt\"; exit $s"_s,
            u"sh"_s,
            disk,
            QString::fromLatin1(older),
            QStringLiteral(DIALGLEANER_CLI_PATH),
            u"-l7"_s,
            u"--format"_s,
            format,
            u"-o"_s,
            output,
            list};
        cli.process.setProgram(QStandardPaths::findExecutable(u"unshare"_s));
        const int status = cli.run(arguments);
        // 99 or an unshare message means the mount was not allowed, which happens without root.
        if (status == 99 || cli.err.startsWith("unshare:"))
            QSKIP("a file system of its own cannot be mounted here (it needs root)");
        // The message names the output and ENOSPC, the status is 3, and the file printed
        // afterwards is the older output unchanged, even for the form written as numbers come.
        QCOMPARE(cli.err, "dialgleaner-cli: Cannot write " + QFile::encodeName(output) + ": No space left on device\n");
        QCOMPARE(status, 3);
        QCOMPARE(cli.out, older);
    }

    void passwordFileIsReadAsAFileOrAPipe_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("reason");

        // Each row sets how the password file is provided, the expected status and output, and the
        // reason the error line must end with; an empty reason means no error line.
        QTest::newRow("named pipe, its writer late") << u"pipe"_s << 0 << QByteArray("8552880\n") << QByteArray();
        QTest::newRow("standard input") << u"stdin"_s << 0 << QByteArray("8552880\n") << QByteArray();
        QTest::newRow("folder") << u"folder"_s << 3 << QByteArray() << QByteArray("is a folder");
        QTest::newRow("missing") << u"missing"_s << 3 << QByteArray() << QByteArray("No such file");
        QTest::newRow("UTF-8") << u"utf8"_s << 0 << QByteArray("8552880\n") << QByteArray();
        QTest::newRow("Latin-1") << u"latin1"_s << 0 << QByteArray("8552880\n") << QByteArray();
    }

    // A pipe is read as a file is, its writer awaited (within a time limit); the bytes of the line reach the document.
    void passwordFileIsReadAsAFileOrAPipe()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, reason);

        QTemporaryDir folder;
        const QString document = folder.filePath(u"old.pdf"_s);
        const QString plain = folder.filePath(u"plain.pdf"_s);
        QVERIFY(writeTextPdf(plain, {{u"Call 855-2880"_s}}));
        // qpdf encrypts with AES-128 under user password café. Both the UTF-8 and the Latin-1 rows
        // must open the document.
        QCOMPARE(runQpdf({u"--allow-weak-crypto"_s, u"--encrypt"_s, u"café"_s, u"own"_s, u"128"_s, u"--use-aes=y"_s,
                          u"--"_s, plain, document}),
                 QString());
        QString passwordFile = folder.filePath(u"password"_s);
        QProcess lateWriter;
        if (kind == u"pipe"_s) {
            // A named pipe readable only by the user; its writer starts a second later, so the
            // program has to wait for it.
            QCOMPARE(::mkfifo(QFile::encodeName(passwordFile).constData(), 0600), 0);
            // printf's octal escapes write the same UTF-8 line as the utf8 row.
            lateWriter.start(u"sh"_s,
                             {u"-c"_s, u"sleep 1; printf 'caf\\303\\251\\n' > \"$1\""_s, u"sh"_s, passwordFile});
        } else if (kind == u"stdin"_s) {
            // The program reads the password from its own standard input, which the test fills
            // after start.
            passwordFile = u"/dev/stdin"_s;
        } else if (kind == u"folder"_s)
            QVERIFY(QDir(folder.path()).mkdir(u"password"_s));
        else if (kind != u"missing"_s)
            QVERIFY(writeFile(passwordFile, kind == u"utf8"_s ? QByteArray("caf\xc3\xa9\n") : QByteArray("caf\xe9\n")));

        CliProcess cli;
        cli.process.setArguments({u"-l7"_s, u"--password-file"_s, passwordFile, document});
        cli.process.start();
        if (kind == u"stdin"_s) {
            cli.process.write("caf\xc3\xa9\n");
            cli.process.closeWriteChannel();
        }
        // Within 20 s the run must end. A hang is killed so the test reports it rather than
        // blocking.
        const bool ended = cli.process.waitForFinished(20000);
        if (!ended) {
            cli.process.kill();
            cli.process.waitForFinished();
        }
        QVERIFY2(ended, "the program waited on its password file");
        // Lets the late writer finish so it does not outlive the test.
        lateWriter.waitForFinished();
        QCOMPARE(cli.process.exitCode(), status);
        QCOMPARE(cli.process.readAllStandardOutput(), out);
        const QByteArray err = cli.process.readAllStandardError();
        // The error line is the fixed prefix, the path and the reason.
        if (reason.isEmpty())
            QCOMPARE(err, QByteArray());
        else
            QCOMPARE(err,
                     "dialgleaner-cli: Cannot read the password file " + QFile::encodeName(passwordFile) + ": " +
                         reason + '\n');
    }

    // A memory limit the session lowered (ulimit -v) is the one a document too large for it is told to need.
    void theMemoryLimitQuotedIsTheOneInForce()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the reader's memory limit is off under the sanitizers");
#endif
        QTemporaryDir folder;
        const QString big = folder.filePath(u"big.pdf"_s);
        // The document is built so that reading it needs more than the lowered limit.
        QVERIFY(writeOversizedStringPdf(big, 700LL * 1024 * 1024));
        CliProcess cli;
        cli.process.setProgram(u"/bin/sh"_s);
        // ulimit -v 700000 KiB is about 683.6 MiB, and the message must quote 683 MiB, the lowered
        // limit and not a built-in one.
        QCOMPARE(cli.run({u"-c"_s, u"ulimit -v 700000 && exec \"$0\" \"$@\""_s, QStringLiteral(DIALGLEANER_CLI_PATH),
                          u"-l7"_s, big}),
                 1);
        QCOMPARE(cli.err,
                 QFile::encodeName(big) +
                     "  - too large: reading it needs more than the reader's memory limit (683 MiB).\n");
    }

    void passwordNeverReachesACommandLine()
    {
        QTemporaryDir docs;
        const QByteArray secret = "Quill-Zebra-7391";
        // The cropped one would otherwise go to pdftotext, password and all.
        QVERIFY(!writeLockedLedgers(docs.path(), QString::fromLatin1(secret), 8, 30).isEmpty());
        // The password file lies outside the scanned folder, so only the ledgers are read.
        const QString passwordFile = m_docs.filePath(u"secret.txt"_s);
        QVERIFY(writeFile(passwordFile, secret + '\n'));

        CliProcess cli;
        cli.process.setArguments({u"-l7"_s, u"-u"_s, u"--password-file"_s, passwordFile, docs.path()});
        QStringList leaks;
        int polls = 0;
        cli.process.start();
        QVERIFY(cli.process.waitForStarted());
        // While the program runs, the command lines of processes are scanned for the secret about
        // every millisecond.
        while (cli.process.state() != QProcess::NotRunning) {
            leaks << commandLinesHolding(secret);
            ++polls;
            cli.process.waitForFinished(1);
        }
        QCOMPARE(leaks, QStringList());
        // At least two scans must have happened, so the check did not pass only because the run
        // ended at once.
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
        // Four boxes, each with a two-page PDF and a text file whose names contain spaces, an
        // umlaut and quotes.
        for (int i = 0; i < 4; ++i) {
            const QString pdf = archive.filePath(u"box %1/report %1.pdf"_s.arg(i));
            QVERIFY(QDir().mkpath(QFileInfo(pdf).path()));
            // Page 1 holds 855-2880 and page 2 (212) 555-01ii; for i = 2 that is 2125550122.
            QVERIFY(writeTextPdf(pdf, {{u"Office 855-2880"_s}, {u"Direct (212) 555-01%1%1"_s.arg(i)}}));
            const QString txt = archive.filePath(u"box %1/Notizen über \"%1\".txt"_s.arg(i));
            // The form feed splits the text file into two pages: 355.650.555i on the first,
            // 855-2880 on the second.
            QVERIFY(writeFile(txt, u"Fax 355.650.555%1\n\fand again 855-2880\n"_s.arg(i).toUtf8()));
            files << pdf << txt;
        }
        QByteArray list;
        // The list is NUL-separated, so names with spaces or quotes stay whole.
        for (const QString& file : std::as_const(files))
            list += QFile::encodeName(file) + '\0';
        const QString listFile = archive.filePath(u"files.list"_s);
        QVERIFY(writeFile(listFile, list));

        CliProcess single;
        const QStringList options{u"--format"_s, u"jsonl"_s, u"-l"_s, u"7,10"_s};
        // Each box gives four lines (two per file), so 16 lines for the four boxes.
        QCOMPARE(single.run(options + files), 0);
        QCOMPARE(single.out.count('\n'), 16);

        CliProcess sharded;
        QTemporaryDir logs;
        const QString jobLog = logs.filePath(u"jobs"_s);
        sharded.process.setProgram(parallel);
        // Two job slots on this machine, results kept in list order, NUL-separated input, four
        // paths per job so two shards, and -q so the odd names are quoted.
        QCOMPARE(
            sharded.run(QStringList{u"--sshlogin"_s, u"2/:"_s, u"--keep-order"_s, u"-0"_s, u"-N"_s, u"4"_s, u"-a"_s,
                                    listFile, u"--joblog"_s, jobLog, u"-q"_s, QStringLiteral(DIALGLEANER_CLI_PATH)} +
                        options),
            0);
        QCOMPARE(readFile(jobLog).count('\n'), 3); // a heading and the two shards
        // The merged output must be byte for byte what the single run printed.
        QCOMPARE(sharded.out, single.out);

        // Keeping each number's first line of the merged output gives what --unique gives in one run.
        CliProcess unique;
        QCOMPARE(unique.run(options + QStringList{u"-u"_s} + files), 0);
        QProcess awk;
        // Splitting on double quotes makes $4 the number of a jsonl line; !seen[$4]++ keeps only
        // the first line for each number.
        awk.start(u"awk"_s, {u"-F\""_s, u"!seen[$4]++"_s});
        QVERIFY(awk.waitForStarted());
        awk.write(sharded.out);
        awk.closeWriteChannel();
        QVERIFY(awk.waitForFinished());
        QCOMPARE(awk.readAllStandardOutput(), unique.out);
        // Nine distinct numbers: 855-2880 once, the four 2125550ii and the four 355650555i.
        QCOMPARE(unique.out.count('\n'), 9);
    }

    // A reader such as head closes the pipe once it has enough: the run ends as SIGPIPE would end it, quietly.
    void closedPipeEndsTheRunQuietlyWith141()
    {
        QTemporaryDir folder;
        QByteArray numbers;
        // Each file holds 2000 lines numbered 2125551000 to 2125552999. Forty such files give far
        // more output than head reads.
        for (int i = 0; i < 2000; ++i)
            numbers += "Call 212 555 " + QByteArray::number(1000 + i % 9000) + '\n';
        for (int i = 0; i < 40; ++i)
            QVERIFY(writeFile(folder.filePath(u"list %1.txt"_s.arg(i)), numbers));

        CliProcess cli;
        cli.process.setProgram(u"/bin/bash"_s);
        // pipefail makes the pipeline's status the program's own, and 141 is 128 plus SIGPIPE's
        // 13.
        QCOMPARE(cli.run({u"-c"_s, u"set -o pipefail; \"$0\" -l 10 \"$1\" | head -n 1"_s,
                          QStringLiteral(DIALGLEANER_CLI_PATH), folder.path()}),
                 141);
        // head keeps only the first number of the first file.
        QCOMPARE(cli.out, QByteArray("2125551000\n"));
        // The closed pipe prints no complaint, and the temporary folder is left empty.
        QCOMPARE(cli.err, QByteArray());
        QCOMPARE(folderEntries(cli.temp.path()), QStringList());
    }

    // find -print0 and friends: the list of paths comes on standard input or from a file, and a document itself
    // may come on standard input; -u and counts work over the whole list.
    void pathsAndDocumentsFromStandardInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input"); // %R: the readable document, %O: the other one
        QTest::addColumn<QByteArray>("out");

        // A blank line is skipped and a CR LF ending accepted. -u then prints the readable file's
        // two numbers and other's 2125550147, because other's 855-2880 has already been seen.
        QTest::newRow("lines on standard input")
            << QStringList{u"-l7,10"_s, u"-u"_s, u"--files-from"_s, u"-"_s} << QByteArray("%R\n\n%O\r\n")
            << QByteArray("8552880\n3556505551\n2125550147\n");
        // other is listed first, so it is first_file. 8552880 occurs twice in the readable file
        // and once in other: 3 occurrences in 2 files.
        QTest::newRow("NUL-separated on standard input")
            << QStringList{u"--files-from"_s, u"-"_s, u"-0"_s, u"--format"_s, u"counts"_s, u"-l7"_s}
            << QByteArray("%O\0%R\0", 6)
            << QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n8552880\t3\t2\t%"
                          "O\t1\t\t\n");
        // The list file supplies other, then the named readable file follows: one 8552880 from
        // other, then its two from the readable file.
        QTest::newRow("a list file beside named paths")
            << QStringList{u"-l7"_s, u"--files-from"_s, u"%L"_s, u"%R"_s} << QByteArray()
            << QByteArray("8552880\n"
                          "8552880\n"
                          "8552880\n");
        // The document read from "-" is named "(standard input)" and counts as the first file
        // because it was given first.
        QTest::newRow("a document on standard input")
            << QStringList{u"-l7"_s, u"--format"_s, u"counts"_s, u"-"_s, u"%O"_s} << QByteArray("%D")
            << QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"
                          "8552880\t3\t2\t(standard input)\t1\t\t\n");
    }
    void pathsAndDocumentsFromStandardInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, out);
        QTemporaryDir folder;
        const QString other = folder.filePath(u"other.txt"_s);
        QVERIFY(writeFile(other, "New 855-2880 or 212 555 0147\n"));
        const QString list = folder.filePath(u"list"_s);
        QVERIFY(writeFile(list, QFile::encodeName(other) + '\n'));
        // Replaces the placeholders with the paths' bytes, so arguments, input and expected output
        // use the same names.
        const auto expand = [&](QByteArray text) {
            return text.replace("%R", QFile::encodeName(m_readable))
                .replace("%O", QFile::encodeName(other))
                .replace("%L", QFile::encodeName(list));
        };
        for (QString& argument : arguments)
            argument = decodeFileName(expand(argument.toUtf8()));
        const QString inputFile = folder.filePath(u"input"_s);
        // %D makes standard input the readable PDF itself; otherwise it is the list text with its
        // placeholders filled.
        QVERIFY(writeFile(inputFile, input == "%D" ? readFile(m_readable) : expand(input)));

        CliProcess cli;
        cli.process.setStandardInputFile(inputFile);
        QCOMPARE(cli.run(arguments), 0);
        QCOMPARE(cli.out, expand(out));
        QCOMPARE(cli.err, QByteArray());
        QCOMPARE(folderEntries(cli.temp.path()), QStringList());
    }

    // The window's last ticks, or its choice of pdftotext, must not change what the same command prints.
    void windowSettingsChangeNothing()
    {
        CliProcess plain;
        QCOMPARE(plain.run({m_readable}), 0);
        // Default lengths give only the 10-digit number.
        QCOMPARE(plain.out, QByteArray("3556505551\n"));

        CliProcess ticked;
        // A window settings file in the run's config folder that changes loads, the converter and
        // the length ticks; the command must ignore it.
        QVERIFY(writeFile(ticked.config.filePath(u"Marrowfen/Dialgleaner.conf"_s),
                          "[Dialgleaner]\nLoads=9\nConverter=pdftotext\nPhone%20Length2=1\nPhone%20Length5=0\n"
                          "Phone%20Length6=0\n"));
        QProcessEnvironment environment = ticked.process.processEnvironment();
        // Were the setting read, pdftotext would be this program, which reads nothing.
        environment.insert(u"DIALGLEANER_PDFTOTEXT"_s, u"/bin/false"_s);
        ticked.process.setProcessEnvironment(environment);
        QCOMPARE(ticked.run({m_readable}), 0);
        // The output and the empty standard error equal those of the run without settings.
        QCOMPARE(ticked.out, plain.out);
        QCOMPARE(ticked.err, QByteArray());
    }

    // Real CSV as a CSV reader takes it, and the window's comma-delimited form under its own name.
    void csvIsReadBackByACsvReaderAndCommasKeepTheWindowsForm()
    {
        QTemporaryDir folder;
        // The file name has a comma and quotes, and its first line starts like a spreadsheet
        // formula.
        const QString file = folder.filePath(u"a, \"quoted\" name.txt"_s);
        QVERIFY(writeFile(file, "=HYPERLINK(\"x\") 855-2880\nCall \"desk\", 355.650.5551\n"));

        CliProcess csv;
        QCOMPARE(csv.run({u"-l7,10"_s, u"--format"_s, u"csv"_s, file}), 0);
        QProcess python;
        // The facts of the numbers (e164 to location) are the phone library's; the first eight columns are these.
        python.start(u"python3"_s,
                     {u"-c"_s,
                      u"import csv, json, sys\n"
                      u"rows = list(csv.reader(sys.stdin, strict=True))\n"
                      u"assert all(len(row) == 13 for row in rows)\n"
                      u"print(json.dumps([row[:8] for row in rows]))"_s});
        QVERIFY(python.waitForStarted());
        python.write(csv.out);
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished());
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        const auto row = [](const QStringList& fields) { return QJsonArray::fromStringList(fields); };
        // The formula-like text is given a leading apostrophe, while quotes and the comma in the
        // text survive; member and part are empty.
        QCOMPARE(rows,
                 (QJsonArray{
                     row({u"number"_s, u"file"_s, u"path"_s, u"member"_s, u"page"_s, u"part"_s, u"line"_s, u"text"_s}),
                     row({u"8552880"_s, file, file, {}, u"1"_s, {}, u"1"_s, u"'=HYPERLINK(\"x\") 855-2880"_s}),
                     row({u"3556505551"_s, file, file, {}, u"1"_s, {}, u"2"_s, u"Call \"desk\", 355.650.5551"_s})}));

        CliProcess commas;
        QCOMPARE(commas.run({u"-l7,10"_s, u"--format"_s, u"commas"_s, file}), 0);
        // The commas form is the same as in streamsAndExitStatus.
        QCOMPARE(commas.out, QByteArray("8552880,\r\n3556505551\r\n"));
    }

    // The output written into the folder it reads is not read back on the next run, whether it comes from -o or
    // from the shell's redirection; a file named on its own that is also the output stays an error.
    void ownOutputInAWalkedFolderIsSkipped_data()
    {
        QTest::addColumn<bool>("redirected");
        QTest::newRow("-o") << false;
        QTest::newRow("shell redirection") << true;
    }
    void ownOutputInAWalkedFolderIsSkipped()
    {
        QFETCH(bool, redirected);
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath(u"a.txt"_s), "Office 212 555 0147\n"));
        const QString output = folder.filePath(u"out.txt"_s);
        // The second run walks a folder that already holds out.txt from the first. Read back, it
        // would add a second 2125550147.
        for (int run = 0; run < 2; ++run) {
            CliProcess cli;
            if (redirected)
                cli.process.setStandardOutputFile(output);
            const QStringList target = redirected ? QStringList() : QStringList{u"-o"_s, output};
            QCOMPARE(cli.run(target + QStringList{u"-l10"_s, folder.path()}), 0);
            QCOMPARE(cli.err, QByteArray());
            QCOMPARE(readFile(output), QByteArray("2125550147\n"));
        }

        CliProcess named;
        // Appending keeps the earlier output. Naming the file that is also standard output must
        // give status 2 and leave its content as it was.
        named.process.setStandardOutputFile(output, QIODevice::Append);
        QCOMPARE(named.run({u"-l10"_s, folder.filePath(u"a.txt"_s), output}), 2);
        QVERIFY(
            named.err.startsWith("dialgleaner-cli: The file " + QFile::encodeName(output) + " is the standard output"));
        QCOMPARE(readFile(output), QByteArray("2125550147\n"));
    }

    void walkOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("found"); // files, by their path below the walked folder
        // By default hidden entries are left out and links are not followed. A folder's own files
        // come first in name order, then its subfolders.
        QTest::newRow("defaults") << QStringList() << QStringList{u"a.pdf"_s, u"b.txt"_s, u"sub/c.pdf"_s};
        QTest::newRow("glob on names") << QStringList{u"-g"_s, u"*.pdf"_s} << QStringList{u"a.pdf"_s, u"sub/c.pdf"_s};
        QTest::newRow("glob that excludes") << QStringList{u"--glob"_s, u"!*.pdf"_s} << QStringList{u"b.txt"_s};
        QTest::newRow("excluded folder") << QStringList{u"-g"_s, u"!sub/"_s} << QStringList{u"a.pdf"_s, u"b.txt"_s};
        // sub/c.pdf matches both globs, and the later exclusion decides.
        QTest::newRow("glob on the path, the last deciding")
            << QStringList{u"-g"_s, u"*.pdf"_s, u"-g"_s, u"!sub/*.pdf"_s} << QStringList{u"a.pdf"_s};
        QTest::newRow("hidden") << QStringList{u"--hidden"_s}
                                << QStringList{u".h.txt"_s, u"a.pdf"_s, u"b.txt"_s, u".dot/e.txt"_s, u"sub/c.pdf"_s};
        // -L walks linked once. Its up link leads back into the tree, which is not walked again.
        QTest::newRow("follow, the loop walked once")
            << QStringList{u"-L"_s} << QStringList{u"a.pdf"_s, u"b.txt"_s, u"linked/d.txt"_s, u"sub/c.pdf"_s};
        QTest::newRow("max depth 1") << QStringList{u"--max-depth"_s, u"1"_s} << QStringList{u"a.pdf"_s, u"b.txt"_s};
        // Depth 0 reads nothing, yet the status is still 0.
        QTest::newRow("max depth 0") << QStringList{u"--max-depth"_s, u"0"_s} << QStringList();
    }
    void walkOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, found);
        QTemporaryDir tree;
        QTemporaryDir outside;
        const QByteArray line = "Tel 212 555 0147\n";
        QVERIFY(QDir().mkpath(tree.filePath(u"sub"_s)));
        for (const QString& name : {u"a.pdf"_s, u"sub/c.pdf"_s})
            QVERIFY(writeTextPdf(tree.filePath(name), {{u"Tel 212 555 0147"_s}}));
        for (const QString& name : {u"b.txt"_s, u".h.txt"_s, u".dot/e.txt"_s})
            QVERIFY(writeFile(tree.filePath(name), line));
        QVERIFY(writeFile(outside.filePath(u"d.txt"_s), line));
        // linked points outside the tree, so d.txt is reached only when links are followed.
        QVERIFY(QFile::link(outside.path(), tree.filePath(u"linked"_s)));
        // A link back up the tree: followed, it would be walked for ever.
        QVERIFY(QFile::link(tree.path(), outside.filePath(u"up"_s)));

        CliProcess cli;
        QCOMPARE(cli.run(options + QStringList{u"-l10"_s, u"--format"_s, u"jsonl"_s, tree.path()}), 0);
        QStringList files;
        for (const QByteArray& json : cli.out.split('\n')) {
            if (!json.isEmpty())
                files << QJsonDocument::fromJson(json).object().value(u"file"_s).toString().mid(tree.path().size() + 1);
        }
        QCOMPARE(files, found);
        QCOMPARE(cli.err, QByteArray());
    }

    void quietAndCountOnly_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("quiet, found") << QStringList{u"-q"_s, u"-l7"_s} << 0 << QByteArray();
        // No number is 19 digits long, so quiet mode reports none found with status 1.
        QTest::newRow("quiet, none found") << QStringList{u"--quiet"_s, u"-l19"_s} << 1 << QByteArray();
        // %T is replaced with a path in the target folder; quiet mode must not create that file.
        QTest::newRow("quiet writes no file") << QStringList{u"-q"_s, u"-l7"_s, u"-o"_s, u"%T"_s} << 0 << QByteArray();
        QTest::newRow("count") << QStringList{u"-c"_s, u"-l7,10"_s} << 0 << QByteArray("3\n");
        QTest::newRow("count, unique") << QStringList{u"--count-only"_s, u"-u"_s, u"-l7,10"_s} << 0
                                       << QByteArray("2\n");
        // Count mode prints 0 and still exits 0, unlike quiet mode.
        QTest::newRow("count, none found") << QStringList{u"-c"_s, u"-l19"_s} << 0 << QByteArray("0\n");
    }
    void quietAndCountOnly()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QTemporaryDir target;
        const QString written = target.filePath(u"numbers"_s);
        options.replaceInStrings(u"%T"_s, written);
        CliProcess cli;
        QCOMPARE(cli.run(options + QStringList{m_readable}), status);
        QCOMPARE(cli.out, out);
        QCOMPARE(cli.err, QByteArray());
        // In every row the file at the target path must never be created.
        QVERIFY(!QFile::exists(written));
    }

private:
    QTemporaryDir m_docs;
    QString m_readable;
    QString m_locked;
    QString m_password;
};

// The program under test is a separate process, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(TestDialgleanerCli)
#include "tst_dialgleanercli.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "processrunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestProcessRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void returnsTheExitCode_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("success") << u"exit 0"_s << 0;
        QTest::newRow("failure code") << u"exit 7"_s << 7;
        // A child killed by a signal reports -1 rather than an exit code.
        QTest::newRow("crash") << u"kill -SEGV $$"_s << -1;
    }
    void returnsTheExitCode()
    {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QCOMPARE(RunAndWait(u"sh"_s, {u"-c"_s, script}), exitCode);
    }

    void missingProgramGivesNegativeNumber()
    {
        QTemporaryDir folder;
        QVERIFY(RunAndWait(folder.filePath(u"no-such-program"_s), {}) < 0);
        // Both a missing absolute path and a name not found on PATH give a negative result.
        QVERIFY(RunAndWait(u"dialgleaner-no-such-program"_s, {u"--help"_s}) < 0);
    }

    void argumentsArriveUnchanged()
    {
        // No shell stands between the caller and the program: quotes, blanks and "$" reach it as typed.
        QTemporaryDir folder;
        const QString out = folder.filePath(u"argument"_s);
        const QString awkward = u"a \"b\" 'c' $HOME; -x *"_s;
        // $0 is set to sh, so $# counts only the two real arguments; the script writes the first
        // into the file named by the second.
        QCOMPARE(RunAndWait(u"sh"_s, {u"-c"_s, u"test $# = 2 && printf '%s' \"$1\" > \"$2\""_s, u"sh"_s, awkward, out}),
                 0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), awkward);
    }

    void eventsRunWhileWaiting()
    {
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(10);
        QCOMPARE(RunAndWait(u"sh"_s, {u"-c"_s, u"sleep 0.3"_s}), 0);
        // Ticking every 10 ms over a 300 ms wait, more than three ticks shows the event loop ran
        // while RunAndWait waited.
        QVERIFY2(ticks > 3, qPrintable(QString::number(ticks)));
    }

    void outputIsDiscarded()
    {
        // A child that writes far more than a pipe holds must still end.
        QCOMPARE(RunAndWait(u"sh"_s, {u"-c"_s, u"head -c 2000000 /dev/zero; head -c 2000000 /dev/zero >&2"_s}), 0);
    }
};

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"

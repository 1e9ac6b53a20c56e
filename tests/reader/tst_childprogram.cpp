// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprogram.h"
#include "source.h"

#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>

using ReaderProtocol::DocumentState;
using namespace Qt::StringLiterals;

class TestChildProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The document is the program's standard input, from a file or from memory, and its output comes back whole.
    void theDocumentGoesInAndTheOutputComesBack()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        QVERIFY(file.write("Call 212 555 0147\n") > 0);
        file.close();
        // Reopened read-only after close, so the written line is on disk; the descriptor goes to
        // the source.
        const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        Source onDisk = Source::ofFile(fd, "a.txt");
        // cat reads /dev/stdin, which is the document, and its output must come back whole.
        const ChildProgramOutput fromFile = runOnDocument("/bin/cat", {"/dev/stdin"}, onDisk);
        QCOMPARE(int(fromFile.state), int(DocumentState::Readable));
        QCOMPARE(fromFile.output, std::string("Call 212 555 0147\n"));

        Source inMemory = Source::ofBytes("Fax 415 555 0123\n", "b.txt");
        // With no arguments cat reads standard input, so a document held in memory reaches it the
        // same way.
        const ChildProgramOutput fromMemory = runOnDocument("/bin/cat", {}, inMemory);
        QCOMPARE(int(fromMemory.state), int(DocumentState::Readable));
        QCOMPARE(fromMemory.output, std::string("Fax 415 555 0123\n"));
    }

    // Output that never ends (a loop in a document, a bomb) stops at the document's unpack budget.
    void endlessOutputIsRefusedAtTheUnpackBudget()
    {
        Source source = Source::ofBytes(std::string(1000, 'x'), "loop.doc");
        // yes never stops writing; once its output passes the budget the run is UnpackRefused, the
        // output is dropped and the budget is marked exceeded.
        const ChildProgramOutput yes = runOnDocument("/usr/bin/yes", {}, source);
        QCOMPARE(int(yes.state), int(DocumentState::UnpackRefused));
        QVERIFY(yes.output.empty());
        QVERIFY(source.budget().exceeded());
    }

    void failuresAreNamed_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("state");
        // /bin/false exits with status 1.
        QTest::newRow("a status other than 0") << u"/bin/false"_s << int(DocumentState::Damaged);
        // The shell reads the document below from its standard input and kills itself with signal
        // 9.
        QTest::newRow("killed by a signal") << u"/bin/sh"_s << int(DocumentState::Damaged);
        // A program that cannot be started makes the document CannotOpen.
        QTest::newRow("not there") << u"/usr/bin/no-such-program"_s << int(DocumentState::CannotOpen);
    }
    void failuresAreNamed()
    {
        QFETCH(QString, program);
        QFETCH(int, state);
        // One document serves every row; only the shell acts on it.
        Source source = Source::ofBytes("kill -9 $$\n", "a.rtf");
        const ChildProgramOutput run = runOnDocument(program.toUtf8().constData(), {}, source);
        QCOMPARE(int(run.state), state);
        QVERIFY(run.output.empty());
    }
};

QTEST_GUILESS_MAIN(TestChildProgram)
#include "tst_childprogram.moc"

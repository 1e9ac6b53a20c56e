// SPDX-License-Identifier: GPL-3.0-or-later
#include "containerfixtures.h"
#include "converter.h"
#include "scannedpages.h"
#include "testfiles.h"
#include "testpdfs.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// E-mail and archives read through the built dialgleaner-cli: every number with the whole path through its
// containers as its file, and the page and part of the innermost document; every unreadable part with its reason.
class TestContainers final : public QObject
{
    Q_OBJECT

private:
    // Holds the built documents, the containers folder and a config folder, and each run uses it
    // as TMPDIR, so whatever the program unpacks lands inside the test's own folder.
    QTemporaryDir m_folder;
    // Absolute path of the folder that makeContainers fills. initTestCase sets it, and run removes
    // it plus one slash from file names and from standard error.
    QString m_containers;

    // Runs the program over one container; returns "number | file below the folder | page | part" per number.
    QStringList run(const QString& container, QByteArray& err, int& status, const QStringList& options = {})
    {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The program gets TMPDIR and XDG_CONFIG_HOME inside m_folder, so its work files and any
        // settings stay within the test folder and not the user's own.
        environment.insert(u"TMPDIR"_s, m_folder.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_folder.filePath(u"config"_s));
        cli.setProcessEnvironment(environment);
        // Caller options come first, followed by jsonl output, length 10 and the container's full
        // path; options such as --page-timeout therefore appear before the fixed ones.
        cli.start(QStringLiteral(DIALGLEANER_CLI_PATH),
                  options +
                      QStringList{u"--format"_s, u"jsonl"_s, u"-l"_s, u"10"_s, QDir(m_containers).filePath(container)});
        // A run that hangs past 120 s or crashes returns the single entry "did not end". The
        // caller's QCOMPARE then fails and shows that text, and status and err keep the values
        // they had before.
        if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit)
            return {u"did not end"_s};
        status = cli.exitCode();
        // Every occurrence of the containers folder and its slash is removed, so
        // "/…/containers/bomb.zip  - refused…" reads as "bomb.zip  - refused…" and the expected
        // messages stay independent of where the temporary folder is.
        err = cli.readAllStandardError().replace(QFile::encodeName(m_containers + u'/'), QByteArray());
        QStringList found;
        // In jsonl each object is one line. The trailing newline leaves an empty last piece, which
        // is skipped.
        for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject number = QJsonDocument::fromJson(line).object();
            // The two-argument arg fills %1 and %2 in one pass, then the page fills %3 and the
            // part fills %4. A missing page gives 0 and a missing part gives an empty field, as in
            // "1112223333 | attachments.eml > invoice.pdf | 2 | ".
            found.append(u"%1 | %2 | %3 | %4"_s
                             .arg(number.value(u"number"_s).toString(),
                                  number.value(u"file"_s).toString().mid(m_containers.size() + 1))
                             .arg(number.value(u"page"_s).toInt())
                             .arg(number.value(u"part"_s).toString()));
        }
        return found;
    }

private Q_SLOTS:
    // Builds three source documents (a two-page PDF, a Word letter, a scanned PNG), and
    // makeContainers packs them into every container the data rows name. Without pdftotext the
    // whole class is skipped.
    void initTestCase()
    {
        if (Converter::locate().isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY(m_folder.isValid());
        const QString pdf = m_folder.filePath(u"two pages.pdf"_s);
        // Each inner list is one page, so 111 222 3333 is on page 1 and (111) 222-4444 on page 2,
        // which is why the rows expect 1112223333 with page 1 and 1112224444 with page 2.
        QVERIFY(writeTextPdf(pdf, {{u"Invoice 111 222 3333"_s}, {u"Desk (111) 222-4444"_s}}));
        const QString docx = m_folder.filePath(u"letter.docx"_s);
        QProcess pandoc;
        // pandoc gets no input file and reads the markdown from standard input. closeWriteChannel
        // is what lets it see the end of the input and finish.
        pandoc.start(u"pandoc"_s, {u"-f"_s, u"markdown"_s, u"-o"_s, docx});
        pandoc.write("Letter: call 222 333 4444\n");
        pandoc.closeWriteChannel();
        QVERIFY(pandoc.waitForFinished(60000) && pandoc.exitCode() == 0);
        const QString png = m_folder.filePath(u"scan.png"_s);
        const GreyPicture scan = drawScan({u"Scanned: 333 444 5555"_s}, ScanLook{150, 20});
        // The grey buffer is wrapped as one byte per pixel with a row stride equal to the width.
        // The QImage lives only long enough to save the PNG, while scan still holds the pixels.
        QVERIFY(QImage(reinterpret_cast<const uchar*>(scan.pixels.constData()), scan.width, scan.height, scan.width,
                       QImage::Format_Grayscale8)
                    .save(png));
        m_containers = m_folder.filePath(u"containers"_s);
        // makeContainers takes each document after its flag and returns a complaint, which is
        // empty when every container was built.
        const QString complaint = makeContainers(m_containers, {u"--pdf"_s, pdf, u"--docx"_s, docx, u"--png"_s, png});
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    // A container read from standard input is named so, and so are its members, the unreadable one included.
    void membersOfAContainerFromStandardInputAreNamedAfterIt()
    {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, m_folder.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_folder.filePath(u"config"_s));
        cli.setProcessEnvironment(environment);
        // The damaged-attachment message is fed as standard input and the path is "-". The
        // expected lines match that container's row in the data table below.
        cli.setStandardInputFile(QDir(m_containers).filePath(u"damaged-attachment.eml"_s));
        cli.start(QStringLiteral(DIALGLEANER_CLI_PATH), {u"--format"_s, u"tsv"_s, u"-l"_s, u"10"_s, u"-"_s});
        QVERIFY(cli.waitForFinished(120000));
        // Status 1 comes from broken.pdf, which cannot be read, even though the other parts are
        // read.
        QCOMPARE(cli.exitCode(), 1);
        QStringList files;
        // In tsv the first line is the heading, which mid(1) drops. The second column of each row
        // is the file.
        for (const QByteArray& line : cli.readAllStandardOutput().split('\n').mid(1)) {
            if (!line.isEmpty())
                files << QString::fromUtf8(line.split('\t').at(1));
        }
        // Three numbers come out: the message's own number and the two pages of good.pdf, each
        // named after "(standard input)" joined with " > ".
        QCOMPARE(
            files,
            (QStringList{u"(standard input)"_s, u"(standard input) > good.pdf"_s, u"(standard input) > good.pdf"_s}));
        // Standard error is compared raw here because no path on disk appears in it.
        QCOMPARE(cli.readAllStandardError(), "(standard input) > broken.pdf  - damaged or not a PDF file.\n");
    }

    // The report names an unreadable member by the container's path and the member's names inside it.
    void theReportNamesAnUnreadableMemberApartFromItsContainer()
    {
        // The report goes into m_folder, outside the containers folder that
        // numbersCarryThePathThroughTheirContainers checks for stray files.
        const QString report = m_folder.filePath(u"members.jsonl"_s);
        const QString zip = QDir(m_containers).filePath(u"encrypted.zip"_s);
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, m_folder.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_folder.filePath(u"config"_s));
        cli.setProcessEnvironment(environment);
        // The output format is left at its default. Only the report file is examined.
        cli.start(QStringLiteral(DIALGLEANER_CLI_PATH), {u"-l"_s, u"10"_s, u"--report"_s, report, zip});
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 1);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Exactly two newline-terminated lines split into three pieces, the last one empty: first
        // the container, then its member.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.last(), QByteArray());
        // The container counts as read with an empty member list, even though its only member
        // could not be read.
        const QJsonObject container = QJsonDocument::fromJson(lines[0]).object();
        QCOMPARE(container.value(u"path"_s).toString(), zip);
        QCOMPARE(container.value(u"file"_s).toString(), zip);
        QCOMPARE(container.value(u"member"_s).toArray(), QJsonArray());
        QCOMPARE(container.value(u"status"_s).toString(), u"read"_s);
        // The member line keeps the container as path, lists the names inside it in the member
        // array, and joins them onto the path with " > " in file.
        const QJsonObject member = QJsonDocument::fromJson(lines[1]).object();
        QCOMPARE(member.value(u"path"_s).toString(), zip);
        QCOMPARE(member.value(u"member"_s).toArray(), QJsonArray{u"secret.pdf"_s});
        QCOMPARE(member.value(u"file"_s).toString(), zip + u" > secret.pdf"_s);
        QCOMPARE(member.value(u"status"_s).toString(), u"unreadable"_s);
        QCOMPARE(member.value(u"reason_code"_s).toString(), u"password"_s);
        QCOMPARE(member.value(u"reason"_s).toString(), u"password protected or text is protected."_s);
    }

    // Each row gives a container in the containers folder, its numbers in output order as run
    // formats them, and its exact standard error after the folder prefix is removed.
    void numbersCarryThePathThroughTheirContainers_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QByteArray>("err");

        // Bodies in two charsets and two transfer encodings must all decode; each number sits on
        // page 1 of the message itself.
        QTest::newRow("message in two charsets, quoted-printable and base64")
            << u"two-charsets.eml"_s
            << QStringList{u"0301112222 | two-charsets.eml | 1 | "_s, u"0302223333 | two-charsets.eml | 1 | "_s,
                           u"0494445555 | two-charsets.eml | 1 | "_s}
            << QByteArray();
        // The same text in plain and HTML alternatives must give its number once.
        QTest::newRow("plain and HTML alternatives, read once")
            << u"alternatives.eml"_s << QStringList{u"0506667777 | alternatives.eml | 1 | "_s} << QByteArray();
        // Each attachment by its own kind: the Word letter as one page, the PNG scan through recognition.
        QTest::newRow("message with a PDF, a .docx and a PNG scan attached")
            << u"attachments.eml"_s
            << QStringList{u"0607778888 | attachments.eml | 1 | "_s,
                           u"1112223333 | attachments.eml > invoice.pdf | 1 | "_s,
                           u"1112224444 | attachments.eml > invoice.pdf | 2 | "_s,
                           u"2223334444 | attachments.eml > letter.docx | 1 | "_s,
                           u"3334445555 | attachments.eml > scan.png | 1 | "_s}
            << QByteArray();
        // A forwarded message is named by its subject under the outer message, and its PDF one
        // level deeper.
        QTest::newRow("message forwarded as an attachment")
            << u"forwarded.eml"_s
            << QStringList{u"0708889999 | forwarded.eml > message (Original) | 1 | "_s,
                           u"1112223333 | forwarded.eml > message (Original) > inner.pdf | 1 | "_s,
                           u"1112224444 | forwarded.eml > message (Original) > inner.pdf | 2 | "_s}
            << QByteArray();
        // Only broken.pdf is reported; the message text and good.pdf are still read.
        QTest::newRow("one damaged attachment costs one line")
            << u"damaged-attachment.eml"_s
            << QStringList{u"0909990000 | damaged-attachment.eml | 1 | "_s,
                           u"1112223333 | damaged-attachment.eml > good.pdf | 1 | "_s,
                           u"1112224444 | damaged-attachment.eml > good.pdf | 2 | "_s}
            << QByteArray("damaged-attachment.eml > broken.pdf  - damaged or not a PDF file.\n");
        // Message 2's own number is still read although its attachment is refused at the 128 MiB
        // limit, and messages 1 and 3 around it are read as well.
        QTest::newRow("an attachment too large costs only itself")
            << u"big.mbox"_s
            << QStringList{u"0800000001 | big.mbox > message 1 (First) | 1 | "_s,
                           u"0800000002 | big.mbox > message 2 (Big) | 1 | "_s,
                           u"0800000003 | big.mbox > message 3 (Third) | 1 | "_s}
            << QByteArray("big.mbox > message 2 (Big) > big.pdf  - refused: it would unpack to more than 128 MiB.\n");
        QTest::newRow("a bounce's copy of the headers is read as text")
            << u"bounce.eml"_s << QStringList{u"0301110000 | bounce.eml | 1 | "_s, u"0303334444 | bounce.eml | 1 | "_s}
            << QByteArray();
        QTest::newRow("mailbox of three messages")
            << u"three.mbox"_s
            << QStringList{u"0800000001 | three.mbox > message 1 (First) | 1 | "_s,
                           u"0800000002 | three.mbox > message 2 (Second) | 1 | "_s,
                           u"1112223333 | three.mbox > message 2 (Second) > second.pdf | 1 | "_s,
                           u"1112224444 | three.mbox > message 2 (Second) > second.pdf | 2 | "_s,
                           u"0800000003 | three.mbox > message 3 (Third) | 1 | "_s}
            << QByteArray();
        // An archive member keeps its inner folder in its name, as in records/doc.pdf.
        QTest::newRow("zip holding a tar.gz holding a PDF")
            << u"nested.zip"_s
            << QStringList{u"1112223333 | nested.zip > inner.tar.gz > records/doc.pdf | 1 | "_s,
                           u"1112224444 | nested.zip > inner.tar.gz > records/doc.pdf | 2 | "_s}
            << QByteArray();
        QTest::newRow("7z member without a name, named as 7-Zip unpacks it")
            << u"unnamed.7z"_s << QStringList{u"4445556666 | unnamed.7z > unnamed | 1 | "_s} << QByteArray();
        QTest::newRow("7z") << u"plain.7z"_s
                            << QStringList{u"1112223333 | plain.7z > docs/doc.pdf | 1 | "_s,
                                           u"1112224444 | plain.7z > docs/doc.pdf | 2 | "_s,
                                           u"4445556666 | plain.7z > notes.txt | 1 | "_s}
                            << QByteArray();
        QTest::newRow("tar.xz") << u"plain.tar.xz"_s
                                << QStringList{u"1112223333 | plain.tar.xz > doc.pdf | 1 | "_s,
                                               u"1112224444 | plain.tar.xz > doc.pdf | 2 | "_s}
                                << QByteArray();
        // A lone gzip is named by its name without .gz, here report.pdf.
        QTest::newRow("lone gzip of a PDF") << u"report.pdf.gz"_s
                                            << QStringList{u"1112223333 | report.pdf.gz > report.pdf | 1 | "_s,
                                                           u"1112224444 | report.pdf.gz > report.pdf | 2 | "_s}
                                            << QByteArray();
        // The message names the compression method of the member that was not read, while the
        // other member of the same zip is read.
        QTest::newRow("a member in a compression method that cannot be unpacked names it")
            << u"old-method.zip"_s << QStringList{u"4445556666 | old-method.zip > new.txt | 1 | "_s}
            << QByteArray("old-method.zip > old.txt  - not read: it is packed by Implode (zip method 6), a compression "
                          "method that is not supported.\n");
        // A member whose bytes fail to unpack costs one line. The other member is read.
        QTest::newRow("a member whose bytes cannot be unpacked says so")
            << u"bad-crc.zip"_s << QStringList{u"4445556666 | bad-crc.zip > b.txt | 1 | "_s}
            << QByteArray("bad-crc.zip > a.txt  - damaged: its bytes could not be unpacked from the file that holds "
                          "it.\n");
        // Names that lead above or outside the folder appear only as text in the output. The test
        // body checks that nothing was written beside the containers.
        QTest::newRow("member names that climb out are only names")
            << u"slip.zip"_s
            << QStringList{u"4445556666 | slip.zip > ../../escaped.txt | 1 | "_s,
                           u"4445556666 | slip.zip > /etc/absolute.txt | 1 | "_s}
            << QByteArray();
        // No numbers at all come out, and the status is 1 because of the password line.
        QTest::newRow("encrypted member")
            << u"encrypted.zip"_s << QStringList{}
            << QByteArray("encrypted.zip > secret.pdf  - password protected or text is protected.\n");
        // The limit named is the one that applied: 100 times the archive's size, but at least 256 MiB. The members
        // of zeros met before the budget ran out are of no kind a document is.
        QTest::newRow("zip bomb") << u"bomb.zip"_s << QStringList{}
                                  << QByteArray("bomb.zip  - refused: it would unpack to more than 256 MiB.\n");
        // Two lines are expected: the refusal and a count of skipped files. The status is still 1
        // because the first line carries "  - ".
        QTest::newRow("archives of archives")
            << u"nested-bomb.zip"_s << QStringList{}
            << QByteArray("nested-bomb.zip  - refused: it would unpack to more than 256 MiB.\n"
                          "15 files of other kinds were skipped.\n");
        // A CSV export that compresses very well is not mistaken for a bomb: both its numbers come
        // out.
        QTest::newRow("an export packed far tighter than a hundredfold is read")
            << u"export.zip"_s
            << QStringList{u"2125550147 | export.zip > export.csv | 1 | "_s,
                           u"4155550123 | export.zip > export.csv | 1 | "_s}
            << QByteArray();
        // Five containers deep, counting the outer zip, is still read; the sixth level in the next
        // row is refused with the whole path named.
        QTest::newRow("five deep is read")
            << u"depth5.zip"_s
            << QStringList{u"4445556666 | depth5.zip > level2.zip > level3.zip > level4.zip > level5.zip > deep.txt | 1 | "_s}
            << QByteArray();
        QTest::newRow("six deep is not")
            << u"depth6.zip"_s << QStringList{}
            << QByteArray("depth6.zip > level2.zip > level3.zip > level4.zip > level5.zip > level6.zip > deep.txt"
                          "  - not read: nested more than 5 deep.\n");
    }

    void numbersCarryThePathThroughTheirContainers()
    {
        QFETCH(QString, container);
        QFETCH(QStringList, numbers);
        QFETCH(QByteArray, err);

        // Snapshot of the containers folder, so that any member written beside it, including the
        // slip.zip names, would show up as a difference afterwards.
        const QStringList before = folderEntries(m_containers);
        QByteArray errors;
        // Starts at -1 so that a run that never ends, which leaves status untouched, matches
        // neither 0 nor 1.
        int status = -1;
        QCOMPARE(run(container, errors, status), numbers);
        QCOMPARE(errors, err);
        // Parts that could not be read make the run's status 1; parts of other kinds only are counted.
        QCOMPARE(status, err.contains("  - ") ? 1 : 0);
        // Nothing is unpacked beside the containers, and the work folder is left empty.
        QCOMPARE(folderEntries(m_containers), before);
    }

    // A document inside that passes the page time limit costs only itself: what came before it and what comes
    // after are read.
    void aDocumentPastThePageTimeLimitCostsOnlyItself_data()
    {
        // Same columns as numbersCarryThePathThroughTheirContainers; here every row expects status
        // 1.
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QByteArray>("err");
        // slow.pdf sits between a.pdf and c.pdf, so numbers both before and after the stopped
        // member must appear.
        QTest::newRow("zip") << u"slow-member.zip"_s
                             << QStringList{u"1112223333 | slow-member.zip > a.pdf | 1 | "_s,
                                            u"1112224444 | slow-member.zip > a.pdf | 2 | "_s,
                                            u"1112223333 | slow-member.zip > c.pdf | 1 | "_s,
                                            u"1112224444 | slow-member.zip > c.pdf | 2 | "_s}
                             << QByteArray("slow-member.zip > slow.pdf  - reading stopped: no page was finished "
                                           "within 1 second.\n");
        QTest::newRow("mailbox")
            << u"slow-member.mbox"_s
            << QStringList{u"0800000001 | slow-member.mbox > message 1 (First) | 1 | "_s,
                           u"0800000002 | slow-member.mbox > message 2 (Slow) | 1 | "_s,
                           u"1112223333 | slow-member.mbox > message 2 (Slow) > good.pdf | 1 | "_s,
                           u"1112224444 | slow-member.mbox > message 2 (Slow) > good.pdf | 2 | "_s,
                           u"0800000003 | slow-member.mbox > message 3 (Third) | 1 | "_s}
            << QByteArray("slow-member.mbox > message 2 (Slow) > slow.pdf  - reading stopped: no page was finished "
                          "within 1 second.\n");
    }

    // A document inside that runs out of the reader's memory, as it is read or as it is unpacked, costs only itself
    // too.
    void aDocumentPastTheMemoryCapCostsOnlyItself_data()
    {
        // The member column is the name the error line must quote after the container.
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("member");
        QTest::newRow("read") << u"memory-member.zip"_s << u"big.txt"_s;
        QTest::newRow("unpacked") << u"unpack-memory.zip"_s << u"zeros.bin"_s;
    }

    void aDocumentPastTheMemoryCapCostsOnlyItself()
    {
        QFETCH(QString, container);
        QFETCH(QString, member);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The address-space cap would not hold under the sanitizers, so the test is skipped there.
        QSKIP("the reader's memory limit is off under the sanitizers");
#endif
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, m_folder.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_folder.filePath(u"config"_s));
        cli.setProcessEnvironment(environment);
        // In sh -c, the word after the script becomes $0 (the program) and the rest "$@". ulimit
        // -v 307200 KiB is 300 MiB, the figure the message must quote, and exec makes the exit
        // status the program's own.
        cli.start(u"/bin/sh"_s,
                  {u"-c"_s, u"ulimit -v 307200 && exec \"$0\" \"$@\""_s, QStringLiteral(DIALGLEANER_CLI_PATH), u"-l"_s,
                   u"10"_s, QDir(m_containers).filePath(container)});
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 1);
        // The default lines format prints the two numbers from the container's other members,
        // which shows that everything except the oversized member was read.
        QCOMPARE(cli.readAllStandardOutput(), "2125550147\n2125550149\n");
        // The error line is container, " > ", member, then the limit, with the folder prefix
        // removed as in run.
        QCOMPARE(cli.readAllStandardError().replace(QFile::encodeName(m_containers + u'/'), QByteArray()),
                 (container + u" > "_s + member +
                  u"  - too large: reading it needs more than the reader's memory limit (300 MiB).\n"_s)
                     .toUtf8());
    }

    void aDocumentPastThePageTimeLimitCostsOnlyItself()
    {
        QFETCH(QString, container);
        QFETCH(QStringList, numbers);
        QFETCH(QByteArray, err);
        QByteArray errors;
        int status = -1;
        // --page-timeout 1 reaches the program ahead of the fixed options; the slow member must
        // give up after one second.
        QCOMPARE(run(container, errors, status, {u"--page-timeout"_s, u"1"_s}), numbers);
        QCOMPARE(errors, err);
        QCOMPARE(status, 1);
    }
};

QTEST_MAIN(TestContainers)
#include "tst_containers.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandlinetool.h"
#include "converter.h"
#include "converterprocesses.h"
#include "enforcedpermissions.h"
#include "filenames.h"
#include "foldersnapshot.h"
#include "phonefactslookup.h"
#include "settings.h"
#include "testfiles.h"
#include "testpdfs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Suffix written after a file's encoded name on standard error when a PDF's text cannot be read.
// It starts with two spaces, so expected output is built as name + R1 + line feed.
const QByteArray R1 =
    "  - text unreadable. Please view the file yourself to see if it is really a scanned image of text "
    "and not proper PDF text.";
// Suffix for a PDF that needs a password the run did not supply. The "empty first line" row of
// passwordFile expects it too, so an empty first line counts as no password.
const QByteArray R2 = "  - password protected or text is protected.";
// Suffix for a PDF whose password file gave a password that does not open it.
const QByteArray R3 = "  - invalid password or no password protected.";
// Suffix for a path that does not exist, shared by the tests that build expected standard error
// from it.
const QByteArray NotFound = "  - file not found.";

// The facts fields of a number in the jsonl, tsv and counts formats, as the installed libphonenumber's metadata has
// them for the region the tests run in (their locale names no country).
QByteArray jsonFacts(const QString& digits)
{
    // The facts are asked of the installed metadata rather than written out, so these expectations
    // follow it. The result starts with the comma that follows the "text" field of a jsonl record.
    const PhoneFacts facts = PhoneFactsLookup(u"US"_s).facts(digits, digits);
    return ",\"e164\":\"" + facts.e164.toUtf8() + "\",\"valid\":" + (facts.valid ? "true" : "false") + ",\"type\":\"" +
        phoneTypeKey(facts.type).toUtf8() + "\",\"region\":\"" + facts.region.toUtf8() + "\",\"location\":\"" +
        facts.location.toUtf8() + '"';
}

// The same five facts as jsonFacts, each preceded by a tab, so the result is appended right after
// the text column of a tsv line.
QByteArray tabFacts(const QString& digits)
{
    const PhoneFacts facts = PhoneFactsLookup(u"US"_s).facts(digits, digits);
    return '\t' + facts.e164.toUtf8() + '\t' + (facts.valid ? "true" : "false") + '\t' +
        phoneTypeKey(facts.type).toUtf8() + '\t' + facts.region.toUtf8() + '\t' + facts.location.toUtf8();
}

// The facts as csv writes them: a location such as "New York, NY" holds a comma, so it is quoted.
QByteArray csvFacts(const QString& digits)
{
    const PhoneFacts facts = PhoneFactsLookup(u"US"_s).facts(digits, digits);
    // Only a comma triggers quoting here. A location without one, such as "London", is appended
    // bare.
    QByteArray location = facts.location.toUtf8();
    if (location.contains(','))
        location = '"' + location + '"';
    return ',' + facts.e164.toUtf8() + ',' + (facts.valid ? "true" : "false") + ',' +
        phoneTypeKey(facts.type).toUtf8() + ',' + facts.region.toUtf8() + ',' + location;
}

// The counts format carries only region and type, in that order, after its first_page column.
QByteArray countFacts(const QString& digits)
{
    const PhoneFacts facts = PhoneFactsLookup(u"US"_s).facts(digits, digits);
    return '\t' + facts.region.toUtf8() + '\t' + phoneTypeKey(facts.type).toUtf8();
}

} // namespace

// One invocation of the tool over documents in a folder of its own, with standard output and standard error
// caught in buffers. The documents must come out unchanged.
class ToolFixture
{
public:
    // The buffers are opened in the constructor body, after tool was built from them, but before
    // any run can write to them.
    ToolFixture()
    {
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
    }

    // The name may hold subfolders, as in "tree/deeper/c.pdf". The result is under docs whether or
    // not the file exists yet.
    QString path(const QString& name) const { return docs.filePath(name); }

    // Makes missing parent folders first, then writes one page holding the lines, because {lines}
    // is a list of one page. A write failure aborts the whole program, since later comparisons
    // would be meaningless.
    QString textPdf(const QString& name, const QStringList& lines)
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        if (!writeTextPdf(file, {lines}))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

    // Runs the tool with arguments (without the program name) and returns its exit status, -1 when it never ended.
    int run(const QStringList& arguments)
    {
        // The snapshot before and after the run enforces the fixture's rule that documents come
        // out unchanged. It is skipped when the run times out and -1 is returned.
        const FolderSnapshot before = FolderSnapshot::take(docs.path());
        // The spy exists before start(), so a finished signal emitted while start() runs is still
        // recorded.
        QSignalSpy finished(&tool, &CommandLineTool::finished);
        // A value from start() means the run ended at once, as usage errors do. An empty optional
        // means the result comes later through finished.
        std::optional<int> status = tool.start(QStringList{u"dialgleaner-cli"_s} + arguments);
        if (!status) {
            // Two minutes. Returning -1 lets the caller's QCOMPARE fail with a readable mismatch
            // instead of hanging.
            if (!finished.wait(120000))
                return -1;
            // The first argument of the first finished emission is the exit status.
            status = finished.at(0).at(0).toInt();
        }
        const FolderSnapshot after = FolderSnapshot::take(docs.path());
        if (!(after == before))
            qFatal("documents changed:\n%s", qPrintable(after.differencesFrom(before)));
        return *status;
    }

    // Gives a document the name of these bytes inside the folder, as an old archive unpacked here would.
    QString rawName(const QString& made, const QByteArray& name)
    {
        // The target is built from bytes and renamed with std::rename, so the raw name is never
        // turned into text on the way.
        const QByteArray target = encodeFileName(docs.path()) + '/' + name;
        if (std::rename(encodeFileName(made).constData(), target.constData()) != 0)
            qFatal("cannot rename %s", made.toUtf8().constData());
        // Kept so the destructor can unlink the name. QTemporaryDir would not reach it.
        m_rawNames.prepend(target);
        // Returns the name as the tool's own decodeFileName gives it, so a test can pass it on the
        // command line and reach the same bytes.
        return decodeFileName(target);
    }

    // The destructor body runs before the members are destroyed, so the raw names are gone before
    // docs removes its folder.
    ~ToolFixture()
    {
        // QTemporaryDir cannot remove names it cannot decode.
        for (const QByteArray& name : std::as_const(m_rawNames))
            ::unlink(name.constData());
    }

    // Every document of a run lives below this folder. It is the folder the before-and-after
    // snapshots cover.
    QTemporaryDir docs;
    QList<QByteArray> m_rawNames;
    QBuffer out;
    QBuffer err;
    // Declared last, so it is built after out and err and destroyed before them. The buffers it
    // writes to outlive it.
    CommandLineTool tool{out, err};
};

class TestCommandLineTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // With no pdftotext, every test of the class is skipped, not only the ones that choose it
        // as converter.
        if (Converter::locate().isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // One test writes the window's settings to show that the tool ignores them: never the user's own.
        QVERIFY(m_config.isValid());
        // Qt on Unix reads QSettings from XDG_CONFIG_HOME. Settings made by later tests therefore
        // land in m_config, which is removed with the test object.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    // Runs before each test function. The pattern matches any text, so any warning the tool logs
    // fails that test.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void filesAndFoldersAreReadInOrder()
    {
        ToolFixture f;
        // Named on the command line after the folder, so its number comes last in the output.
        const QString single = f.textPdf(u"single.pdf"_s, {u"Call 355.650.5551 now"_s});
        f.textPdf(u"tree/b.pdf"_s, {u"Office (212) 555-0199"_s});
        QVERIFY(writeFile(f.path(u"tree/notes.txt"_s), "plain text is read as it is: 855-2880\n"));
        f.textPdf(u"tree/deeper/c.pdf"_s, {u"Fax 555.0123.987"_s});
        // The names starting with "~" or "." and the ".secret" folder hold numbers that the
        // expected output leaves out. The walk passes over them without a word on standard error.
        f.textPdf(u"tree/~lock.pdf"_s, {u"Lock 1112223333"_s});
        f.textPdf(u"tree/.hidden.pdf"_s, {u"Hidden 4445556666"_s});
        QVERIFY(QDir().mkpath(f.path(u"tree/.secret"_s)));
        f.textPdf(u"tree/.secret/d.pdf"_s, {u"Secret 7778889999"_s});

        // "--" ends the options, so the paths after it are read as paths. The trailing slash on
        // "tree/" still names the folder.
        QCOMPARE(f.run({u"-l"_s, u"7,10"_s, u"--"_s, f.path(u"tree/"_s), single}), 0);
        // Traced order: tree's own files b.pdf and notes.txt first, then deeper/c.pdf from its
        // subfolder, then single.pdf. "555.0123.987" gives ten digits and "855-2880" gives seven,
        // matching -l 7,10.
        QCOMPARE(f.out.data(), "2125550199\n8552880\n5550123987\n3556505551\n");
        QCOMPARE(f.err.data(), QByteArray());
    }

    void listedFilesAreThoseARunReads_data()
    {
        QTest::addColumn<QStringList>("walk");
        QTest::addColumn<QStringList>("listed"); // below the fixture's folder
        // The folder's walk excludes .hidden.pdf, and the file whose name holds a line feed is
        // still listed.
        QTest::newRow("plain walk") << QStringList()
                                    << QStringList{u"tree/b.pdf"_s, u"tree/deeper/c.pdf"_s, u"tree/notes.txt"_s,
                                                   u"tree/line\nbreak.pdf"_s, u"single.pdf"_s};
        // --hidden takes .hidden.pdf in. "--max-depth 1" leaves deeper/c.pdf out, "-g *.pdf" drops
        // notes.txt, and "!b.pdf" drops b.pdf. single.pdf is named directly and is still listed.
        QTest::newRow("hidden, one level, globs")
            << QStringList{u"--hidden"_s, u"--max-depth"_s, u"1"_s, u"-g"_s, u"*.pdf"_s, u"-g"_s, u"!b.pdf"_s}
            << QStringList{u"tree/.hidden.pdf"_s, u"tree/line\nbreak.pdf"_s, u"single.pdf"_s};
    }
    void listedFilesAreThoseARunReads()
    {
        QFETCH(QStringList, walk);
        QFETCH(QStringList, listed);
        ToolFixture f;
        const QString single = f.textPdf(u"single.pdf"_s, {u"Call 355.650.5551 now"_s});
        f.textPdf(u"tree/b.pdf"_s, {u"Office (212) 555-0199"_s});
        QVERIFY(writeFile(f.path(u"tree/notes.txt"_s), "plain text is read as it is: 855-2880\n"));
        f.textPdf(u"tree/deeper/c.pdf"_s, {u"Fax 555.0123.987"_s});
        f.textPdf(u"tree/.hidden.pdf"_s, {u"Hidden 4445556666"_s});
        f.textPdf(u"tree/line\nbreak.pdf"_s, {u"Broken 7778889999"_s});
        const QStringList paths{f.path(u"tree"_s), single};

        // -0 ends each name with a NUL byte instead of a line feed. That is what keeps
        // "line\nbreak.pdf" one entry.
        QCOMPARE(f.run(QStringList{u"--list-files"_s, u"-0"_s} + walk + paths), 0);
        QByteArray expected;
        for (const QString& name : listed)
            expected += QFile::encodeName(f.path(name)) + '\0';
        // A walk gives a folder's files in the order of their names.
        QByteArray got = f.out.data();
        // Both sides end with a NUL, so both splits end with an empty element. After sorting,
        // those empty elements sit first on both sides and compare equal.
        QList<QByteArray> gotNames = got.split('\0');
        QList<QByteArray> expectedNames = expected.split('\0');
        std::sort(gotNames.begin(), gotNames.end());
        std::sort(expectedNames.begin(), expectedNames.end());
        QCOMPARE(gotNames, expectedNames);
        QCOMPARE(f.err.data(), QByteArray());

        // The list, read back, makes the same run as the arguments it was made from.
        const QString list = f.path(u"list"_s);
        // The list is written back byte for byte, NULs included. --files-from with -0 reads it in
        // that form.
        QVERIFY(writeFile(list, got));
        ToolFixture direct;
        QCOMPARE(direct.run(QStringList{u"-l"_s, u"7,10"_s} + walk + paths), 0);
        ToolFixture fromList;
        QCOMPARE(fromList.run({u"-l"_s, u"7,10"_s, u"--files-from"_s, list, u"-0"_s}), 0);
        // Without this check, two empty outputs would make the following comparison pass with
        // nothing proven.
        QVERIFY(!direct.out.data().isEmpty());
        QCOMPARE(fromList.out.data(), direct.out.data());

        ToolFixture lines;
        // Without -0, a name is ended by a line feed.
        QCOMPARE(lines.run({u"--list-files"_s, single}), 0);
        QCOMPARE(lines.out.data(), QFile::encodeName(single) + '\n');
    }

    void aResumedRunAddsOnlyToOutputItCanContinue_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("earlier"); // what the output file holds; a report says a.pdf was read
        QTest::addColumn<QByteArray>("refusal"); // after "cannot add to OUT: "; empty when the run goes on
        QTest::addColumn<QByteArray>("after");

        const QByteArray tsvHeading =
            "number\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tlocation\n";
        // The earlier file ends in the half line "855". It is dropped and the whole line kept.
        // a.pdf is passed over as read, so b.txt's 8552881 is the only new line.
        QTest::newRow("lines, the line a kill cut off removed")
            << QStringList{u"-l7"_s} << QByteArray("8552880\n855") << QByteArray() << QByteArray("8552880\n8552881\n");
        // The heading already in the file is not written again. Only b.txt's line follows it, with
        // %B replaced by its path in the test.
        QTest::newRow("tsv, its heading once")
            << QStringList{u"-l7"_s, u"--format"_s, u"tsv"_s} << tsvHeading << QByteArray()
            << tsvHeading + "8552881\t%B\t%B\t\t1\t\t1\tDesk 855-2881" + tabFacts(u"8552881"_s) + '\n';
        // A tsv heading under a jsonl run is refused, and the earlier file stays as it was.
        QTest::newRow("output of another format")
            << QStringList{u"-l7"_s, u"--format"_s, u"jsonl"_s} << tsvHeading
            << QByteArray("it holds output of another form than this run writes (its --format and --match)")
            << tsvHeading;
        // With --match phone the tsv heading has other columns, as
        // phoneMatchingGivesE164WithTheWrittenForm shows. The plain heading therefore counts as
        // another form.
        QTest::newRow("tsv of phone numbers")
            << QStringList{u"--match"_s, u"phone"_s, u"--format"_s, u"tsv"_s} << tsvHeading
            << QByteArray("it holds output of another form than this run writes "
                          "(its --format and --match)")
            << tsvHeading;
        // Counts refuses to resume even when the earlier file is empty.
        QTest::newRow("counts, written at the end")
            << QStringList{u"-l7"_s, u"--format"_s, u"counts"_s} << QByteArray()
            << QByteArray("the counts format is written whole at the end of a run") << QByteArray();
        // With -u, the earlier 8552880 could be written again, so the run is refused.
        QTest::newRow("unique") << QStringList{u"-l7"_s, u"-u"_s} << QByteArray("8552880\n")
                                << QByteArray("with -u a number that an earlier run wrote would be written again")
                                << QByteArray("8552880\n");
    }

    // The output of a resumed run goes after the earlier run's only when it is the same form and the lines go on it;
    // otherwise nothing is read or written, the report included.
    void aResumedRunAddsOnlyToOutputItCanContinue()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, earlier);
        QFETCH(QByteArray, refusal);
        QFETCH(QByteArray, after);
        ToolFixture f;
        const QString a = f.textPdf(u"a.pdf"_s, {u"Desk 855-2880"_s});
        const QString b = f.path(u"b.txt"_s);
        QVERIFY(writeFile(b, "Desk 855-2881\n"));
        QTemporaryDir work;
        const QString output = work.filePath(u"out"_s);
        QVERIFY(writeFile(output, earlier));
        const QString report = work.filePath(u"report"_s);
        // One report record saying a.pdf was read. With --skip-done it keeps a.pdf out of the
        // resumed run.
        const QByteArray reportLine = "{\"member\":[],\"path\":\"" + a.toUtf8() + "\",\"status\":\"read\"}\n";
        QVERIFY(writeFile(report, reportLine));

        // The same file serves as --report and --skip-done, as a resumed shard would use it. Both
        // documents go to -o output.
        const int status =
            f.run(options + QStringList{u"--report"_s, report, u"--skip-done"_s, report, u"-o"_s, output, a, b});
        // %B stands for b's path, which is known only now. Rows without it are unchanged by the
        // replace.
        after.replace("%B", b.toUtf8());
        QCOMPARE(readFile(output), after);
        if (refusal.isEmpty()) {
            QCOMPARE(status, 0);
            // Two lines: the old a.pdf record and the new one for b.txt. The skipped a.pdf gets no
            // second line.
            QCOMPARE(readFile(report).count('\n'), 2);
        } else {
            // A refusal is a usage error: status 2 and the help hint. The report is left byte for
            // byte, as the next comparison checks.
            QCOMPARE(status, 2);
            QCOMPARE(f.err.data(),
                     "dialgleaner-cli: cannot add to " + output.toUtf8() + ": " + refusal +
                         ".\nTry 'dialgleaner-cli --help'.\n");
            QCOMPARE(readFile(report), reportLine);
        }
    }

    // Each file gets its line as it finishes; a report cut short by a kill lets the next run resume after the
    // files it says were read whole.
    void theReportTellsEachFileAndAResumedRunSkipsThoseReadWhole()
    {
        ToolFixture f;
        const QString good = f.textPdf(u"good.pdf"_s, {u"855-2880 and 855-2881"_s});
        const QString plain = f.textPdf(u"plain.pdf"_s, {u"855-2882"_s});
        const QString locked = f.path(u"locked.pdf"_s);
        // An empty string from encryptPdf means success. The user password "pw" is never given to
        // the tool, so locked.pdf stays unreadable.
        QCOMPARE(encryptPdf(plain, locked, u"pw"_s, u"owner"_s), QString());
        const QString missing = f.path(u"missing.pdf"_s);
        QVERIFY(writeFile(f.path(u"odd/a > b.txt"_s), "Desk 855-2883\n"));
        // A file whose first bytes the report later calls of kind "other".
        QVERIFY(writeFile(f.path(u"odd/song.ogg"_s), QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0", 14)));
        QTemporaryDir reports;
        const QString report = reports.filePath(u"run.jsonl"_s);

        // The first run of a shard names the report it will write as the one to resume from.
        QCOMPARE(
            f.run({u"-l7"_s, u"--skip-done"_s, report, u"--report"_s, report, good, locked, missing, f.path(u"odd"_s)}),
            1);
        // Traced: good.pdf gives two numbers, "a > b.txt" in odd gives 8552883, and song.ogg gives
        // none. Status 1 comes from locked.pdf and missing.pdf.
        QCOMPARE(f.out.data(), "8552880\n8552881\n8552883\n");
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        QList<QJsonObject> lines;
        for (const QByteArray& line : written.split('\n')) {
            if (!line.isEmpty())
                lines.append(QJsonDocument::fromJson(line).object());
        }
        // Five records in argument order: good, locked, missing, then odd's two files in name
        // order, "a > b.txt" before "song.ogg".
        QCOMPARE(lines.size(), 5);
        // Returns a QJsonValue, so a missing key and a null key both need the explicit contains()
        // checks used below.
        const auto field = [&lines](int line, const char* name) { return lines[line].value(QLatin1StringView(name)); };
        QCOMPARE(field(0, "file").toString(), good);
        QCOMPARE(field(0, "path").toString(), good);
        QCOMPARE(field(0, "member").toArray(), QJsonArray());
        QCOMPARE(field(0, "status").toString(), u"read"_s);
        QCOMPARE(field(0, "numbers").toInt(), 2);
        QCOMPARE(field(0, "pages").toInt(), 1);
        QCOMPARE(field(0, "kind").toString(), u"pdf"_s);
        QVERIFY(!lines[0].contains(u"reason"_s));
        QCOMPARE(field(1, "kind").toString(), u"pdf"_s);
        // The kind key is present but null for a file that was never opened, so it is not mistaken
        // for an absent key.
        QVERIFY(lines[2].contains(u"kind"_s) && field(2, "kind").isNull()); // never opened
        QCOMPARE(field(3, "kind").toString(), u"text"_s);
        QCOMPARE(field(4, "kind").toString(), u"other"_s);
        QCOMPARE(field(1, "status").toString(), u"unreadable"_s);
        QCOMPARE(field(1, "reason_code").toString(), u"password"_s);
        QCOMPARE(field(1, "reason").toString(), u"password protected or text is protected."_s);
        QCOMPARE(field(1, "numbers").toInt(), 0);
        QCOMPARE(field(2, "reason_code").toString(), u"not_found"_s);
        QCOMPARE(field(2, "reason").toString(), u"file not found."_s);
        // A real name that holds " > " is written escaped in file, and exact in path.
        QCOMPARE(field(3, "path").toString(), f.path(u"odd/a > b.txt"_s));
        QCOMPARE(field(3, "file").toString(), f.path(u"odd/a \\> b.txt"_s));
        QCOMPARE(field(3, "numbers").toInt(), 1);
        QCOMPARE(field(4, "status").toString(), u"skipped"_s);
        QCOMPARE(field(4, "reason_code").toString(), u"other_kind"_s);

        // A run killed while it wrote its third line: the files of whole lines that were read are left out, the
        // half line is passed over, and the new lines follow the old.
        const QByteArray cut = written.left(written.indexOf('\n', written.indexOf('\n') + 1) + 1) + "{\"file\":\"";
        QVERIFY(writeFile(report, cut));
        ToolFixture resumed;
        // good.pdf is skipped as read whole. locked.pdf was unreadable, so its record does not
        // mark it done, and it is opened again with missing.pdf and odd.
        QCOMPARE(resumed.run({u"-l7"_s, u"--skip-done"_s, report, u"--report"_s, report, good, locked, missing,
                              f.path(u"odd"_s)}),
                 1);
        QCOMPARE(resumed.out.data(), "8552883\n");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> after = file.readAll().split('\n');
        // Eight pieces mean the tool began a new line after the half record. Had it appended
        // straight after the half record, the first new record would have merged with it.
        QCOMPARE(after.size(), 2 + 1 + 4 + 1); // the two old lines, the half one, four new, and the end
        // The piece after the half record is the first new record, which is locked.pdf, the first
        // file still to do.
        QCOMPARE(QJsonDocument::fromJson(after[3]).object().value(u"path"_s).toString(), locked);

        // The list of files left to read is what --list-files prints with the same arguments.
        ToolFixture listed;
        // Status 0 although missing.pdf does not exist: listing does not open the files. good.pdf
        // is left out because the report says it was read.
        QCOMPARE(listed.run({u"--list-files"_s, u"--skip-done"_s, report, good, missing}), 0);
        QCOMPARE(listed.out.data(), QFile::encodeName(missing) + '\n');
    }

    void unreadableFilesGoToStandardErrorInFileOrder()
    {
        ToolFixture f;
        const QString good = f.textPdf(u"good.pdf"_s, {u"855-2880"_s});
        QVERIFY(QDir().mkpath(f.path(u"folder"_s)));
        QVERIFY(writeImagePdf(f.path(u"folder/scan.pdf"_s), 1));
        const QString plain = f.textPdf(u"plain.pdf"_s, {u"855-2881"_s});
        const QString locked = f.path(u"locked.pdf"_s);
        QCOMPARE(encryptPdf(plain, locked, u"pw"_s, u"owner"_s), QString());
        const QString missing = f.path(u"missing.pdf"_s);

        // "folder//" is shown below as "folder/scan.pdf" with one slash, so doubled slashes do not
        // reach the printed name. The order of standard error follows the arguments: missing, the
        // folder's scan, locked.
        QCOMPARE(f.run({u"-l7"_s, missing, f.path(u"folder//"_s), locked, good}), 1);
        QCOMPARE(f.out.data(), "8552880\n");
        QCOMPARE(f.err.data(),
                 QFile::encodeName(missing) + "  - file not found.\n" +
                     QFile::encodeName(f.path(u"folder/scan.pdf"_s)) + R1 + '\n' + QFile::encodeName(locked) + R2 +
                     '\n');
    }

    void filesOfOtherKindsAreCountedInFoldersAndNamedWhenListed()
    {
        ToolFixture f;
        // A ".md" file is still read as text: its number is the one in the output.
        QVERIFY(writeFile(f.path(u"mixed/notes.md"_s), "Desk 855-2880\n"));
        const QString program = f.path(u"mixed/tool"_s);
        QVERIFY(writeFile(program,
                          QByteArray("\x7f"
                                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0",
                                     18)));
        QVERIFY(writeFile(f.path(u"mixed/deeper/song.ogg"_s), QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0", 14)));

        // Status 0 although two files were skipped. Skipping unknown kinds inside a folder is not
        // a failure, only a count on standard error.
        QCOMPARE(f.run({u"-l7"_s, f.path(u"mixed"_s)}), 0);
        QCOMPARE(f.out.data(), "8552880\n");
        QCOMPARE(f.err.data(), QByteArray("2 files of other kinds were skipped.\n"));

        ToolFixture named;
        // The same kind of file named on the command line is an error, status 1, and is reported
        // by name.
        QCOMPARE(named.run({u"-l7"_s, program}), 1);
        QCOMPARE(named.err.data(), QFile::encodeName(program) + "  - not a kind of document Dialgleaner reads.\n");
    }

    void formats_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("output");

        const QStringList numbers{u"855-2880 and 355.650.5551"_s, u"again 855-2880"_s};
        // Plain lines keep duplicates in file order: 8552880 appears twice.
        QTest::newRow("lines") << QStringList() << numbers << QByteArray("8552880\n3556505551\n8552880\n");
        QTest::newRow("lines, unique") << QStringList{u"-u"_s} << numbers << QByteArray("8552880\n3556505551\n");
        // Commas ends every number but the last with a comma, and every line with CR LF.
        QTest::newRow("comma-delimited") << QStringList{u"--format"_s, u"commas"_s} << numbers
                                         << QByteArray("8552880,\r\n3556505551,\r\n8552880\r\n");
        QTest::newRow("comma-delimited, unique")
            << QStringList{u"--unique"_s, u"--format=commas"_s} << numbers << QByteArray("8552880,\r\n3556505551\r\n");
        // Traced: the longest entry, 3556505551, is ten characters. "Results" and each 8552880 are
        // padded with three spaces to ten before the tab.
        QTest::newRow("text") << QStringList{u"--format"_s, u"text"_s} << numbers
                              << QByteArray("Results   \t\r\n8552880   \t\r\n3556505551\t\r\n8552880   \t\r\n");
        // Lines and commas write nothing at all when no number is found.
        QTest::newRow("lines, nothing found") << QStringList() << QStringList{u"no numbers"_s} << QByteArray();
        QTest::newRow("comma-delimited, nothing found")
            << QStringList{u"--format"_s, u"commas"_s} << QStringList{u"no numbers"_s} << QByteArray();
        // With no numbers, "Results" is the widest entry, so it gets no padding.
        QTest::newRow("text, nothing found")
            << QStringList{u"--format"_s, u"text"_s} << QStringList{u"no numbers"_s} << QByteArray("Results\t\r\n");
    }

    void formats()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, output);
        ToolFixture f;
        const QString file = f.textPdf(u"a.pdf"_s, lines);
        // -l 7,10 takes both the seven-digit and the ten-digit number. The row's options come
        // before it.
        QCOMPARE(f.run(options + QStringList{u"-l"_s, u"7,10"_s, file}), 0);
        QCOMPARE(f.out.data(), output);
        QCOMPARE(f.err.data(), QByteArray());
    }

    void formatsWithSources_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("output"); // %A and %B stand for the two files' paths

        // Page and line are counted from 1. An empty member array and an empty part mark a plain
        // file with no container.
        const QByteArray json1 = "{\"number\":\"8552880\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],\"page\":1,"
                                 "\"part\":\"\",\"line\":1,\"text\":\"Call 855-2880\"" +
            jsonFacts(u"8552880"_s) + "}\n";
        const QByteArray json2 = "{\"number\":\"3556505551\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],\"page\":2,"
                                 "\"part\":\"\",\"line\":1,"
                                 "\"text\":\"Fax 355.650.5551\"" +
            jsonFacts(u"3556505551"_s) + "}\n";
        const QByteArray json3 = "{\"number\":\"8552880\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],\"page\":2,"
                                 "\"part\":\"\",\"line\":2,\"text\":\"again 855-2880\"" +
            jsonFacts(u"8552880"_s) + "}\n";
        // The quote and the tab of b's text are escaped as JSON requires.
        const QByteArray json4 = "{\"number\":\"8552880\",\"file\":\"%B\",\"path\":\"%B\",\"member\":[],\"page\":1,"
                                 "\"part\":\"\",\"line\":1,\"text\":"
                                 "\"Desk \\\"855-2880\\\"\\tnow\"" +
            jsonFacts(u"8552880"_s) + "}\n";
        const QByteArray json5 = "{\"number\":\"2125550147\",\"file\":\"%B\",\"path\":\"%B\",\"member\":[],\"page\":2,"
                                 "\"part\":\"\",\"line\":1,"
                                 "\"text\":\"Page two 2125550147\"" +
            jsonFacts(u"2125550147"_s) + "}\n";
        const QByteArray tsvHeading =
            "number\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tlocation\n";
        const QByteArray tsv1 = "8552880\t%A\t%A\t\t1\t\t1\tCall 855-2880" + tabFacts(u"8552880"_s) + '\n';
        const QByteArray tsv2 = "3556505551\t%A\t%A\t\t2\t\t1\tFax 355.650.5551" + tabFacts(u"3556505551"_s) + '\n';
        const QByteArray tsv5 = "2125550147\t%B\t%B\t\t2\t\t1\tPage two 2125550147" + tabFacts(u"2125550147"_s) + '\n';
        // In tsv the tab inside b's text is written as a space, so the line keeps thirteen
        // columns. Its quotes stay as they are.
        const QByteArray tsv = tsvHeading + tsv1 + tsv2 + "8552880\t%A\t%A\t\t2\t\t2\tagain 855-2880" +
            tabFacts(u"8552880"_s) + '\n' + "8552880\t%B\t%B\t\t1\t\t1\tDesk \"855-2880\" now" +
            tabFacts(u"8552880"_s) + '\n' + tsv5;
        const QByteArray countsHeading = "number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n";
        // Traced: 8552880 occurs three times, in two files, first on page 1 of %A. The other two
        // numbers occur once each.
        const QByteArray counts = countsHeading + "8552880\t3\t2\t%A\t1" + countFacts(u"8552880"_s) + '\n' +
            "3556505551\t1\t1\t%A\t2" + countFacts(u"3556505551"_s) + '\n' + "2125550147\t1\t1\t%B\t2" +
            countFacts(u"2125550147"_s) + '\n';

        QTest::newRow("jsonl") << QStringList{u"--format"_s, u"jsonl"_s} << json1 + json2 + json3 + json4 + json5;
        // With -u the second and third 8552880 records are dropped, so the first source of each
        // number is the one kept.
        QTest::newRow("jsonl, unique keeps the first source")
            << QStringList{u"-u"_s, u"--format=jsonl"_s} << json1 + json2 + json5;
        QTest::newRow("tsv") << QStringList{u"--format"_s, u"tsv"_s} << tsv;
        QTest::newRow("tsv, unique") << QStringList{u"--format"_s, u"tsv"_s, u"-u"_s}
                                     << tsvHeading + tsv1 + tsv2 + tsv5;
        QTest::newRow("counts") << QStringList{u"--format"_s, u"counts"_s} << counts;
        const QByteArray csvHeading = "number,file,path,member,page,part,line,text,e164,valid,type,region,location\r\n";
        // csv quotes b's text because it holds quotes and a tab, and doubles each quote inside it.
        QTest::newRow("csv") << QStringList{u"--format"_s, u"csv"_s}
                             << csvHeading + "8552880,%A,%A,,1,,1,Call 855-2880" + csvFacts(u"8552880"_s) + "\r\n" +
                "3556505551,%A,%A,,2,,1,Fax 355.650.5551" + csvFacts(u"3556505551"_s) + "\r\n" +
                "8552880,%A,%A,,2,,2,again 855-2880" + csvFacts(u"8552880"_s) + "\r\n" +
                "8552880,%B,%B,,1,,1,\"Desk \"\"855-2880\"\"\tnow\"" + csvFacts(u"8552880"_s) + "\r\n" +
                "2125550147,%B,%B,,2,,1,Page two 2125550147" + csvFacts(u"2125550147"_s) + "\r\n";
        // Length 19 is allowed but matches nothing. csv, tsv and counts still write their
        // headings, while jsonl writes nothing.
        QTest::newRow("csv, nothing found") << QStringList{u"--format"_s, u"csv"_s, u"-l"_s, u"19"_s} << csvHeading;
        // Five occurrences in all across the two files. With -u the count is three distinct
        // numbers, and --format does not change it.
        QTest::newRow("count only") << QStringList{u"-c"_s} << QByteArray("5\n");
        QTest::newRow("count only, unique")
            << QStringList{u"--count-only"_s, u"-u"_s, u"--format=jsonl"_s} << QByteArray("3\n");
        // Counts already gives one line per number, so -u leaves its output as it is.
        QTest::newRow("counts, unique counts every occurrence all the same")
            << QStringList{u"--format"_s, u"counts"_s, u"-u"_s} << counts;
        QTest::newRow("jsonl, nothing found")
            << QStringList{u"--format"_s, u"jsonl"_s, u"-l"_s, u"19"_s} << QByteArray();
        QTest::newRow("tsv, nothing found") << QStringList{u"--format"_s, u"tsv"_s, u"-l"_s, u"19"_s} << tsvHeading;
        QTest::newRow("counts, nothing found")
            << QStringList{u"--format"_s, u"counts"_s, u"-l"_s, u"19"_s} << countsHeading;
    }

    // Standard output gets the lines as each file is done, an output file gets them at the end: the same bytes.
    void formatsWithSources()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, output);
        // A row that sets its own -l keeps it. The others get 7,10.
        const QStringList lengths = options.contains(u"-l"_s) ? QStringList() : QStringList{u"-l"_s, u"7,10"_s};
        // Each row runs twice, to standard output and to a file, and both must give the expected
        // bytes.
        for (const bool toFile : {false, true}) {
            ToolFixture f;
            const QString a = f.path(u"a.pdf"_s);
            // Two pages: one line on the first, two on the second.
            QVERIFY(writeTextPdf(a, {{u"Call 855-2880"_s}, {u"Fax 355.650.5551"_s, u"again 855-2880"_s}}));
            const QString b = f.path(u"b b.txt"_s);
            // The form feed splits the text file into pages, so "Page two" is reported on page 2.
            QVERIFY(writeFile(b, "Desk \"855-2880\"\tnow\n\fPage two 2125550147\n"));
            QTemporaryDir saved;
            const QString target = saved.filePath(u"out"_s);
            const QStringList outputOption = toFile ? QStringList{u"-o"_s, target} : QStringList();

            QCOMPARE(f.run(options + lengths + outputOption + QStringList{a, b}), 0);
            QByteArray expected = output;
            expected.replace("%A", a.toUtf8()).replace("%B", b.toUtf8());
            QCOMPARE(toFile ? readFile(target) : f.out.data(), expected);
            QCOMPARE(f.err.data(), QByteArray());
        }
    }

    void aMemberIsToldFromARealFileOfTheSameName_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("jsonl") << u"jsonl"_s;
        QTest::newRow("tsv") << u"tsv"_s;
        QTest::newRow("csv") << u"csv"_s;
    }

    // Member b.txt of a.zip, and a real file named "a.zip > b.txt" beside it: their file fields differ, and path and
    // member say which is which.
    void aMemberIsToldFromARealFileOfTheSameName()
    {
        QFETCH(QString, format);
        ToolFixture f;
        const QString zip = f.path(u"a.zip"_s);
        // A zip holding b.txt is written by Python's zipfile module. The test fails if Python
        // cannot run.
        QVERIFY(runPython(u"import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('b.txt', 'Desk 855-2880\\n')"_s,
                          {zip}));
        // A real file whose name is what a member's file field would look like, to show the two
        // stay distinguishable.
        const QString real = f.path(u"a.zip > b.txt"_s);
        QVERIFY(writeFile(real, "Desk 855-2881\n"));

        QCOMPARE(f.run({u"-l7"_s, u"--format"_s, format, zip, real}), 0);
        // file, path and member of each number, member joined as tsv and csv join it
        QList<QStringList> places;
        QList<QByteArray> lines = f.out.data().split('\n');
        if (format != u"jsonl"_s)
            lines.removeFirst(); // the heading
        for (QByteArray line : lines) {
            if (line.isEmpty())
                continue;
            if (format == u"jsonl"_s) {
                const QJsonObject object = QJsonDocument::fromJson(line).object();
                QStringList member;
                for (const QJsonValue name : object.value(u"member"_s).toArray())
                    member.append(name.toString());
                places.append(
                    {object.value(u"file"_s).toString(), object.value(u"path"_s).toString(), member.join(u" > "_s)});
            } else {
                // csv ends lines with CR LF. Without the chop, the member field of csv would carry
                // a stray CR.
                if (line.endsWith('\r'))
                    line.chop(1);
                // A plain split is enough here because none of these fields holds a comma or tab.
                const QList<QByteArray> fields = line.split(format == u"tsv"_s ? '\t' : ',');
                places.append(
                    {QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]), QString::fromUtf8(fields[3])});
            }
        }
        // The member's file field is "zip > b.txt". The real file's field escapes its " > " as "
        // \> ", and its member is empty.
        QCOMPARE(places,
                 (QList<QStringList>{{zip + u" > b.txt"_s, zip, u"b.txt"_s},
                                     {f.path(u"a.zip \\> b.txt"_s), real, QString()}}));
    }

    // Numbers whose facts their numbering plans fix: New York's 212, London's 20, toll-free 800, and an area code
    // that cannot begin with 0.
    void phoneFacts_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("output"); // %A stands for the file's path

        QTest::newRow("jsonl") << QStringList{u"--format"_s, u"jsonl"_s}
                               << QByteArray(
                                      "{\"number\":\"2122345678\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],"
                                      "\"page\":1,\"part\":\"\",\"line\":1,"
                                      "\"text\":\"Call (212) 234-5678 or +1 212 234 5678\",\"e164\":\"+12122345678\","
                                      "\"valid\":true,\"type\":\"fixed_line_or_mobile\",\"region\":\"US\","
                                      "\"location\":\"New York, NY\"}\n"
                                      "{\"number\":\"12122345678\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],"
                                      "\"page\":1,\"part\":\"\",\"line\":1,"
                                      "\"text\":\"Call (212) 234-5678 or +1 212 234 5678\",\"e164\":\"+12122345678\","
                                      "\"valid\":true,\"type\":\"fixed_line_or_mobile\",\"region\":\"US\","
                                      "\"location\":\"New York, NY\"}\n"
                                      "{\"number\":\"442079460958\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],"
                                      "\"page\":1,\"part\":\"\",\"line\":2,"
                                      "\"text\":\"London +44 20 7946 0958\",\"e164\":\"+442079460958\","
                                      "\"valid\":true,\"type\":\"fixed_line\",\"region\":\"GB\","
                                      "\"location\":\"London\"}\n"
                                      "{\"number\":\"8002345678\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],"
                                      "\"page\":1,\"part\":\"\",\"line\":3,"
                                      "\"text\":\"Toll free 800 234 5678, not 012 234 5678\",\"e164\":\"+18002345678\","
                                      "\"valid\":true,\"type\":\"toll_free\",\"region\":\"US\","
                                      "\"location\":\"United States\"}\n"
                                      "{\"number\":\"0122345678\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],"
                                      "\"page\":1,\"part\":\"\",\"line\":3,"
                                      "\"text\":\"Toll free 800 234 5678, not 012 234 5678\",\"e164\":\"\","
                                      "\"valid\":false,\"type\":\"\",\"region\":\"\",\"location\":\"\"}\n"
                                      "{\"number\":\"2122345678\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],"
                                      "\"page\":1,\"part\":\"\",\"line\":4,"
                                      "\"text\":\"New York again: 212.234.5678\",\"e164\":\"+12122345678\","
                                      "\"valid\":true,\"type\":\"fixed_line_or_mobile\",\"region\":\"US\","
                                      "\"location\":\"New York, NY\"}\n");
        // --valid-only drops 0122345678 and keeps the repeats.
        QTest::newRow("valid only") << QStringList{u"--valid-only"_s}
                                    << QByteArray("2122345678\n12122345678\n442079460958\n8002345678\n2122345678\n");
        // -u compares digits, so 2122345678 and 12122345678 both stay while the second 2122345678
        // goes.
        QTest::newRow("valid only and unique by digits")
            << QStringList{u"--valid-only"_s, u"-u"_s, u"--format"_s, u"commas"_s}
            << QByteArray("2122345678,\r\n12122345678,\r\n442079460958,\r\n8002345678\r\n");
        // The e164 format keeps valid numbers, and each E.164 form only once.
        QTest::newRow("e164: valid numbers, each once")
            << QStringList{u"--format"_s, u"e164"_s} << QByteArray("+12122345678\n+442079460958\n+18002345678\n");
        QTest::newRow("counts by digits")
            << QStringList{u"--format"_s, u"counts"_s}
            << QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"
                          "2122345678\t2\t1\t%A\t1\tUS\tfixed_line_or_mobile\n"
                          "12122345678\t1\t1\t%A\t1\tUS\tfixed_line_or_mobile\n"
                          "442079460958\t1\t1\t%A\t1\tGB\tfixed_line\n"
                          "8002345678\t1\t1\t%A\t1\tUS\ttoll_free\n"
                          "0122345678\t1\t1\t%A\t1\t\t\n");
        // By E.164, the three writings of the New York number make three occurrences of
        // +12122345678. The invalid number keeps its digits.
        QTest::newRow("counts by E.164") << QStringList{u"--format"_s, u"counts"_s, u"--by-e164"_s}
                                         << QByteArray(
                                                "number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"
                                                "+12122345678\t3\t1\t%A\t1\tUS\tfixed_line_or_mobile\n"
                                                "+442079460958\t1\t1\t%A\t1\tGB\tfixed_line\n"
                                                "+18002345678\t1\t1\t%A\t1\tUS\ttoll_free\n"
                                                "0122345678\t1\t1\t%A\t1\t\t\n");
        // With -l 12 only the twelve digits of the London number match.
        QTest::newRow("tsv, valid only")
            << QStringList{u"--format"_s, u"tsv"_s, u"--valid-only"_s, u"-l"_s, u"12"_s}
            << QByteArray("number\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tlocation\n"
                          "442079460958\t%A\t%A\t\t1\t\t2\tLondon +44 20 7946 "
                          "0958\t+442079460958\ttrue\tfixed_line\tGB\tLondon\n");
    }

    void phoneFacts()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, output);
        // 10, 11 and 12 cover the US numbers with and without the 1 and London's twelve digits.
        const QStringList lengths = options.contains(u"-l"_s) ? QStringList() : QStringList{u"-l"_s, u"10,11,12"_s};
        ToolFixture f;
        const QString a = f.path(u"a.txt"_s);
        QVERIFY(writeFile(a,
                          "Call (212) 234-5678 or +1 212 234 5678\nLondon +44 20 7946 0958\n"
                          "Toll free 800 234 5678, not 012 234 5678\nNew York again: 212.234.5678\n"));
        // --region US is the region for digits written without a "+".
        QCOMPARE(f.run(options + lengths + QStringList{u"--region"_s, u"US"_s, a}), 0);
        QCOMPARE(f.out.data(), QByteArray(output).replace("%A", a.toUtf8()));
        QCOMPARE(f.err.data(), QByteArray());
    }

    // Phone numbers come in their E.164 form, so two writings of one number are one number, with the form each line
    // wrote it in; an account number that reads as a US number is none.
    void phoneMatchingGivesE164WithTheWrittenForm_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("output"); // %A stands for the file's path

        QTest::newRow("lines") << QStringList() << QByteArray("+12122345678\n+12122345678\n+442079460958\n");
        QTest::newRow("unique") << QStringList{u"-u"_s} << QByteArray("+12122345678\n+442079460958\n");
        // -u keeps the first written form. "written" holds the text as it stood, "(0)" and "ext.
        // 12" included, and "extension" holds just the digits after "ext.".
        QTest::newRow("jsonl")
            << QStringList{u"-u"_s, u"--format"_s, u"jsonl"_s}
            << QByteArray("{\"number\":\"+12122345678\",\"written\":\"(212) 234-5678\",\"extension\":\"\","
                          "\"file\":\"%A\",\"path\":\"%A\",\"member\":[],\"page\":1,\"part\":\"\",\"line\":1,"
                          "\"text\":\"Call (212) 234-5678 or +1 212 234 5678\"" +
                          jsonFacts(u"+12122345678"_s) +
                          "}\n{\"number\":\"+442079460958\",\"written\":\"+44 (0)20 7946 0958 ext. 12\","
                          "\"extension\":\"12\",\"file\":\"%A\",\"path\":\"%A\",\"member\":[],\"page\":1,\"part\":\"\","
                          "\"line\":3,"
                          "\"text\":\"London +44 (0)20 7946 0958 ext. 12\"" +
                          jsonFacts(u"+442079460958"_s) + "}\n");
        QTest::newRow("tsv")
            << QStringList{u"-u"_s, u"--format"_s, u"tsv"_s}
            << "number\twritten\textension\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tloca"
               "tion\n"
               "+12122345678\t(212) 234-5678\t\t%A\t%A\t\t1\t\t1\tCall (212) 234-5678 or +1 212 234 5678" +
                tabFacts(u"+12122345678"_s) +
                "\n+442079460958\t+44 (0)20 7946 0958 ext. 12\t12\t%A\t%A\t\t1\t\t3\tLondon +44 (0)20 7946 0958 ext. "
                "12" +
                tabFacts(u"+442079460958"_s) + '\n';
        // Counts without -u totals the two writings as two occurrences of one number.
        QTest::newRow("counts") << QStringList{u"--format"_s, u"counts"_s}
                                << QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"
                                              "+12122345678\t2\t1\t%A\t1\tUS\tfixed_line_or_mobile\n"
                                              "+442079460958\t1\t1\t%A\t1\tGB\tfixed_line\n");
    }

    void phoneMatchingGivesE164WithTheWrittenForm()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, output);
        ToolFixture f;
        const QString a = f.path(u"a.txt"_s);
        QVERIFY(writeFile(a,
                          "Call (212) 234-5678 or +1 212 234 5678\nAccount 12345678901\n"
                          "London +44 (0)20 7946 0958 ext. 12\n"));
        QCOMPARE(f.run(options + QStringList{u"--match"_s, u"phone"_s, u"--region"_s, u"US"_s, a}), 0);
        QCOMPARE(f.out.data(), QByteArray(output).replace("%A", a.toUtf8()));
        QCOMPARE(f.err.data(), QByteArray());
    }

    // The "+" before a number tells its country, and digits without one are read in the region alone: under DE the
    // first is a German mobile, not a number in Leer, and the account number no US number.
    void aNumberWrittenInternationallyKeepsItsCountry()
    {
        ToolFixture f;
        const QString a = f.path(u"a.txt"_s);
        QVERIFY(writeFile(a, "Mobil +49 1512 3456789\nAccount 12345678901\nBerlin 030 12345678\n"));
        // Lengths 11 and 13 count digits: 4915123456789 has thirteen, while 12345678901 and
        // 03012345678 have eleven.
        QCOMPARE(f.run({u"--region"_s, u"DE"_s, u"--format"_s, u"counts"_s, u"-l"_s, u"11,13"_s, a}), 0);
        // The number written with "+49" is a German mobile. 12345678901 has no region or type
        // under DE. 030 12345678 is read in DE as a fixed line.
        QCOMPARE(f.out.data(),
                 QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"
                            "4915123456789\t1\t1\t" +
                            a.toUtf8() +
                            "\t1\tDE\tmobile\n"
                            "12345678901\t1\t1\t" +
                            a.toUtf8() +
                            "\t1\t\t\n"
                            "03012345678\t1\t1\t" +
                            a.toUtf8() + "\t1\tDE\tfixed_line\n"));
    }

    void aNameThatIsNotUtf8KeepsItsBytesInTheOutput()
    {
        ToolFixture f;
        // A name whose bytes are not valid UTF-8, as the test's name says.
        const QByteArray nameBytes = QFile::encodeName(f.path(u"old"_s)) + "/caf\xe9.txt";
        const QString name = decodeFileName(nameBytes);
        // The test depends on the name surviving a decode and encode round trip. The check skips
        // where it does not.
        if (encodeFileName(name) != nameBytes)
            QSKIP("file names that are not valid UTF-8 cannot be carried yet");
        {
            // Written by its bytes: QFile would take the name as text.
            QVERIFY(QDir().mkpath(f.path(u"old"_s)));
            // std::ofstream opens the name by its bytes.
            std::ofstream file(nameBytes.constData(), std::ios::binary);
            file << "Tel. 855-2880\n";
            QVERIFY(file.good());
        }
        // The byte that is not UTF-8 is shown as the replacement character in the text fields.
        const QByteArray shown = QFile::encodeName(f.path(u"old"_s)) + "/caf\xef\xbf\xbd.txt";

        // The temporary folder removes its files by name as text, which cannot reach this one.
        const auto removeFile = qScopeGuard([&] { ::unlink(nameBytes.constData()); });
        QCOMPARE(f.run({u"-l7"_s, u"--format"_s, u"jsonl"_s, f.path(u"old"_s)}), 0);
        // file_bytes and path_bytes carry the exact name in base64, so a reader can rebuild a name
        // the text fields could not show.
        QCOMPARE(f.out.data(),
                 "{\"number\":\"8552880\",\"file\":\"" + shown + "\",\"file_bytes\":\"" + nameBytes.toBase64() +
                     "\",\"path\":\"" + shown + "\",\"path_bytes\":\"" + nameBytes.toBase64() +
                     "\",\"member\":[],\"page\":1,\"part\":\"\",\"line\":1,\"text\":\"Tel. 855-2880\"" +
                     jsonFacts(u"8552880"_s) + "}\n");
    }

    void passwordFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("reason");
        // Only the first line is the password. The second line is ignored.
        QTest::newRow("right password") << QByteArray("open sesame\nsecond line\n") << 0 << QByteArray("8552880\n")
                                        << QByteArray();
        // The CR before the LF is not part of the password.
        QTest::newRow("line ends with CR LF")
            << QByteArray("open sesame\r\n") << 0 << QByteArray("8552880\n") << QByteArray();
        QTest::newRow("no line break") << QByteArray("open sesame") << 0 << QByteArray("8552880\n") << QByteArray();
        QTest::newRow("wrong password") << QByteArray("open says me\n") << 1 << QByteArray() << R3;
        // The password on the second line is never tried: the empty first line counts as no
        // password, hence R2 and not R3.
        QTest::newRow("empty first line") << QByteArray("\nopen sesame\n") << 1 << QByteArray() << R2;
    }

    void passwordFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, reason);
        ToolFixture f;
        const QString plain = f.textPdf(u"plain.pdf"_s, {u"855-2880"_s});
        const QString locked = f.path(u"locked.pdf"_s);
        QCOMPARE(encryptPdf(plain, locked, u"open sesame"_s, u"owner"_s), QString());
        // With plain.pdf gone, 8552880 in the output can only come from locked.pdf.
        QVERIFY(QFile::remove(plain));
        QTemporaryDir secrets;
        // The password file lies outside docs, so reading it is not among the documents the
        // fixture watches.
        const QString passwordFile = secrets.filePath(u"password"_s);
        QVERIFY(writeFile(passwordFile, content));

        QCOMPARE(f.run({u"-l7"_s, u"--password-file"_s, passwordFile, locked}), status);
        QCOMPARE(f.out.data(), output);
        QCOMPARE(f.err.data(), reason.isEmpty() ? QByteArray() : QFile::encodeName(locked) + reason + '\n');
    }

    void failuresBeforeTheRunEndTheWork_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("firstErrorLine");
        // Status 2 for usage errors. The valid range of lengths is given in the message as 5 to
        // 20.
        QTest::newRow("length outside 5 to 20")
            << QStringList{u"-l"_s, u"4"_s, u"a.pdf"_s} << 2 << u"dialgleaner-cli: The length 4 is outside 5 to 20."_s;
        QTest::newRow("unknown option") << QStringList{u"--password=x"_s, u"a.pdf"_s} << 2
                                        << u"dialgleaner-cli: Unknown option 'password'."_s;
        QTest::newRow("no path") << QStringList{u"-u"_s} << 2 << u"dialgleaner-cli: No PATH given."_s;
        // Status 3 for a failure outside the arguments. Such a failure gets no help hint, as
        // checked below.
        QTest::newRow("password file missing")
            << QStringList{u"--password-file"_s, u"/nonexistent/pw"_s, u"a.pdf"_s} << 3
            << u"dialgleaner-cli: Cannot read the password file /nonexistent/pw: No such file"_s;
    }

    void failuresBeforeTheRunEndTheWork()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, firstErrorLine);
        ToolFixture f;
        QCOMPARE(f.run(arguments), status);
        QCOMPARE(f.out.data(), QByteArray());
        const QString err = QString::fromUtf8(f.err.data());
        QCOMPARE(err.section(u'\n', 0, 0), firstErrorLine);
        // A usage error says where to read the usage after its one line.
        QCOMPARE(err.mid(firstErrorLine.size() + 1), status == 2 ? u"Try 'dialgleaner-cli --help'.\n"_s : QString());
    }

    void helpAndVersionGoToStandardOutput()
    {
        ToolFixture help;
        QCOMPARE(help.run({u"--help"_s}), 0);
        // --help prints CliOptions::usage() to standard output byte for byte.
        QCOMPARE(QString::fromUtf8(help.out.data()), CliOptions::usage());
        ToolFixture version;
        // The extra path after --version is not read, and standard error stays empty.
        QCOMPARE(version.run({u"--version"_s, u"ignored.pdf"_s}), 0);
        QVERIFY(version.out.data().startsWith("dialgleaner-cli "));
        QCOMPARE(version.err.data(), QByteArray());
    }

    void missingConverterMattersOnlyWhenChosen_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // With the tool's own readers a missing pdftotext changes nothing: 8552880 is found,
        // status 0.
        QTest::newRow("own readers") << QStringList{} << 0 << QByteArray("8552880\n") << QByteArray();
        // Nothing is reported unreadable for want of it.
        QTest::newRow("pdftotext chosen") << QStringList{u"--converter"_s, u"pdftotext"_s} << 3 << QByteArray()
                                          << QByteArray("dialgleaner-cli: pdftotext was not found. Install the "
                                                        "package poppler-utils.\n");
    }

    void missingConverterMattersOnlyWhenChosen()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        ToolFixture f;
        const QString file = f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        const QByteArray saved = qgetenv("DIALGLEANER_PDFTOTEXT");
        // The environment variable points the converter lookup at a path that does not exist.
        qputenv("DIALGLEANER_PDFTOTEXT", "/nonexistent/pdftotext");
        const int ran = f.run(QStringList{u"-l7"_s} + options + QStringList{file});
        // Restored before the comparisons, so a failed QCOMPARE, which returns at once, cannot
        // leave the override for later tests.
        qputenv("DIALGLEANER_PDFTOTEXT", saved);
        QCOMPARE(ran, status);
        QCOMPARE(f.out.data(), out);
        QCOMPARE(f.err.data(), err);
    }

    void defaultLengthsAreTenAndElevenWhateverTheWindowTicked()
    {
        ToolFixture f;
        // Without -l, the seven-digit 855-2880 is not matched, while the ten- and eleven-digit
        // numbers are.
        const QString file = f.textPdf(u"a.pdf"_s, {u"855-2880 or 355.650.5551 or 0800-123-4567"_s});
        QCOMPARE(f.run({file}), 0);
        QCOMPARE(f.out.data(), "3556505551\n08001234567\n");

        // These settings go to the folder set by initTestCase. The second run's same output shows
        // the tool does not read them.
        Settings settings;
        settings.setLoads(u"4"_s);
        settings.setPhoneLength(2, 1);
        settings.setPhoneLength(5, 0);
        ToolFixture again;
        QCOMPARE(again.run({file}), 0);
        QCOMPARE(again.out.data(), "3556505551\n08001234567\n");
    }

    void outputFileReplacesAnOldOneOnlyWhenWholeyWritten()
    {
        ToolFixture f;
        const QString file = f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        QTemporaryDir target;
        const QString output = target.filePath(u"numbers.csv"_s);
        // The old file holds three numbers of an earlier commas run, so it may be replaced.
        QVERIFY(writeFile(output, "3556505551,\r\n2125550147,\r\n8552880\r\n"));
        QCOMPARE(f.run({u"-l7"_s, u"-o"_s, output, u"--format"_s, u"commas"_s, file}), 0);
        QCOMPARE(f.out.data(), QByteArray());
        // Replaced, not added to. A single number gets no trailing comma.
        QCOMPARE(readFile(output), "8552880\r\n");
        // Listing hidden files too shows that no temporary file was left beside the output.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"numbers.csv"_s});

        EnforcedPermissions permissions;
        if (!permissions.isActive())
            QSKIP("file permissions cannot be enforced here");
        // The folder now allows reading and entering but not writing, so the output cannot be
        // replaced.
        QVERIFY(QFile::setPermissions(target.path(), QFile::ReadOwner | QFile::ExeOwner));
        ToolFixture refused;
        const int status = refused.run({u"-l7"_s, u"-o"_s, output, u"--format"_s, u"commas"_s, file});
        // Write permission is restored before the comparisons, so QTemporaryDir can remove the
        // folder even when a check fails.
        QFile::setPermissions(target.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(status, 3);
        QVERIFY(refused.err.data().startsWith("dialgleaner-cli: Cannot write " + QFile::encodeName(output) + ": "));
        // The refused run left the earlier output as it was.
        QCOMPARE(readFile(output), "8552880\r\n");
    }

    // A file is replaced by the output only when it is empty or holds what an earlier run wrote in the same format:
    // a document named by -o by mistake is kept, and nothing is read.
    void outputReplacesOnlyAnEarlierOutput_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<bool>("replaced");
        const QStringList lines;
        const QStringList csv{u"--format=csv"_s};
        // An empty file counts as an earlier output of any format.
        QTest::newRow("empty") << lines << QByteArray() << true;
        QTest::newRow("lines") << lines << QByteArray("8552880\n2125550147\n") << true;
        // A lone count from -c counts as an earlier output.
        QTest::newRow("count") << QStringList{u"-c"_s} << QByteArray("12\n") << true;
        // The csv, tsv and counts rows hold only their headings, which is enough to be recognised.
        QTest::newRow("csv") << csv
                             << QByteArray(
                                    "number,file,path,member,page,part,line,text,e164,valid,type,region,location\r\n")
                             << true;
        QTest::newRow("tsv")
            << QStringList{u"--format=tsv"_s}
            << QByteArray("number\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tlocation\n")
            << true;
        QTest::newRow("counts") << QStringList{u"--format=counts"_s}
                                << QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n")
                                << true;
        // A jsonl record needs a "number" key. The "JSON without a number" row below is refused.
        QTest::newRow("jsonl") << QStringList{u"--format=jsonl"_s}
                               << QByteArray("{\"number\":\"8552880\",\"file\":\"a.pdf\",\"page\":1}\n") << true;
        QTest::newRow("text") << QStringList{u"--format=text"_s} << QByteArray("Results   \t\r\n2125550147\t\r\n")
                              << true;
        QTest::newRow("commas") << QStringList{u"--format=commas"_s} << QByteArray("8552880,\r\n2125550147\r\n")
                                << true;
        QTest::newRow("e164") << QStringList{u"--format=e164"_s} << QByteArray("+12125550147\n") << true;

        QTest::newRow("a PDF") << lines << QByteArray("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n") << false;
        QTest::newRow("a zip") << csv << QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10) << false;
        // A line of text with a number in it is not an earlier list of numbers.
        QTest::newRow("a note") << lines << QByteArray("call 855-2880\n") << false;
        // A count line under a list of numbers mixes two forms and is refused.
        QTest::newRow("a count under a number list") << lines << QByteArray("8552880\n12 numbers\n") << false;
        // Text-format output is refused when the run writes lines.
        QTest::newRow("output of another format") << lines << QByteArray("Results   \t\r\n2125550147\t\r\n") << false;
        QTest::newRow("JSON without a number")
            << QStringList{u"--format=jsonl"_s} << QByteArray("{\"name\":\"x\"}\n") << false;
        QTest::newRow("a spreadsheet's own csv") << csv << QByteArray("name,phone\r\nDesk,855-2880\r\n") << false;
    }

    void outputReplacesOnlyAnEarlierOutput()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, old);
        QFETCH(bool, replaced);
        ToolFixture f;
        f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        QTemporaryDir target;
        const QString output = target.filePath(u"out"_s);
        QVERIFY(writeFile(output, old));

        // The output lies outside the walked folder, so only its old content decides.
        const int status = f.run(options + QStringList{u"-l7"_s, u"-o"_s, output, f.docs.path()});
        QCOMPARE(f.out.data(), QByteArray());
        if (replaced) {
            QCOMPARE(status, 0);
            QCOMPARE(f.err.data(), QByteArray());
            // The new content must differ. Every replaced row's old bytes differ from the 8552880
            // result in its format.
            QVERIFY(readFile(output) != old);
        } else {
            QCOMPARE(status, 2);
            // This refusal is status 2 without the help hint that other usage errors carry.
            QCOMPARE(f.err.data(),
                     "dialgleaner-cli: would replace " + encodeFileName(output) +
                         ", which is not an earlier output of dialgleaner-cli\n");
            QCOMPARE(readFile(output), old);
        }
        // Whether replaced or refused, the target folder holds only the output file.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out"_s});
    }

    // A walk leaves its own output out; a document of the walked folder named by -o is still no output to replace.
    void outputNamingADocumentOfTheWalkedFolderIsRefused()
    {
        ToolFixture f;
        f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        // The named output is a document of the walked folder. If the walk had merely left it out,
        // the run would go on and overwrite it.
        const QString report = f.textPdf(u"report.pdf"_s, {u"212 555 0147"_s});
        // The fixture fails the test if any file in the folder changed.
        QCOMPARE(f.run({u"-l7"_s, u"-o"_s, report, f.docs.path()}), 2);
        QCOMPARE(f.out.data(), QByteArray());
        QCOMPARE(f.err.data(),
                 "dialgleaner-cli: would replace " + encodeFileName(report) +
                     ", which is not an earlier output of dialgleaner-cli\n");
    }

    // A pipe whose writer never comes, or a device that never ends a line, stops the run within bounds.
    void passwordFileThatGivesNoLineIsRefused_data()
    {
        // %F is replaced in the test by a named pipe it makes.
        QTest::addColumn<QString>("file"); // %F: a named pipe without a writer
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("named pipe, no writer") << u"%F"_s << QByteArray("no line came within 2 seconds");
        QTest::newRow("endless device") << u"/dev/zero"_s << QByteArray("its first line is longer than 64 KiB");
    }
    void passwordFileThatGivesNoLineIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, reason);
        ToolFixture f;
        const QString pdf = f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        QTemporaryDir folder;
        const QString pipe = folder.filePath(u"pipe"_s);
        // Mode 0600 allows the owner only. The pipe is made in every row but used only where %F
        // names it.
        QCOMPARE(::mkfifo(encodeFileName(pipe).constData(), 0600), 0);
        file.replace(u"%F"_s, pipe);
        // The wait is shortened to two seconds so the pipe row ends quickly. The reason text names
        // the same limit.
        f.tool.setPasswordWaitLimit(std::chrono::seconds(2));
        // Status 3 and nothing on standard output: no document was read.
        QCOMPARE(f.run({u"-l7"_s, u"--password-file"_s, file, pdf}), 3);
        QCOMPARE(f.out.data(), QByteArray());
        QCOMPARE(f.err.data(),
                 "dialgleaner-cli: Cannot read the password file " + encodeFileName(file) + ": " + reason + '\n');
    }

    // A document made to look endless is read up to the ceiling of pages, and the run goes on with the next file.
    void aDocumentStopsAtThePageCeiling()
    {
        ToolFixture f;
        const QString endless = f.path(u"endless.txt"_s);
        QByteArray pages;
        // Traced: pages 0 to 100000 make 100001 pages, each holding one number, one more than the
        // ceiling.
        for (int page = 0; page <= 100000; ++page)
            pages += "Call 855-2880\f";
        QVERIFY(writeFile(endless, pages));
        const QString after = f.textPdf(u"after.pdf"_s, {u"355-6505"_s});
        // -c with the ceiling reached on endless.txt gives 100000 numbers, plus one from
        // after.pdf. The reported file makes the status 1.
        QCOMPARE(f.run({u"-l7"_s, u"-c"_s, u"-j1"_s, endless, after}), 1);
        QCOMPARE(f.out.data(), "100001\n");
        QCOMPARE(f.err.data(),
                 encodeFileName(endless) + "  - reading stopped after 100000 pages, the most one document may have.\n");
    }

    // As grep -q does: 0 once a number is found, else 2 when some file could not be read, else 1.
    void quietTellsAnUnreadableFileApart_data()
    {
        QTest::addColumn<QString>("lengths");
        QTest::addColumn<int>("status");
        QTest::newRow("found, one file missing") << u"7"_s << 0;
        // Length 19 finds nothing, and the missing file turns the status into 2 rather than 1.
        QTest::newRow("none found, one file missing") << u"19"_s << 2;
    }
    void quietTellsAnUnreadableFileApart()
    {
        QFETCH(QString, lengths);
        QFETCH(int, status);
        ToolFixture f;
        const QString pdf = f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        QCOMPARE(f.run({u"-q"_s, u"-l"_s, lengths, pdf, f.path(u"missing.pdf"_s)}), status);
        // -q writes nothing to standard output in either row.
        QCOMPARE(f.out.data(), QByteArray());
    }

    void aFolderThatCannotBeReadIsReported_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("named on the command line") << true;
        QTest::newRow("met in a walk") << false;
    }

    void aFolderThatCannotBeReadIsReported()
    {
        QFETCH(bool, named);
        ToolFixture f;
        const QString readable = f.textPdf(u"tree/a.pdf"_s, {u"855-2880"_s});
        f.textPdf(u"tree/locked/b.pdf"_s, {u"855-2881"_s});
        const QString locked = f.path(u"tree/locked"_s);
        // Write permission alone: the folder can be neither listed nor entered.
        QVERIFY(QFile::setPermissions(locked, QFile::WriteOwner));
        EnforcedPermissions permissions;
        const QStringList paths = named ? QStringList{readable, locked} : QStringList{f.path(u"tree"_s)};
        // -2 marks a run that did not happen, so the permissions can be restored before the skip
        // or any comparison.
        const int status = permissions.isActive() ? f.run(QStringList{u"-l7"_s} + paths) : -2;
        // Restored before the checks, so a failure does not leave a folder QTemporaryDir cannot
        // remove.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (status == -2)
            QSKIP("file permissions cannot be enforced here");
        // Named or met in a walk, the folder is reported the same way, status 1, and b.pdf's
        // number is missing from the output.
        QCOMPARE(status, 1);
        QCOMPARE(f.out.data(), QByteArray("8552880\n"));
        QCOMPARE(f.err.data(), QFile::encodeName(locked) + "  - cannot be opened: Permission denied.\n");
    }

    void aFileDeeperThanOnePathCanReachIsRead()
    {
        ToolFixture f;
        const QString root = f.path(u"deep"_s);
        QVERIFY(QDir().mkpath(root));
        // GNU rm walks a tree of any depth; QTemporaryDir's removal would leave this one behind.
        const auto removeTree = qScopeGuard([&] { QProcess::execute(u"rm"_s, {u"-rf"_s, root}); });
        // Each step works relative to an open folder, so no single call is given the whole path.
        int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        // Traced: 25 levels of 200-byte names make over 5000 bytes of path, more than Linux's
        // PATH_MAX of 4096.
        const QByteArray name(200, 'd');
        // Each pass opens the new child before closing its parent. A failed open ends the loop,
        // and the QVERIFY after it catches that.
        for (int level = 0; level < 25 && folder >= 0; ++level) {
            QCOMPARE(::mkdirat(folder, name.constData(), 0700), 0);
            const int inner = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = inner;
        }
        QVERIFY(folder >= 0);
        // The file is made at the deepest level relative to its folder, then the folder is closed.
        const int file = ::openat(folder, "far.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ::close(folder);
        QVERIFY(file >= 0);
        const QByteArray text("Call 855-2882\n");
        // write returns the number of bytes written. Anything short of the whole text fails.
        QCOMPARE(::write(file, text.constData(), size_t(text.size())), ssize_t(text.size()));
        ::close(file);

        // The tool must reach far.txt below the root even though its full path is longer than one
        // path can be.
        QCOMPARE(f.run({u"-l7"_s, root}), 0);
        QCOMPARE(f.out.data(), QByteArray("8552882\n"));
        QCOMPARE(f.err.data(), QByteArray());
    }

    void outputThatIsAlsoAnInputIsRefused_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("the input itself") << u"doc.pdf"_s << QStringList{u"doc.pdf"_s};
        // "folder" does not exist, yet "folder/../doc.pdf" still names doc.pdf and is refused.
        QTest::newRow("the input by another path") << u"folder/../doc.pdf"_s << QStringList{u"doc.pdf"_s};
        // QFile::link makes a symbolic link. ::link below makes a hard link, which has a name of
        // its own but the same file.
        QTest::newRow("a link to the input") << u"link.pdf"_s << QStringList{u"doc.pdf"_s};
        QTest::newRow("a hard link to the input") << u"hard.pdf"_s << QStringList{u"doc.pdf"_s};
        QTest::newRow("the password file")
            << u"pw.txt"_s << QStringList{u"--password-file"_s, u"pw.txt"_s, u"doc.pdf"_s};
    }

    void outputThatIsAlsoAnInputIsRefused()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, arguments);
        ToolFixture f;
        f.textPdf(u"doc.pdf"_s, {u"855-2880"_s});
        QVERIFY(writeFile(f.path(u"pw.txt"_s), "secret\n"));
        QVERIFY(QFile::link(f.path(u"doc.pdf"_s), f.path(u"link.pdf"_s)));
        QCOMPARE(
            ::link(encodeFileName(f.path(u"doc.pdf"_s)).constData(), encodeFileName(f.path(u"hard.pdf"_s)).constData()),
            0);
        for (QString& argument : arguments) {
            // Paths are made absolute under the fixture folder. Options and the literal "csv" are
            // left alone.
            if (!argument.startsWith(u'-') && argument != u"csv"_s)
                argument = f.path(argument);
        }

        // The fixture fails the test if any file in the folder changed.
        QCOMPARE(f.run(QStringList{u"-l7"_s, u"-o"_s, f.path(output)} + arguments), 2);
        QCOMPARE(f.out.data(), QByteArray());
        const QByteArray firstLine = f.err.data().left(f.err.data().indexOf('\n'));
        QCOMPARE(firstLine,
                 "dialgleaner-cli: The output file " + encodeFileName(f.path(output)) +
                     " is one of the files to read; nothing was read or written.");
        // The rest after the first line is just the help hint.
        QCOMPARE(f.err.data().sliced(firstLine.size()), "\nTry 'dialgleaner-cli --help'.\n");
    }

    void outputTargetIsCheckedBeforeTheRun_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // "-" means standard output. Status 1 comes from the missing file, which is still read and
        // reported.
        QTest::newRow("dash is standard output") << u"-"_s << true << 1 << QByteArray("8552880\n") << QByteArray();
        // A missing folder or a folder as target fails with status 3 before any document is read.
        QTest::newRow("folder missing")
            << u"/nonexistent/numbers.txt"_s << false << 3 << QByteArray()
            << QByteArray("dialgleaner-cli: Cannot write /nonexistent/numbers.txt: No such file or directory\n");
        QTest::newRow("a folder") << u"/tmp"_s << false << 3 << QByteArray()
                                  << QByteArray("dialgleaner-cli: Cannot write /tmp: Is a directory\n");
    }

    // A pipe (or a device) named as the output is written as a redirection would write it, never replaced. A
    // system device is no target for this test: replacing one by mistake, as root, would break the machine.
    void outputToAPipeIsWrittenIntoIt()
    {
        ToolFixture f;
        const QString file = f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        QTemporaryDir folder;
        const QByteArray pipe = encodeFileName(folder.filePath(u"pipe"_s));
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        // The read end is opened first and without blocking, since opening a FIFO to write waits
        // until a reader is there.
        const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        const auto closeReader = qScopeGuard([&] { ::close(reader); });

        QCOMPARE(f.run({u"-l7"_s, u"--format=commas"_s, u"-o"_s, decodeFileName(pipe), file}), 0);
        // Sixty-four bytes is room enough for the single line expected.
        QByteArray received(64, '\0');
        const ssize_t size = ::read(reader, received.data(), static_cast<size_t>(received.size()));
        // A failed read returns -1, treated as nothing received.
        QCOMPARE(received.left(size < 0 ? 0 : size), "8552880\r\n");
        struct stat st;
        // The pipe is still a FIFO: it was written into, not replaced by a regular file.
        QVERIFY(::stat(pipe.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    void outputTargetIsCheckedBeforeTheRun()
    {
        QFETCH(QString, output);
        QFETCH(bool, runs);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        ToolFixture f;
        const QString file = f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        // The missing file is reported only when the run goes.
        QCOMPARE(f.run({u"-l7"_s, u"-o"_s, output, file, f.path(u"missing.pdf"_s)}), status);
        QCOMPARE(f.out.data(), out);
        const QByteArray missing = encodeFileName(f.path(u"missing.pdf"_s)) + NotFound + '\n';
        // The missing file's line comes first when the run goes. When the output is refused up
        // front, only the refusal is written.
        QCOMPARE(f.err.data(), (runs ? missing : QByteArray()) + err);
        // "-" went to standard output. No file named "-" was made in the working folder.
        QVERIFY(!QFile::exists(u"-"_s));
    }

    void controlCharactersInNamesAreEscaped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("line break") << u"two\nlines.pdf"_s << QByteArray("two\\nlines.pdf");
        QTest::newRow("tab") << u"a\tb.pdf"_s << QByteArray("a\\tb.pdf");
        QTest::newRow("carriage return") << u"over\rwritten.pdf"_s << QByteArray("over\\rwritten.pdf");
        // An escape character is shown as \x1b, so the terminal does not act on the sequence.
        QTest::newRow("terminal escape sequence") << u"\x1b[2Jred.pdf"_s << QByteArray("\\x1b[2Jred.pdf");
        // DEL and the C1 character U+009B are shown by their code as \x7f and \x9b.
        QTest::newRow("delete and C1 control") << u"a\x7f\u009bb.pdf"_s << QByteArray("a\\x7f\\x9bb.pdf");
    }

    void controlCharactersInNamesAreEscaped()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, shown);
        ToolFixture f;
        // The files do not exist, so the escaped name appears in the not-found message.
        QCOMPARE(f.run({u"-l7"_s, f.path(name)}), 1);
        QCOMPARE(f.err.data(), encodeFileName(f.docs.path()) + '/' + shown + NotFound + '\n');
        // One line feed in standard error: the name's own line break did not reach it raw.
        QCOMPARE(f.err.data().count('\n'), 1);
    }

    // A walk takes names with control characters; each output keeps a record per number and the name recognisable.
    void namesWithControlCharactersAreReadInAWalk()
    {
        ToolFixture f;
        // The last name puts a control character in a folder's name too.
        const QStringList names{u"\x1b[31mred.txt"_s, u"a\tb.txt"_s, u"del\x7f.txt"_s, u"two\nlines.txt"_s,
                                u"sub\x1b/c.txt"_s};
        QVERIFY(QDir().mkpath(f.path(u"sub\x1b"_s)));
        for (const QString& name : names)
            QVERIFY(writeFile(f.path(name), "Tel 212 555 0147\n"));
        const QString root = f.docs.path() + u'/';

        // jsonl keeps the real name in "file". JSON escaping carries the control characters.
        QCOMPARE(f.run({u"-l10"_s, u"--format=jsonl"_s, f.docs.path()}), 0);
        QStringList files;
        for (const QByteArray& line : f.out.data().split('\n')) {
            if (!line.isEmpty())
                files << QJsonDocument::fromJson(line).object().value(u"file"_s).toString().mid(root.size());
        }
        // The subfolder's file comes last although "sub" sorts before "two", matching the walk
        // order seen in filesAndFoldersAreReadInOrder.
        QCOMPARE(files, names);

        ToolFixture tsv;
        // The same files are moved under another fixture's folder, so the tsv run has its own
        // before-and-after snapshot.
        QVERIFY(QDir().rename(f.docs.path(), tsv.docs.path() + u"/tree"_s));
        QCOMPARE(tsv.run({u"-l10"_s, u"--format=tsv"_s, tsv.path(u"tree"_s)}), 0);
        const QList<QByteArray> lines = tsv.out.data().split('\n');
        // One more piece than the heading plus one line per file. A raw line feed in a name would
        // have split a record.
        QCOMPARE(lines.size(), names.size() + 2); // the heading, a line per file, and after the last line feed
        QStringList shown;
        for (const QByteArray& line : lines.mid(1, names.size())) {
            const QList<QByteArray> fields = line.split('\t');
            // Thirteen fields on every line show that no raw tab leaked from a name.
            QCOMPARE(fields.size(), 13);
            shown << QString::fromUtf8(fields.at(1)).mid(tsv.path(u"tree/"_s).size());
        }
        QCOMPARE(shown,
                 (QStringList{u"\\x1b[31mred.txt"_s, u"a\\tb.txt"_s, u"del\\x7f.txt"_s, u"two\\nlines.txt"_s,
                              u"sub\\x1b/c.txt"_s}));
        QCOMPARE(tsv.err.data(), QByteArray());
    }

    void namesThatAreNotUtf8AreReadAndShownWithReplacementCharacters()
    {
        ToolFixture f;
        QVERIFY(QDir().mkpath(f.path(u"old"_s)));
        // rawName moves the made PDF to a name with bytes that are not UTF-8 and returns the
        // decoded name.
        const QString cafe = f.rawName(f.textPdf(u"made.pdf"_s, {u"Caf\u00e9 855-2880"_s}), "old/caf\xe9.pdf");
        QVERIFY(writeImagePdf(f.path(u"scan.pdf"_s), 1));
        // The image-only PDF gets such a name too, so its unreadable-file message shows how the
        // name is printed.
        f.rawName(f.path(u"scan.pdf"_s), "old/\xe9t\xe9.pdf");

        QCOMPARE(f.run({u"-l7"_s, f.path(u"old"_s)}), 1);
        QCOMPARE(f.out.data(), "8552880\n");
        // Each byte that is not UTF-8 is printed as the replacement character.
        QCOMPARE(f.err.data(), encodeFileName(f.path(u"old/"_s)) + "\xef\xbf\xbdt\xef\xbf\xbd.pdf" + R1 + '\n');

        ToolFixture direct;
        // Passing the decoded name back reaches the same bytes, so the file is read directly.
        QCOMPARE(direct.run({u"-l7"_s, cafe}), 0);
        QCOMPARE(direct.out.data(), "8552880\n");
        QCOMPARE(direct.err.data(), QByteArray());
    }

    void helpDocumentsEveryExitStatus()
    {
        const QString help = CliOptions::usage();
        // Each status starts a line indented by two spaces. Signal endings are described as 128 +
        // N.
        for (const QString& status : {u"\n  0 "_s, u"\n  1 "_s, u"\n  2 "_s, u"\n  3 "_s, u"\n  128 + N "_s})
            QVERIFY2(help.contains(status), qPrintable(status));
        QVERIFY(help.contains(u"\"-\" is standard output"_s));
    }

    void progressIsShownAndErasedOnATerminal()
    {
        ToolFixture f;
        const QString file = f.textPdf(u"a.pdf"_s, {u"855-2880"_s});
        // The tool is told to show progress, as on a terminal. It writes the counter to the err
        // buffer.
        f.tool.setShowProgress(true);
        // The same file given twice is read twice, as the output shows.
        QCOMPARE(f.run({u"-l7"_s, u"-j1"_s, file, file}), 0);
        QCOMPARE(f.out.data(), "8552880\n8552880\n");
        // The counter steps aside while numbers are printed, as standard output may be the same terminal.
        const QByteArray erase = "\r            \r";
        // Before a file's numbers the counter is erased, then redrawn, then stepped. After the
        // last file it is erased for good.
        QCOMPARE(f.err.data(),
                 "\r0 of 2 files" + erase + "\r0 of 2 files\r1 of 2 files" + erase + "\r1 of 2 files\r2 of 2 files" +
                     erase);
    }

    void interruptStopsConvertersAndRemovesTheirFiles_data()
    {
        QTest::addColumn<QString>("converter");
        QTest::newRow("reader workers") << u"reader"_s;
        QTest::newRow("pdftotext") << u"pdftotext"_s;
    }
    void interruptStopsConvertersAndRemovesTheirFiles()
    {
        QFETCH(QString, converter);
        QTemporaryDir temp;
        const QByteArray savedTemp = qgetenv("TMPDIR");
        // Temporary files made by the converters land in temp, so they can be counted after the
        // run.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        {
            // The fixture lives in an inner block, so it and its tool are gone before TMPDIR is
            // restored and temp is checked.
            ToolFixture f;
            const QStringList documents = writeLongDocuments(QFileInfo(f.path(u"big"_s)).path(), 4);
            QCOMPARE(documents.size(), 4);
            const QStringList arguments = QStringList{u"-l7"_s, u"-j2"_s, u"--converter"_s, converter} + documents;
            QSignalSpy finished(&f.tool, &CommandLineTool::finished);
            // An empty optional means the run is still going, which is what lets it be
            // interrupted.
            QVERIFY(!f.tool.start(QStringList{u"dialgleaner-cli"_s} + arguments));
            // Waits up to a minute for a reader or converter to appear, so the interrupt meets
            // work in flight.
            QTRY_VERIFY_WITH_TIMEOUT(!readersAndConvertersOfThisProcess().isEmpty(), 60000);
            f.tool.interrupt(SIGINT);
            QVERIFY(finished.wait(60000));
            // A run stopped by a signal ends with 128 plus the signal's number.
            QCOMPARE(finished.at(0).at(0).toInt(), 128 + SIGINT);
            // No reader or converter of this process is left running.
            QCOMPARE(readersAndConvertersOfThisProcess(), QStringList());
            QVERIFY(f.err.data().startsWith("dialgleaner-cli: Stopped after "));
        }
        qputenv("TMPDIR", savedTemp);
        // The stopped converters left no files in temp.
        QCOMPARE(folderEntries(temp.path()), QStringList());
    }

private:
    // Lives as long as the test object, so the settings of every test go to one folder removed at
    // the end.
    QTemporaryDir m_config;
};

// A QCoreApplication without a GUI, whose event loop lets the signal waits receive finished.
QTEST_GUILESS_MAIN(TestCommandLineTool)
#include "tst_commandlinetool.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "clioptions.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCliOptions : public QObject
{
    Q_OBJECT

private:
    static CliOptions parse(const QString& commandLine)
    {
        // The command line is split on single blanks with empty pieces dropped, so no argument in
        // these tests can contain a blank. The program name is put first, where argv[0] would be.
        return CliOptions::parse(QStringList{u"dialgleaner-cli"_s} + commandLine.split(u' ', Qt::SkipEmptyParts));
    }

private Q_SLOTS:
    void defaultsAreTheSameOnEveryMachine()
    {
        // Parsing only two paths shows the default value of every field.
        const CliOptions options = parse(u"a.pdf docs"_s);
        QCOMPARE(options.action, CliOptions::Action::Run);
        QCOMPARE(options.paths, (QStringList{u"a.pdf"_s, u"docs"_s}));
        QCOMPARE(options.lengths, (QList<int>{10, 11}));
        QVERIFY(!options.quiet);
        QVERIFY(!options.countOnly);
        QVERIFY(options.filesFrom.isEmpty());
        QVERIFY(options.globs.isEmpty());
        QVERIFY(!options.hidden);
        QVERIFY(!options.followLinks);
        // -1 is what the parser stores when --max-depth is absent, yet giving --max-depth -1 is
        // refused, as usageErrors shows.
        QCOMPARE(options.maxDepth, -1);
        QCOMPARE(options.format, OutputFormat::Lines);
        QVERIFY(!options.unique);
        // 0 is what the parser stores without -j, yet -j 0 itself is refused.
        QCOMPARE(options.jobs, 0);
        QVERIFY(options.outputFile.isEmpty());
        QVERIFY(options.passwordFile.isEmpty());
        QVERIFY(!options.usePdftotext);
        QCOMPARE(options.pageTimeoutSeconds, 60);
        QVERIFY(options.recogniseImagePages);
        // The tests' locale names no country.
        QCOMPARE(options.region, u"US"_s);
        QVERIFY(!options.validOnly);
        QVERIFY(!options.countByE164);
    }

    void everyOptionIsRead()
    {
        const CliOptions options =
            parse(u"-l 7,10 -u --format csv -o out.csv --password-file pw -j 3 --converter pdftotext --page-timeout 5 "
                  "-- -odd-name.pdf"_s);
        QCOMPARE(options.action, CliOptions::Action::Run);
        QCOMPARE(options.lengths, (QList<int>{7, 10}));
        QVERIFY(options.unique);
        QCOMPARE(options.format, OutputFormat::Csv);
        QCOMPARE(options.outputFile, u"out.csv"_s);
        QCOMPARE(options.passwordFile, u"pw"_s);
        QCOMPARE(options.jobs, 3);
        QVERIFY(options.usePdftotext);
        QCOMPARE(options.pageTimeoutSeconds, 5);
        QCOMPARE(options.paths, QStringList{u"-odd-name.pdf"_s});
        // --converter reader leaves pdftotext off.
        QVERIFY(!parse(u"--converter reader x"_s).usePdftotext);
        QVERIFY(!parse(u"--no-ocr x"_s).recogniseImagePages);

        const CliOptions walk =
            parse(u"-qc --files-from list -0 -g *.pdf --glob !old/ --hidden -L --max-depth 2 a -"_s);
        QVERIFY(walk.quiet);
        QVERIFY(walk.countOnly);
        QCOMPARE(walk.filesFrom, u"list"_s);
        QVERIFY(walk.nullSeparated);
        // Globs keep the order they were given in, including the pattern that starts with !.
        QCOMPARE(walk.globs, (QStringList{u"*.pdf"_s, u"!old/"_s}));
        QVERIFY(walk.hidden);
        QVERIFY(walk.followLinks);
        QCOMPARE(walk.maxDepth, 2);
        QCOMPARE(walk.paths, (QStringList{u"a"_s, u"-"_s}));
        // --files-from alone is enough for a run, with no PATH given.
        QCOMPARE(parse(u"--files-from list.txt"_s).action, CliOptions::Action::Run);

        // -ul5,20 bundles -u with -l and joins -l to its value. The later --lengths=6 replaces
        // 5,20 rather than adding to it, and -j2 joins the value to its flag.
        const CliOptions compact = parse(u"-ul5,20 -j2 --lengths=6 --format=text x"_s);
        QCOMPARE(compact.lengths, QList<int>{6});
        QVERIFY(compact.unique);
        QCOMPARE(compact.jobs, 2);
        QCOMPARE(compact.format, OutputFormat::Text);
    }

    void lengthsAreListsOfCountsAndRanges_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("counts") << u"7,10"_s << QList<int>{7, 10};
        // A range includes both of its ends.
        QTest::newRow("range") << u"7-12"_s << QList<int>{7, 8, 9, 10, 11, 12};
        QTest::newRow("range of one") << u"9-9"_s << QList<int>{9};
        QTest::newRow("the whole range") << u"5-20"_s
                                         << QList<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        // Blanks around items are ignored, and a length already listed is skipped while first-seen
        // order is kept. So 12 comes first, then 7 and 8, then 10 and 11 since 12 is already
        // there, and the final 7 is dropped.
        QTest::newRow("counts and ranges, each once") << u"12, 7-8 ,10-12,7"_s << QList<int>{12, 7, 8, 10, 11};
    }
    void lengthsAreListsOfCountsAndRanges()
    {
        QFETCH(QString, list);
        QFETCH(QList<int>, lengths);
        const CliOptions options = CliOptions::parse(QStringList{u"dialgleaner-cli"_s, u"-l"_s, list, u"a.pdf"_s});
        QCOMPARE(options.action, CliOptions::Action::Run);
        QCOMPARE(options.lengths, lengths);
        // The help text must describe ranges, wrapped at its fixed indent.
        QVERIFY(CliOptions::usage().contains(u"a range\n                         such as 7-12"_s));
    }

    void colourChoicesAreAccepted()
    {
        // Each choice must work both as a separate argument and after =.
        for (const QString& when : {u"never"_s, u"auto"_s, u"always"_s}) {
            QCOMPARE(parse(u"--color "_s + when + u" a"_s).action, CliOptions::Action::Run);
            QCOMPARE(parse(u"--color="_s + when + u" a"_s).action, CliOptions::Action::Run);
        }
    }

    void everyFormatIsParsedAndListedInHelp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<OutputFormat>("format");
        QTest::newRow("lines") << u"lines"_s << OutputFormat::Lines;
        QTest::newRow("csv") << u"csv"_s << OutputFormat::Csv;
        QTest::newRow("commas") << u"commas"_s << OutputFormat::CommaDelimited;
        QTest::newRow("text") << u"text"_s << OutputFormat::Text;
        QTest::newRow("jsonl") << u"jsonl"_s << OutputFormat::JsonLines;
        QTest::newRow("tsv") << u"tsv"_s << OutputFormat::TabSeparated;
        QTest::newRow("counts") << u"counts"_s << OutputFormat::Counts;
    }

    void everyFormatIsParsedAndListedInHelp()
    {
        QFETCH(QString, name);
        QFETCH(OutputFormat, format);
        QCOMPARE(parse(u"--format "_s + name + u" x"_s).format, format);
        QCOMPARE(parse(u"--format="_s + name + u" x"_s).format, format);
        const QString help = CliOptions::usage();
        // Help descriptions start 25 blanks in. Every format except lines begins its own line
        // there with its name and a colon. Lines sits on the --format line itself and is marked as
        // the default.
        const QString indent(25, u' ');
        const QString line = format == OutputFormat::Lines ? u"      --format FORMAT    lines (default): "_s
                                                           : u"\n"_s + indent + name + u": "_s;
        QVERIFY2(help.contains(line), qPrintable(name));
        // The error for an unknown name must list every format.
        QVERIFY2(unknownOutputFormatError(u"xml"_s).contains(name), qPrintable(name));
    }

    void phoneOptionsAreRead()
    {
        const CliOptions options = parse(u"--region gb --valid-only --format counts --by-e164 x"_s);
        QCOMPARE(options.action, CliOptions::Action::Run);
        // The region is stored in upper case.
        QCOMPARE(options.region, u"GB"_s);
        QVERIFY(options.validOnly);
        QVERIFY(options.countByE164);
        QCOMPARE(parse(u"--format e164 x"_s).format, OutputFormat::E164);
        // Without --match, numbers are found by length.
        QCOMPARE(parse(u"x"_s).findBy, FindBy::Lengths);
        QCOMPARE(parse(u"--match lengths x"_s).findBy, FindBy::Lengths);
        QCOMPARE(parse(u"--match phone --region de x"_s).findBy, FindBy::Phone);
    }

    void helpAndVersionNeedNoPath()
    {
        QCOMPARE(parse(u"-h"_s).action, CliOptions::Action::Help);
        QCOMPARE(parse(u"--help"_s).action, CliOptions::Action::Help);
        QCOMPARE(parse(u"--version"_s).action, CliOptions::Action::Version);
        QVERIFY(CliOptions::usage().startsWith(u"Usage: dialgleaner-cli [options] PATH...\n"_s));
    }

    void helpSaysWhatRecognitionCosts()
    {
        const QString help = CliOptions::usage();
        QVERIFY(help.contains(u"--no-ocr"_s));
        QVERIFY(help.contains(u"seconds per scanned page on a typical machine"_s));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("error");
        // Lengths must lie in 5 to 20 inclusive, and the message names the first value outside
        // that range.
        QTest::newRow("length too short") << u"-l 4 a"_s << u"The length 4 is outside 5 to 20."_s;
        QTest::newRow("length too long") << u"-l 10,21 a"_s << u"The length 21 is outside 5 to 20."_s;
        QTest::newRow("length not a number") << u"-l ten a"_s << u"The length \"ten\" is not a number."_s;
        // An empty item between two commas is reported as an empty length, not skipped.
        QTest::newRow("empty length") << u"-l 10,,11 a"_s << u"The length \"\" is not a number."_s;
        QTest::newRow("range backwards") << u"-l 12-7 a"_s << u"The range \"12-7\" ends before it begins."_s;
        // 7- splits into 7 and an empty end, and the empty end is reported as not a number.
        QTest::newRow("range without end") << u"-l 7- a"_s << u"The length \"\" is not a number."_s;
        // Only the first dash splits a range, so 9-12 is left as one length that is not a number.
        QTest::newRow("range of three") << u"-l 7-9-12 a"_s << u"The length \"9-12\" is not a number."_s;
        // Range ends are checked against 5 to 20 as well, so 25 is named.
        QTest::newRow("range beyond") << u"-l 18-25 a"_s << u"The length 25 is outside 5 to 20."_s;
        QTest::newRow("unknown colour choice")
            << u"--color=sometimes a"_s << u"Unknown colour choice \"sometimes\": use never, auto or always."_s;
        QTest::newRow("missing length list") << u"a -l"_s << u"Missing value after '-l'."_s;
        // The unknown option is named without its dashes.
        QTest::newRow("unknown option") << u"--password secret a"_s << u"Unknown option 'password'."_s;
        QTest::newRow("unknown format")
            << u"--format xml a"_s
            << u"Unknown format \"xml\": use lines, csv, commas, text, jsonl, tsv, counts or e164."_s;
        QTest::newRow("unknown region") << u"--region XX a"_s
                                        << u"Unknown region \"XX\": give a two-letter region code such as US or GB."_s;
        // A three-digit code is refused with the same message as an unknown two-letter one.
        QTest::newRow("region of no country")
            << u"--region 001 a"_s << u"Unknown region \"001\": give a two-letter region code such as US or GB."_s;
        QTest::newRow("counting by E.164 in another format")
            << u"--by-e164 --format jsonl a"_s << u"--by-e164 goes with --format counts."_s;
        QTest::newRow("null without a list")
            << u"-0 a"_s << u"--null describes the list of --files-from or --list-files, and neither is given."_s;
        QTest::newRow("listing standard input")
            << u"--list-files -"_s << u"--list-files lists files: standard input (\"-\") is none."_s;
        QTest::newRow("listing into a file")
            << u"--list-files -o out a"_s << u"--list-files prints to standard output: -o is not for it."_s;
        QTest::newRow("standard input twice") << u"--files-from - -"_s
                                              << u"Standard input cannot hold both the --files-from list and a "
                                                 u"document."_s;
        QTest::newRow("standard input named twice")
            << u"- a -"_s << u"Standard input can be read only once: \"-\" is given more than once."_s;
        // -1 is refused here even though it is the value stored when --max-depth is absent.
        QTest::newRow("negative depth") << u"--max-depth -1 a"_s
                                        << u"The folder depth must be a whole number of at least 0."_s;
        QTest::newRow("empty glob") << u"-g ! a"_s << u"A glob pattern is empty."_s;
        // Options alone, with no path, are an error unless the action is help or version.
        QTest::newRow("no path") << u"-u"_s << u"No PATH given."_s;
        QTest::newRow("zero jobs") << u"-j 0 a"_s << u"The number of jobs must be a whole number of at least 1."_s;
        // A value that is not a number gets the same message as zero.
        QTest::newRow("jobs not a number")
            << u"-j many a"_s << u"The number of jobs must be a whole number of at least 1."_s;
        QTest::newRow("unknown converter")
            << u"--converter xpdf a"_s << u"Unknown converter \"xpdf\": use reader or pdftotext."_s;
        QTest::newRow("zero page time") << u"--page-timeout 0 a"_s
                                        << u"The page time limit must be a whole number of seconds, at least 1."_s;
        QTest::newRow("unknown way of matching")
            << u"--match digits a"_s << u"Unknown way of matching \"digits\": use lengths or phone."_s;
        QTest::newRow("lengths with phone matching")
            << u"--match phone -l 10 a"_s
            << u"--lengths goes with --match lengths: --match phone finds phone numbers of any length."_s;
        QTest::newRow("valid-only with phone matching")
            << u"--valid-only --match=phone a"_s
            << u"--valid-only goes with --match lengths: --match phone finds only valid numbers."_s;
    }

    void usageErrors()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, error);
        const CliOptions options = parse(commandLine);
        // Every row must end in UsageError with exactly its own message.
        QCOMPARE(options.action, CliOptions::Action::UsageError);
        QCOMPARE(options.error, error);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application, since option parsing needs no
// window.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_clioptions.moc"

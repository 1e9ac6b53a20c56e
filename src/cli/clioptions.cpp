// SPDX-License-Identifier: GPL-3.0-or-later
#include "clioptions.h"

#include "phonelengthrange.h"
#include "phoneregions.h"
#include "recognitiondata.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

// Turns dialgleaner-cli's arguments into CliOptions and builds its help. Options holds every
// QCommandLineOption once. parse hands Options::all() to a QCommandLineParser, then checks the
// values one option at a time with helpers such as readLengths and positiveNumber, and returns a
// usageError result at the first fault it meets. usage places optionsHelp, which lays out the same
// list at HelpIndent, between two fixed texts, so the options listed and the options accepted come
// from one place. Conflicting combinations, such as --match phone with --lengths, or "-" named
// twice, are refused once the values involved are read.
CliOptions usageError(const QString& error)
{
    CliOptions options;
    options.action = CliOptions::Action::UsageError;
    options.error = error;
    return options;
}

// Returns the whole number of at least 1 that text holds, blanks around it allowed; nullopt for anything else.
std::optional<int> positiveNumber(const QString& text)
{
    bool isNumber = false;
    // toInt accepts an optional sign, so "+3" passes while "0" and "-2" fail the test for at least
    // 1. Text too large for an int sets isNumber to false.
    const int number = text.trimmed().toInt(&isNumber);
    return isNumber && number >= 1 ? std::optional<int>(number) : std::nullopt;
}

// Reads one digit count of a lengths list. Returns what is wrong with it, or "" for nothing.
QString readLength(const QString& item, int& length)
{
    bool isNumber = false;
    // length is written even when reading fails, so a caller must check the returned message
    // before using it.
    length = item.trimmed().toInt(&isNumber);
    if (!isNumber)
        return u"The length \""_s + item + u"\" is not a number."_s;
    // A count outside PhoneLengthRange is refused here, so the loop in readLengths never walks
    // further than Shortest to Longest.
    if (!PhoneLengthRange::contains(length))
        return u"The length %1 is outside %2 to %3."_s.arg(length)
            .arg(PhoneLengthRange::Shortest)
            .arg(PhoneLengthRange::Longest);
    return QString();
}

// Reads a comma-separated list of digit counts and ranges of them ("7-12") into lengths, each length once. Returns
// what is wrong with it, or "" for nothing.
QString readLengths(const QString& list, QList<int>& lengths)
{
    // An empty list, a trailing comma or "7,,9" gives an empty item, which readLength refuses
    // because it is not a number.
    const QStringList items = list.split(u',');
    for (const QString& item : items) {
        // Only the first dash splits an item. In "7-9-11" the end becomes "9-11", which is not a
        // number. A negative count such as "-3" splits into "" and "3" and fails on the empty
        // start.
        const qsizetype dash = item.indexOf(u'-');
        int first = 0;
        int last = 0;
        if (dash < 0) {
            if (const QString error = readLength(item, first); !error.isEmpty())
                return error;
            last = first;
        } else {
            if (const QString error = readLength(item.left(dash), first); !error.isEmpty())
                return error;
            if (const QString error = readLength(item.mid(dash + 1), last); !error.isEmpty())
                return error;
            // Worked: "7-9" gives first 7 and last 9 and appends 7, 8 and 9. "9-7" is refused
            // rather than read as an empty range.
            if (last < first)
                return u"The range \""_s + item.trimmed() + u"\" ends before it begins."_s;
        }
        // Counts repeated across items are appended only once, in the order first seen: "8,7-9"
        // gives 8, 7, 9.
        for (int length = first; length <= last; ++length) {
            if (!lengths.contains(length))
                lengths.append(length);
        }
    }
    return QString();
}

// Where the help's descriptions start: after "      --format FORMAT    ".
constexpr qsizetype HelpIndent = 25;

// Every option of the command line with its help, in the order --help lists them. A new option is a member here,
// one more in all(), and is read in CliOptions::parse().
struct Options
{
    // The default shown is the first two entries of PhoneLengthRange::FirstStartLengths, filled in
    // when an Options is built, so the help follows that table.
    const QCommandLineOption lengths{
        {u"l"_s, u"lengths"_s},
        u"Comma-separated digit counts, each %1 to %2, that a number may have; a range\nsuch as 7-12 stands for each count in it. Default: %3,%4."_s
            .arg(PhoneLengthRange::Shortest)
            .arg(PhoneLengthRange::Longest)
            .arg(PhoneLengthRange::FirstStartLengths[0])
            .arg(PhoneLengthRange::FirstStartLengths[1]),
        u"LIST"_s};
    const QCommandLineOption unique{{u"u"_s, u"unique"_s},
                                    u"Keep only the first of each repeated number, with where it was first found."_s};
    const QCommandLineOption countOnly{{u"c"_s, u"count-only"_s},
                                       u"Print only how many numbers were found (with -u: how many distinct ones)."_s};
    const QCommandLineOption quiet{{u"q"_s, u"quiet"_s},
                                   u"Print nothing and write no file; exit with 0 as soon as a number is found,\n"
                                   "with 1 when none is, with 2 when none is and some file could not be read."_s};
    // The description of --format comes from outputFormatHelp rather than being written here.
    const QCommandLineOption format{u"format"_s, outputFormatHelp(), u"FORMAT"_s};
    const QCommandLineOption match{u"match"_s,
                                   u"lengths (default): every number whose digit count --lengths names;\n"
                                   "phone: the phone numbers libphonenumber finds valid, read for --region,\n"
                                   "without those the words before them name as an invoice, order, account\n"
                                   "or other number, each in its E.164 form (+442079460958)."_s,
                                   u"WAY"_s};
    const QCommandLineOption region{u"region"_s,
                                    u"Read numbers as written in the region CC (a two-letter code such as US,\n"
                                    "GB or DE); one with \"+\", \"00\" or \"011\" before it is read as international.\n"
                                    "Default: the country of the locale, or US."_s,
                                    u"CC"_s};
    const QCommandLineOption validOnly{u"valid-only"_s, u"Keep only the numbers that are valid phone numbers."_s};
    const QCommandLineOption byE164{u"by-e164"_s,
                                    u"With --format counts: count numbers by their E.164 form, so that\n"
                                    "(212) 555-0147 and +1 212 555 0147 are one number."_s};
    const QCommandLineOption output{{u"o"_s, u"output"_s},
                                    u"Write to FILE instead of standard output (\"-\" is standard output). FILE is\n"
                                    "replaced only once the whole output is written, and may not be a file that\n"
                                    "is read. An existing FILE is replaced only when it is empty or holds an\n"
                                    "earlier output of the same format."_s,
                                    u"FILE"_s};
    // The wait named in the help is taken from DefaultPasswordWaitLimit, so the text follows that
    // constant.
    const QCommandLineOption passwordFile{u"password-file"_s,
                                          u"The first line of FILE is the password for every protected PDF file.\n"
                                          "FILE may be a pipe (<(pass show pdf), /dev/stdin), read for at most %1\n"
                                          "seconds."_s.arg(DefaultPasswordWaitLimit.count()),
                                          u"FILE"_s};
    const QCommandLineOption filesFrom{
        u"files-from"_s, u"Read further PATHs from FILE, one a line (\"-\" is standard input)."_s, u"FILE"_s};
    const QCommandLineOption null{{u"0"_s, u"null"_s},
                                  u"The PATHs of --files-from end in NUL characters, as find -print0 writes them,\n"
                                  "and so do those --list-files prints."_s};
    const QCommandLineOption listFiles{
        u"list-files"_s,
        u"Print, one a line, the files a run with the same arguments would read (folders\n"
        "walked with -g, --hidden, -L and --max-depth), and read none. A file of a kind\n"
        "Dialgleaner does not read is listed too: its kind is told from its content."_s};
    const QCommandLineOption report{u"report"_s,
                                    u"Append to FILE one JSON object a line for each file as it finishes: file, path,\n"
                                    "member, kind, pages, numbers, status (read, unreadable or skipped) and, for a\n"
                                    "file not read, reason and reason_code. Each line is written whole at once."_s,
                                    u"FILE"_s};
    const QCommandLineOption skipDone{u"skip-done"_s,
                                      u"Leave out every file that the report FILE (of --report) says was read whole.\n"
                                      "Repeat for several. With it, -o FILE is written as each file is done, and a\n"
                                      "run that leaves files out adds to the FILE an earlier run wrote."_s,
                                      u"FILE"_s};
    const QCommandLineOption glob{{u"g"_s, u"glob"_s},
                                  u"Take from folders only the files that match PATTERN; \"!PATTERN\" leaves out\n"
                                  "the files and folders that match. Repeat for several; the last that matches\n"
                                  "decides. Matched with fnmatch(3) on the path below the walked folder, or on\n"
                                  "the name alone when PATTERN holds no \"/\"."_s,
                                  u"PATTERN"_s};
    const QCommandLineOption hidden{u"hidden"_s, u"Take dot-files and enter dot-folders too."_s};
    const QCommandLineOption follow{{u"L"_s, u"follow"_s},
                                    u"Enter symbolic links to folders (each folder is still read once)."_s};
    const QCommandLineOption maxDepth{
        u"max-depth"_s, u"Take files at most N folders deep below a named folder (1: its own files)."_s, u"N"_s};
    const QCommandLineOption jobs{
        {u"j"_s, u"jobs"_s}, u"Documents read at once. Default: one per processor core."_s, u"N"_s};
    const QCommandLineOption converter{
        u"converter"_s, u"reader (default): Dialgleaner's own reader;\npdftotext: every PDF through pdftotext."_s,
        u"NAME"_s};
    const QCommandLineOption pageTimeout{
        u"page-timeout"_s,
        u"Give up on a document when no page is read within SECONDS. Default: %1.\n"
        "A scanned page being recognised may take at least %2."_s.arg(DefaultPageTimeoutSeconds)
            .arg(DefaultRecognitionTimeoutSeconds),
        u"SECONDS"_s};
    const QCommandLineOption noOcr{u"no-ocr"_s,
                                   u"Do not read scanned pages (pages that are only pictures) with text\n"
                                   "recognition; such documents are then reported as unreadable. Recognition\n"
                                   "takes about 1 to 3 seconds per scanned page on a typical machine\n"
                                   "(two cores read two pages at once); pages with text are not slowed."_s};
    const QCommandLineOption ocrLanguages{u"ocr-lang"_s,
                                          u"The languages scanned pages are recognised in, as tesseract names them,\n"
                                          "joined by \"+\": eng+deu. Default: eng. Each needs its data installed\n"
                                          "(Debian package tesseract-ocr-deu for deu, and so on)."_s,
                                          u"LANGS"_s};
    const QCommandLineOption noCache{u"no-cache"_s,
                                     u"Neither take texts from the cache of documents read before nor keep them\n"
                                     "there. The cache is $XDG_CACHE_HOME/dialgleaner (~/.cache/dialgleaner),\n"
                                     "at most 1 GB; a document read with a password is never kept."_s};
    const QCommandLineOption color{u"color"_s,
                                   u"When to colour the output: never, auto or always. The output has no colour\n"
                                   "yet, so this changes nothing, and neither does the NO_COLOR variable."_s,
                                   u"WHEN"_s};
    const QCommandLineOption help{{u"h"_s, u"help"_s}, u"Show this help."_s};
    const QCommandLineOption version{u"version"_s, u"Show the version."_s};

    // This list is both the order --help shows and the set handed to the parser. A member left out
    // of it is neither listed nor accepted on the command line.
    QList<QCommandLineOption> all() const
    {
        return {lengths,      unique,  countOnly,    quiet,     format, match,     region,      validOnly,
                byE164,       output,  passwordFile, filesFrom, null,   listFiles, report,      skipDone,
                glob,         hidden,  follow,       maxDepth,  jobs,   converter, pageTimeout, noOcr,
                ocrLanguages, noCache, color,        help,      version};
    }
};

// Returns the option block of --help: each option's names and value, then its help from HelpIndent on (on a line
// of its own when the names leave no room), each further line of it indented alike.
QString optionsHelp()
{
    const QString indent(HelpIndent, u' ');
    QString block;
    for (const QCommandLineOption& option : Options().all()) {
        QString lead = u"  "_s;
        const QStringList names = option.names();
        // A one-letter first name becomes "-x, ". Without one, four blanks keep the long names in
        // line. The long form shown is the option's last name.
        lead += names.first().size() == 1 ? u'-' + names.first() + u", "_s : u"    "_s;
        lead += u"--"_s + names.last();
        if (!option.valueName().isEmpty())
            lead += u' ' + option.valueName();
        // Worked: "  -l, --lengths LIST" is 20 characters, 22 with two blanks, so its text starts
        // at column 25 on the same line. "      --password-file FILE" is 26, so its text moves to
        // a line of its own.
        if (lead.size() + 2 <= HelpIndent)
            block += lead.leftJustified(HelpIndent, u' ');
        else
            block += lead + u'\n' + indent;
        // Each line feed in a description is followed by the indent, so continuation lines start
        // in the same column as the first.
        block += QString(option.description()).replace(u'\n', u'\n' + indent) + u'\n';
    }
    return block;
}

} // namespace

CliOptions CliOptions::parse(const QStringList& arguments)
{
    const Options o;
    QCommandLineParser parser;
    // In this mode "-uc" means -u plus -c, as with most tools, rather than one option named "uc".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions(o.all());
    // Unknown options and missing values stop here, with the parser's own message.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());

    CliOptions options;
    // Help and version return before any value is checked, so "--help --jobs 0" still shows the
    // help.
    if (parser.isSet(o.help)) {
        options.action = Action::Help;
        return options;
    }
    if (parser.isSet(o.version)) {
        options.action = Action::Version;
        return options;
    }

    // A --lengths that is given replaces the list as a whole. Without it, options.lengths keeps
    // its default.
    if (parser.isSet(o.lengths)) {
        QList<int> lengths;
        if (const QString error = readLengths(parser.value(o.lengths), lengths); !error.isEmpty())
            return usageError(error);
        options.lengths = lengths;
    }

    if (parser.isSet(o.maxDepth)) {
        bool isNumber = false;
        // Zero passes here, unlike for --jobs. Negative values and anything that is not a whole
        // number fail.
        const int depth = parser.value(o.maxDepth).trimmed().toInt(&isNumber);
        if (!isNumber || depth < 0)
            return usageError(u"The folder depth must be a whole number of at least 0."_s);
        options.maxDepth = depth;
    }
    options.globs = parser.values(o.glob);
    for (const QString& glob : std::as_const(options.globs)) {
        // Only an empty pattern and a bare "!" are refused. The patterns themselves are not
        // checked here.
        if (glob.isEmpty() || glob == u"!"_s)
            return usageError(u"A glob pattern is empty."_s);
    }
    options.hidden = parser.isSet(o.hidden);
    options.followLinks = parser.isSet(o.follow);
    options.quiet = parser.isSet(o.quiet);
    options.countOnly = parser.isSet(o.countOnly);
    options.nullSeparated = parser.isSet(o.null);
    options.filesFrom = parser.value(o.filesFrom);
    // isSet together with an empty value means an empty name was given, and that is refused. When
    // the option is not set, filesFrom stays empty, which the PATH check below takes to mean there
    // is no list.
    if (parser.isSet(o.filesFrom) && options.filesFrom.isEmpty())
        return usageError(u"The name of the --files-from list is empty."_s);
    options.listFiles = parser.isSet(o.listFiles);
    // --null only changes how the list of --files-from is read and how --list-files prints, so it
    // is refused when neither is given.
    if (options.nullSeparated && !parser.isSet(o.filesFrom) && !options.listFiles)
        return usageError(u"--null describes the list of --files-from or --list-files, and neither is given."_s);

    if (parser.isSet(o.format)) {
        const QString name = parser.value(o.format);
        const std::optional<OutputFormat> format = outputFormatNamed(name);
        if (!format)
            return usageError(unknownOutputFormatError(name));
        options.format = *format;
    }

    // The region starts from systemPhoneRegion and is replaced only by a --region that passes the
    // check.
    options.region = systemPhoneRegion();
    if (parser.isSet(o.region)) {
        // Blanks and case are forgiven, so " gb " becomes "GB". The error message shows the value
        // as it was typed.
        const QString region = parser.value(o.region).trimmed().toUpper();
        if (!isSupportedPhoneRegion(region))
            return usageError(u"Unknown region \""_s + parser.value(o.region) +
                              u"\": give a two-letter region code such as US or GB."_s);
        options.region = region;
    }
    options.validOnly = parser.isSet(o.validOnly);
    // A --match of "lengths" leaves findBy as it was. Any word other than lengths or phone fails.
    if (parser.isSet(o.match)) {
        const QString way = parser.value(o.match);
        if (way == u"phone"_s)
            options.findBy = FindBy::Phone;
        else if (way != u"lengths"_s)
            return usageError(u"Unknown way of matching \""_s + way + u"\": use lengths or phone."_s);
    }
    // These checks run after both values are read, so the order of the options on the command line
    // does not matter.
    if (options.findBy == FindBy::Phone && parser.isSet(o.lengths))
        return usageError(u"--lengths goes with --match lengths: --match phone finds phone numbers of any length."_s);
    if (options.findBy == FindBy::Phone && options.validOnly)
        return usageError(u"--valid-only goes with --match lengths: --match phone finds only valid numbers."_s);
    options.countByE164 = parser.isSet(o.byE164);
    // This uses the format read above, or the default format when --format is absent.
    if (options.countByE164 && options.format != OutputFormat::Counts)
        return usageError(u"--by-e164 goes with --format counts."_s);

    // Jobs must be at least 1. Text such as " 4 " is accepted after trimming.
    if (parser.isSet(o.jobs)) {
        const std::optional<int> jobs = positiveNumber(parser.value(o.jobs));
        if (!jobs)
            return usageError(u"The number of jobs must be a whole number of at least 1."_s);
        options.jobs = *jobs;
    }

    if (parser.isSet(o.converter)) {
        const QString converter = parser.value(o.converter);
        if (converter == u"pdftotext"_s)
            options.usePdftotext = true;
        else if (converter != u"reader"_s)
            return usageError(u"Unknown converter \""_s + converter + u"\": use reader or pdftotext."_s);
    }

    // Like jobs, the page time limit must be a whole number of at least 1.
    if (parser.isSet(o.pageTimeout)) {
        const std::optional<int> seconds = positiveNumber(parser.value(o.pageTimeout));
        if (!seconds)
            return usageError(u"The page time limit must be a whole number of seconds, at least 1."_s);
        options.pageTimeoutSeconds = *seconds;
    }

    options.recogniseImagePages = !parser.isSet(o.noOcr);
    options.useCache = !parser.isSet(o.noCache);
    if (parser.isSet(o.ocrLanguages)) {
        options.recognitionLanguages = parser.value(o.ocrLanguages);
        // The language list is checked with RecognitionData::splitLanguages on its std::string
        // form. A result that tests false means the list is refused.
        if (!RecognitionData::splitLanguages(options.recognitionLanguages.toStdString()))
            return usageError(u"The recognition languages \""_s + options.recognitionLanguages +
                              u"\" are no list of language codes such as eng or eng+deu."_s);
    }
    // The output has no colour to turn on or off; the choice is accepted so that scripts and aliases written for
    // other tools (and a later colour) need no change.
    if (parser.isSet(o.color)) {
        const QString when = parser.value(o.color);
        // The choice is checked for a known word even though nothing reads it afterwards.
        if (when != u"never"_s && when != u"auto"_s && when != u"always"_s)
            return usageError(u"Unknown colour choice \""_s + when + u"\": use never, auto or always."_s);
    }
    options.unique = parser.isSet(o.unique);
    options.outputFile = parser.value(o.output);
    options.passwordFile = parser.value(o.passwordFile);
    // The empty-name checks rely on isSet, because value() alone cannot tell an empty -o from no
    // -o at all.
    if (parser.isSet(o.output) && options.outputFile.isEmpty())
        return usageError(u"The output file name is empty."_s);
    if (parser.isSet(o.passwordFile) && options.passwordFile.isEmpty())
        return usageError(u"The password file name is empty."_s);
    // As for most tools, "-" is standard output; "./-" names a file called "-".
    if (options.outputFile == u"-"_s)
        options.outputFile.clear();

    // Positional paths are kept exactly as given. Relative paths are not resolved here.
    options.paths = parser.positionalArguments();
    // A --files-from list alone is enough. Its content is not read here, so an empty list file
    // passes this check.
    if (options.paths.isEmpty() && options.filesFrom.isEmpty())
        return usageError(u"No PATH given."_s);
    // Worked: "--files-from - -" is refused, because both the list and the document would be read
    // from standard input.
    if (options.filesFrom == u"-"_s && options.paths.contains(u"-"_s))
        return usageError(u"Standard input cannot hold both the --files-from list and a document."_s);
    // A single "-" may still appear among other paths. Only a second one is refused.
    if (options.paths.count(u"-"_s) > 1)
        return usageError(u"Standard input can be read only once: \"-\" is given more than once."_s);
    // --list-files cannot list standard input, so "-" is refused when it is given.
    if (options.listFiles && options.paths.contains(u"-"_s))
        return usageError(u"--list-files lists files: standard input (\"-\") is none."_s);
    options.reportFile = parser.value(o.report);
    if (parser.isSet(o.report) && options.reportFile.isEmpty())
        return usageError(u"The report file name is empty."_s);
    options.skipDone = parser.values(o.skipDone);
    // values() keeps every repeat of --skip-done, so one empty name among several still fails.
    if (options.skipDone.contains(QString()))
        return usageError(u"The name of a --skip-done report is empty."_s);
    // --list-files always prints to standard output, so an -o file is refused with it. A plain "-"
    // was cleared above and still passes.
    if (options.listFiles && !options.outputFile.isEmpty())
        return usageError(u"--list-files prints to standard output: -o is not for it."_s);
    // Every check has passed. Any field not set above keeps its CliOptions default.
    return options;
}

QString CliOptions::usage()
{
    // The option block is built at call time from Options, between the usage line and the notes on
    // errors and exit status.
    return uR"(Usage: dialgleaner-cli [options] PATH...
Finds phone numbers in documents (PDF, Word, Excel, PowerPoint, OpenDocument, Rich Text, EPUB, web
pages, text and image scans) and prints them in the order they were found.
A PATH that is a folder stands for every file in it and in all folders below it, except dot-files,
dot-folders and the output itself; a lone "-" is a document read from standard input.

Options:
)"_s + optionsHelp() +
        uR"(
Files that could not be read are listed on standard error, each with the reason; control characters
in names are shown escaped (\n, \t, \x1b), and bytes that are not valid UTF-8 as U+FFFD.

Exit status:
  0        every file was read (with -q: a number was found)
  1        some file could not be read (with -q: no number was found, and every file was read)
  2        the command line is wrong, also when the output file is one of the files to read
           or would replace a file that is not an earlier output (with -q: no number was found,
           and some file could not be read)
  3        the work could not be done (no pdftotext, an unreadable password file, an output
           file that cannot be written)
  128 + N  stopped by signal N: 129 hang-up, 130 Ctrl+C, 141 a closed pipe, 143 terminated

The output depends only on the command line and the environment, never on the window's settings;
DIALGLEANER_PDFTOTEXT may name the pdftotext program to use.
)"_s;
}

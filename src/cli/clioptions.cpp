// SPDX-License-Identifier: GPL-3.0-or-later
#include "clioptions.h"

#include "phonelengthrange.h"
#include "phoneregions.h"
#include "recognitiondata.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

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
    const int number = text.trimmed().toInt(&isNumber);
    return isNumber && number >= 1 ? std::optional<int>(number) : std::nullopt;
}

// Reads a comma-separated list of digit counts into lengths. Returns what is wrong with it, or "" for nothing.
QString readLengths(const QString& list, QList<int>& lengths)
{
    const QStringList items = list.split(u',');
    for (const QString& item : items) {
        bool isNumber = false;
        const int length = item.trimmed().toInt(&isNumber);
        if (!isNumber)
            return u"The length \""_s + item + u"\" is not a number."_s;
        if (!PhoneLengthRange::contains(length))
            return u"The length %1 is outside %2 to %3."_s.arg(length)
                .arg(PhoneLengthRange::Shortest)
                .arg(PhoneLengthRange::Longest);
        lengths.append(length);
    }
    return QString();
}

} // namespace

CliOptions CliOptions::parse(const QStringList& arguments)
{
    const QCommandLineOption lengthsOption({u"l"_s, u"lengths"_s}, QString(), u"LIST"_s);
    const QCommandLineOption uniqueOption(QStringList{u"u"_s, u"unique"_s});
    const QCommandLineOption quietOption(QStringList{u"q"_s, u"quiet"_s});
    const QCommandLineOption countOnlyOption(QStringList{u"c"_s, u"count-only"_s});
    const QCommandLineOption filesFromOption(u"files-from"_s, QString(), u"FILE"_s);
    const QCommandLineOption nullOption(QStringList{u"0"_s, u"null"_s});
    const QCommandLineOption globOption({u"g"_s, u"glob"_s}, QString(), u"PATTERN"_s);
    const QCommandLineOption hiddenOption(u"hidden"_s);
    const QCommandLineOption followOption(QStringList{u"L"_s, u"follow"_s});
    const QCommandLineOption maxDepthOption(u"max-depth"_s, QString(), u"N"_s);
    const QCommandLineOption formatOption(u"format"_s, QString(), u"FORMAT"_s);
    const QCommandLineOption outputOption({u"o"_s, u"output"_s}, QString(), u"FILE"_s);
    const QCommandLineOption passwordFileOption(u"password-file"_s, QString(), u"FILE"_s);
    const QCommandLineOption jobsOption({u"j"_s, u"jobs"_s}, QString(), u"N"_s);
    const QCommandLineOption converterOption(u"converter"_s, QString(), u"NAME"_s);
    const QCommandLineOption pageTimeoutOption(u"page-timeout"_s, QString(), u"SECONDS"_s);
    const QCommandLineOption noOcrOption(u"no-ocr"_s);
    const QCommandLineOption regionOption(u"region"_s, QString(), u"CC"_s);
    const QCommandLineOption validOnlyOption(u"valid-only"_s);
    const QCommandLineOption byE164Option(u"by-e164"_s);
    const QCommandLineOption ocrLanguagesOption(u"ocr-lang"_s, QString(), u"LANGS"_s);
    const QCommandLineOption helpOption(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption versionOption(u"version"_s);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions({lengthsOption,     uniqueOption,       quietOption,        countOnlyOption, formatOption,
                       outputOption,      passwordFileOption, filesFromOption,    nullOption,      globOption,
                       hiddenOption,      followOption,       maxDepthOption,     jobsOption,      converterOption,
                       pageTimeoutOption, noOcrOption,        ocrLanguagesOption, regionOption,    validOnlyOption,
                       byE164Option,      helpOption,         versionOption});
    if (!parser.parse(arguments))
        return usageError(parser.errorText());

    CliOptions options;
    if (parser.isSet(helpOption)) {
        options.action = Action::Help;
        return options;
    }
    if (parser.isSet(versionOption)) {
        options.action = Action::Version;
        return options;
    }

    if (parser.isSet(lengthsOption)) {
        QList<int> lengths;
        if (const QString error = readLengths(parser.value(lengthsOption), lengths); !error.isEmpty())
            return usageError(error);
        options.lengths = lengths;
    }

    if (parser.isSet(maxDepthOption)) {
        bool isNumber = false;
        const int depth = parser.value(maxDepthOption).trimmed().toInt(&isNumber);
        if (!isNumber || depth < 0)
            return usageError(u"The folder depth must be a whole number of at least 0."_s);
        options.maxDepth = depth;
    }
    options.globs = parser.values(globOption);
    for (const QString& glob : std::as_const(options.globs)) {
        if (glob.isEmpty() || glob == u"!"_s)
            return usageError(u"A glob pattern is empty."_s);
    }
    options.hidden = parser.isSet(hiddenOption);
    options.followLinks = parser.isSet(followOption);
    options.quiet = parser.isSet(quietOption);
    options.countOnly = parser.isSet(countOnlyOption);
    options.nullSeparated = parser.isSet(nullOption);
    options.filesFrom = parser.value(filesFromOption);
    if (parser.isSet(filesFromOption) && options.filesFrom.isEmpty())
        return usageError(u"The name of the --files-from list is empty."_s);
    if (options.nullSeparated && !parser.isSet(filesFromOption))
        return usageError(u"--null describes the list of --files-from, which is not given."_s);

    if (parser.isSet(formatOption)) {
        const QString name = parser.value(formatOption);
        const std::optional<OutputFormat> format = outputFormatNamed(name);
        if (!format)
            return usageError(unknownOutputFormatError(name));
        options.format = *format;
    }

    options.region = systemPhoneRegion();
    if (parser.isSet(regionOption)) {
        const QString region = parser.value(regionOption).trimmed().toUpper();
        if (!isSupportedPhoneRegion(region))
            return usageError(u"Unknown region \""_s + parser.value(regionOption) +
                              u"\": give a two-letter region code such as US or GB."_s);
        options.region = region;
    }
    options.validOnly = parser.isSet(validOnlyOption);
    options.countByE164 = parser.isSet(byE164Option);
    if (options.countByE164 && options.format != OutputFormat::Counts)
        return usageError(u"--by-e164 goes with --format counts."_s);

    if (parser.isSet(jobsOption)) {
        const std::optional<int> jobs = positiveNumber(parser.value(jobsOption));
        if (!jobs)
            return usageError(u"The number of jobs must be a whole number of at least 1."_s);
        options.jobs = *jobs;
    }

    if (parser.isSet(converterOption)) {
        const QString converter = parser.value(converterOption);
        if (converter == u"pdftotext"_s)
            options.usePdftotext = true;
        else if (converter != u"reader"_s)
            return usageError(u"Unknown converter \""_s + converter + u"\": use reader or pdftotext."_s);
    }

    if (parser.isSet(pageTimeoutOption)) {
        const std::optional<int> seconds = positiveNumber(parser.value(pageTimeoutOption));
        if (!seconds)
            return usageError(u"The page time limit must be a whole number of seconds, at least 1."_s);
        options.pageTimeoutSeconds = *seconds;
    }

    options.recogniseImagePages = !parser.isSet(noOcrOption);
    if (parser.isSet(ocrLanguagesOption)) {
        options.recognitionLanguages = parser.value(ocrLanguagesOption);
        if (!RecognitionData::splitLanguages(options.recognitionLanguages.toStdString()))
            return usageError(u"The recognition languages \""_s + options.recognitionLanguages +
                              u"\" are no list of language codes such as eng or eng+deu."_s);
    }
    options.unique = parser.isSet(uniqueOption);
    options.outputFile = parser.value(outputOption);
    options.passwordFile = parser.value(passwordFileOption);
    if (parser.isSet(outputOption) && options.outputFile.isEmpty())
        return usageError(u"The output file name is empty."_s);
    if (parser.isSet(passwordFileOption) && options.passwordFile.isEmpty())
        return usageError(u"The password file name is empty."_s);
    // As for most tools, "-" is standard output; "./-" names a file called "-".
    if (options.outputFile == u"-"_s)
        options.outputFile.clear();

    options.paths = parser.positionalArguments();
    if (options.paths.isEmpty() && options.filesFrom.isEmpty())
        return usageError(u"No PATH given."_s);
    if (options.filesFrom == u"-"_s && options.paths.contains(u"-"_s))
        return usageError(u"Standard input cannot hold both the --files-from list and a document."_s);
    if (options.paths.count(u"-"_s) > 1)
        return usageError(u"Standard input can be read only once: \"-\" is given more than once."_s);
    return options;
}

QString CliOptions::usage()
{
    return uR"(Usage: dialgleaner-cli [options] PATH...
Finds phone numbers in documents (PDF, Word, Excel, PowerPoint, OpenDocument, web pages, text and
image scans) and prints them in the order they were found.
A PATH that is a folder stands for every file in it and in all folders below it, except dot-files,
dot-folders and the output itself; a lone "-" is a document read from standard input.

Options:
  -l, --lengths LIST     Comma-separated digit counts, each %1 to %2, that a number may have.
                         Default: %3,%4.
  -u, --unique           Keep only the first of each repeated number, with where it was first found.
  -c, --count-only       Print only how many numbers were found (with -u: how many distinct ones).
  -q, --quiet            Print nothing and write no file; exit with 0 as soon as a number is found,
                         with 1 when none is.
%5      --region CC        Read numbers as written in the region CC (a two-letter code such as US,
                         GB or DE); one with "+", "00" or "011" before it is read as international.
                         Default: the country of the locale, or US.
      --valid-only       Keep only the numbers that are valid phone numbers.
      --by-e164          With --format counts: count numbers by their E.164 form, so that
                         (212) 555-0147 and +1 212 555 0147 are one number.
  -o, --output FILE      Write to FILE instead of standard output ("-" is standard output). FILE is
                         replaced only once the whole output is written, and may not be a file that
                         is read.
      --password-file FILE
                         The first line of FILE is the password for every protected PDF file.
      --files-from FILE  Read further PATHs from FILE, one a line ("-" is standard input).
  -0, --null             The PATHs of --files-from end in NUL characters, as find -print0 writes them.
  -g, --glob PATTERN     Take from folders only the files that match PATTERN; "!PATTERN" leaves out
                         the files and folders that match. Repeat for several; the last that matches
                         decides. Matched with fnmatch(3) on the path below the walked folder, or on
                         the name alone when PATTERN holds no "/".
      --hidden           Take dot-files and enter dot-folders too.
  -L, --follow           Enter symbolic links to folders (each folder is still read once).
      --max-depth N      Take files at most N folders deep below a named folder (1: its own files).
  -j, --jobs N           Documents read at once. Default: one per processor core.
      --converter NAME   reader (default): Dialgleaner's own reader;
                         pdftotext: every PDF through pdftotext.
      --page-timeout SECONDS
                         Give up on a document when no page is read within SECONDS. Default: %6.
                         A scanned page being recognised may take at least %7.
      --no-ocr           Do not read scanned pages (pages that are only pictures) with text
                         recognition; such documents are then reported as unreadable. Recognition
                         takes about 1 to 3 seconds per scanned page on a typical machine
                         (two cores read two pages at once); pages with text are not slowed.
      --ocr-lang LANGS   The languages scanned pages are recognised in, as tesseract names them,
                         joined by "+": eng+deu. Default: eng. Each needs its data installed
                         (Debian package tesseract-ocr-deu for deu, and so on).
  -h, --help             Show this help.
      --version          Show the version.

Files that could not be read are listed on standard error, each with the reason; control characters
in names are shown escaped (\n, \t, \x1b), and bytes that are not valid UTF-8 as U+FFFD.

Exit status:
  0        every file was read (with -q: a number was found)
  1        some file could not be read (with -q: no number was found)
  2        the command line is wrong, also when the output file is one of the files to read
  3        the work could not be done (no pdftotext, an unreadable password file, an output
           file that cannot be written)
  128 + N  stopped by signal N: 129 hang-up, 130 Ctrl+C, 141 a closed pipe, 143 terminated

The output depends only on the command line and the environment, never on the window's settings;
DIALGLEANER_PDFTOTEXT may name the pdftotext program to use.
)"_s.arg(PhoneLengthRange::Shortest)
        .arg(PhoneLengthRange::Longest)
        .arg(PhoneLengthRange::FirstStartLengths[0])
        .arg(PhoneLengthRange::FirstStartLengths[1])
        .arg(outputFormatHelp())
        .arg(DefaultPageTimeoutSeconds)
        .arg(DefaultRecognitionTimeoutSeconds);
}

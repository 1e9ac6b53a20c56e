// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandlinetool.h"

#include "commandlineinputs.h"
#include "controlcharacter.h"
#include "converter.h"
#include "disktextcache.h"
#include "documentreader.h"
#include "errorreport.h"
#include "extractionrun.h"
#include "filenames.h"
#include "outputsink.h"
#include "pathutils.h"
#include "phonematcher.h"
#include "progressline.h"
#include "recognitiondata.h"
#include "runreport.h"
#include "versiontext.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns text as one line that a terminal shows as it is: control characters escaped, invalid bytes as U+FFFD.
QString terminalLine(const QString& text)
{
    return escapeControlCharacters(displayFileName(text));
}

// Sends error reports to the tool's error device, one line each.
class DeviceErrorReporter final : public ErrorReporter
{
public:
    explicit DeviceErrorReporter(QIODevice& device)
        : m_device(device)
    { }

    void showErrorReport(const QString& text) override
    {
        QString line = text;
        line.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
        m_device.write(terminalLine(line).toUtf8() + '\n');
    }

private:
    QIODevice& m_device;
};

QString errorLine(const QString& text)
{
    return u"dialgleaner-cli: "_s + text;
}

// How much of a password file is read for its first line: a password is short, and a device may never end.
constexpr qsizetype PasswordFileLimit = 64 * 1024;

// Returns the first line of the file at path, its bytes kept as a file name's are (a password in Latin-1 stays
// Latin-1). A pipe or a device (`<(pass show x)`, /dev/stdin) is read too, but only until waitLimit has passed: a
// named pipe whose writer never comes would otherwise hold the run for ever. Returns nullopt with errorString set,
// or with it empty when cancel was set meanwhile.
std::optional<QString> readFirstLine(const QString& path, std::chrono::milliseconds waitLimit,
                                     const std::atomic_bool* cancel, QString& errorString)
{
    // Non-blocking, so opening a pipe cannot wait for its writer; poll() waits for one, within the limit.
    QFile file;
    if (const int error = openByNameBytes(file, path, O_NONBLOCK)) {
        errorString = error == ENOENT ? u"No such file"_s : systemErrorText(error);
        return std::nullopt;
    }
    struct stat info
    { };
    if (::fstat(file.handle(), &info) != 0 || S_ISDIR(info.st_mode)) {
        errorString = S_ISDIR(info.st_mode) ? u"is a folder"_s : systemErrorText(errno);
        return std::nullopt;
    }
    const QDeadlineTimer deadline(waitLimit);
    QByteArray bytes;
    char buffer[4096];
    while (!bytes.contains('\n') && bytes.size() < PasswordFileLimit) {
        if (cancel && cancel->load()) {
            errorString.clear();
            return std::nullopt;
        }
        pollfd ready{file.handle(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
        if (polled == 0 || (polled < 0 && errno == EINTR)) {
            if (deadline.hasExpired()) {
                errorString = u"no line came within %1 seconds"_s.arg(
                    std::chrono::duration_cast<std::chrono::seconds>(waitLimit).count());
                return std::nullopt;
            }
            continue;
        }
        const ssize_t got =
            ::read(file.handle(), buffer,
                   static_cast<size_t>(std::min<qsizetype>(sizeof buffer, PasswordFileLimit - bytes.size())));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            errorString = systemErrorText(errno);
            return std::nullopt;
        }
        bytes.append(buffer, got);
    }
    qsizetype end = bytes.indexOf('\n');
    if (end < 0 && bytes.size() >= PasswordFileLimit) {
        errorString = u"its first line is longer than 64 KiB"_s;
        return std::nullopt;
    }
    QByteArray line = bytes.left(end < 0 ? bytes.size() : end);
    if (line.endsWith('\r'))
        line.chop(1);
    return decodeFileName(line);
}

} // namespace

CommandLineTool::CommandLineTool(QIODevice& out, QIODevice& err, QObject* parent)
    : QObject(parent)
    , m_out(out)
    , m_err(err)
    , m_reporter(std::make_unique<DeviceErrorReporter>(err))
    , m_progress(std::make_unique<ProgressLine>(err))
{ }

CommandLineTool::~CommandLineTool()
{
    // The run's converters write into the work folder: they go first.
    delete m_run;
    delete m_reader;
}

void CommandLineTool::setShowProgress(bool show)
{
    m_progress->setEnabled(show);
}

std::optional<int> CommandLineTool::start(const QStringList& arguments)
{
    m_options = CliOptions::parse(arguments);
    if (m_options.action != CliOptions::Action::Run)
        return answerWithoutRun();
    std::optional<QSet<QString>> done;
    if (!m_options.skipDone.isEmpty()) {
        QString failure;
        done = RunReport::filesReadIn(m_options.skipDone, failure);
        if (!done) {
            writeError(errorLine(failure));
            return CannotRun;
        }
    }
    // Gathered first: an output file that is also an input must be refused before anything is read or written.
    CommandLineInputs inputs = CommandLineInputs::gather(m_options, m_out, m_cancel);
    if (inputs.problem != CommandLineInputs::Problem::None)
        return refuseInputs(inputs);
    // A run that leaves out files an earlier run read goes on from it.
    const bool resumed =
        done && inputs.files.removeIf([&done](const QString& file) { return done->contains(file); }) > 0;
    if (m_options.listFiles)
        return listFiles(inputs);
    m_walkedFiles = inputs.walkedFiles;
    if (const std::optional<int> failure = makeSink(resumed))
        return failure;
    if (const std::optional<int> failure = prepareReading())
        return failure;
    // Opened after the walk, which leaves it out by its identity when it is there already, as it leaves out the
    // output; a report made now is in no walk.
    if (!m_options.reportFile.isEmpty()) {
        m_report = std::make_unique<RunReport>();
        if (!m_report->open(m_options.reportFile)) {
            writeError(errorLine(m_report->failure()));
            return CannotRun;
        }
    }
    if (!m_options.quiet && !m_sink->open()) {
        writeError(errorLine(m_sink->failure()));
        return CannotRun;
    }
    return startRun(inputs.files);
}

int CommandLineTool::answerWithoutRun()
{
    switch (m_options.action) {
        case CliOptions::Action::Help:
            m_out.write(CliOptions::usage().toUtf8());
            return AllRead;
        case CliOptions::Action::Version:
            m_out.write(versionText(u"dialgleaner-cli"_s).toUtf8());
            return AllRead;
        case CliOptions::Action::UsageError:
        case CliOptions::Action::Run:
            break;
    }
    return usageError(m_options.error);
}

int CommandLineTool::usageError(const QString& error)
{
    writeError(errorLine(error));
    m_err.write("Try 'dialgleaner-cli --help'.\n");
    return UsageError;
}

int CommandLineTool::refuseInputs(const CommandLineInputs& inputs)
{
    switch (inputs.problem) {
        case CommandLineInputs::Problem::ListUnreadable:
            writeError(errorLine(inputs.message));
            return CannotRun;
        case CommandLineInputs::Problem::Interrupted:
            return 128 + SIGINT;
        case CommandLineInputs::Problem::StandardOutputIsInput:
            writeError(errorLine(inputs.message));
            return UsageError;
        case CommandLineInputs::Problem::OutputFileIsInput:
        case CommandLineInputs::Problem::None:
            break;
    }
    return usageError(inputs.message);
}

int CommandLineTool::listFiles(const CommandLineInputs& inputs)
{
    // The names' own bytes, so that a list made here and read back with --files-from names the same files.
    const char end = m_options.nullSeparated ? '\0' : '\n';
    for (const QString& file : inputs.files) {
        if (m_out.write(encodeFileName(file) + end) < 0)
            return CannotRun;
    }
    return AllRead;
}

std::optional<int> CommandLineTool::makeSink(bool resumed)
{
    const PhoneFactsRequest phone{
        .region = m_options.region,
        .validOnly = m_options.validOnly,
        .countedBy = m_options.countByE164 || m_options.findBy == FindBy::Phone ? CountedBy::E164 : CountedBy::Digits,
        .findBy = m_options.findBy,
    };
    // --quiet counts too, to know whether a number that the output would take was found.
    m_sink = std::make_unique<OutputSink>(m_options.format, m_options.unique, m_options.countOnly || m_options.quiet,
                                          phone, m_options.outputFile, m_out, *m_progress);
    if (m_options.outputFile.isEmpty() || m_options.quiet)
        return std::nullopt;
    if (!m_options.skipDone.isEmpty()) {
        // The output must hold what the report says was read, also when the run is killed.
        const QString refusal = m_sink->writeFileByFile(resumed);
        if (!refusal.isEmpty())
            return usageError(u"cannot add to "_s + m_options.outputFile + u": "_s + refusal + u'.');
    }
    if (!resumed && !m_sink->replacesOnlyEarlierOutput()) {
        writeError(errorLine(u"would replace "_s + m_options.outputFile +
                             u", which is not an earlier output of dialgleaner-cli"_s));
        return UsageError;
    }
    if (!m_sink->checkTarget()) {
        writeError(errorLine(m_sink->failure()));
        return CannotRun;
    }
    return std::nullopt;
}

std::optional<int> CommandLineTool::prepareReading()
{
    if (!m_options.passwordFile.isEmpty()) {
        QString reason;
        m_password = readFirstLine(m_options.passwordFile, m_passwordWaitLimit, m_cancel, reason);
        if (!m_password && reason.isEmpty())
            return 128 + SIGINT;
        if (!m_password) {
            writeError(errorLine(u"Cannot read the password file "_s + m_options.passwordFile + u": "_s + reason));
            return CannotRun;
        }
    }

    // A converter named in the environment but missing would make every file look protected.
    const QString program = Converter::locate();
    if (program.isEmpty() && m_options.usePdftotext) {
        writeError(errorLine(u"pdftotext was not found. Install the package poppler-utils."_s));
        return CannotRun;
    }
    if (m_options.recogniseImagePages && !m_options.recognitionLanguages.isEmpty()) {
        const std::string problem = RecognitionData::languagesProblem(RecognitionData::findFolder(),
                                                                      m_options.recognitionLanguages.toStdString());
        if (!problem.empty()) {
            // Every scan would be reported unreadable for want of a package the user can install.
            QString text = QString::fromStdString(problem);
            text[0] = text[0].toUpper();
            writeError(errorLine(text + u'.'));
            return CannotRun;
        }
    }
    m_workFolder = std::make_unique<QTemporaryDir>();
    if (!m_workFolder->isValid()) {
        writeError(errorLine(u"Cannot make a work folder: "_s + m_workFolder->errorString()));
        return CannotRun;
    }
    m_converter = std::make_unique<Converter>(program, m_workFolder->path());
    m_lengths = std::make_unique<PhoneLengths>();
    m_lengths->set(m_options.lengths);
    return std::nullopt;
}

std::optional<int> CommandLineTool::startRun(const QStringList& files)
{
    m_reader = new DocumentReader(
        ReaderSetup{
            .workerProgram = DocumentReader::locateWorker(),
            .converter = *m_converter,
            .choice = m_options.usePdftotext ? ReaderChoice::Pdftotext : ReaderChoice::Workers,
            .pageTimeoutSeconds = m_options.pageTimeoutSeconds,
            .recognitionTimeoutSeconds = qMax(DefaultRecognitionTimeoutSeconds, m_options.pageTimeoutSeconds),
        },
        this);
    m_run = new ExtractionRun(*m_reader, *m_lengths, this);
    m_run->setJobs(m_options.jobs);
    m_run->setRecogniseImagePages(m_options.recogniseImagePages);
    m_run->setRecognitionLanguages(m_options.recognitionLanguages);
    if (m_options.useCache) {
        m_run->setDiskCache(DiskTextCache::open(DiskTextCache::defaultFolder(),
                                                DiskTextCache::readerIdentity(m_reader->setup().workerProgram)));
    }
    if (m_options.findBy == FindBy::Phone)
        m_run->setPhoneMatcher(std::make_shared<const PhoneMatcher>(m_options.region));
    m_run->setErrorReporter(m_reporter.get());
    if (m_password)
        m_run->setPasswordProvider([password = m_password](const QString&) { return password; });
    connect(m_run, &ExtractionRun::numbersFoundWithSources, this, &CommandLineTool::takeNumbers);
    connect(m_run, &ExtractionRun::fileDone, this, [this](int done, int total) {
        m_filesDone = done;
        // The file's numbers go out before its line in the report, which says they are there.
        if (!m_options.quiet && !m_sink->fileDone()) {
            m_run->stop();
            return;
        }
        if (m_report)
            reportFileDone(done - 1);
        m_progress->show(done, total);
    });
    if (m_report) {
        connect(m_run, &ExtractionRun::unreadableFound, this, &CommandLineTool::noteUnreadable);
        connect(m_run, &ExtractionRun::fileKindFound, this,
                [this](int index, ReaderProtocol::DocumentKind kind, int keptPages) {
                    m_reportedFile.kind = kind;
                    notePages(index, keptPages);
                });
        connect(m_run, &ExtractionRun::pageStarted, this,
                [this](int index, int, int pageCount) { notePages(index, pageCount); });
        connect(m_run, &ExtractionRun::pagesReading, this,
                [this](int index, int, int, int pageCount) { notePages(index, pageCount); });
    }
    connect(m_run, &ExtractionRun::finished, this, &CommandLineTool::finishRun);
    QStringList rows = files;
    if (const qsizetype standardInput = rows.indexOf(StandardInputPath); standardInput >= 0) {
        // Read whole into the private work folder first: the reader worker is handed a file, and its kind is
        // found from its content.
        m_standardInputCopy = m_workFolder->filePath(u"standard-input"_s);
        QString reason;
        if (!copyStandardInput(m_standardInputCopy, reason)) {
            writeError(errorLine(u"Cannot read standard input: "_s + reason));
            return CannotRun;
        }
        rows[standardInput] = m_standardInputCopy;
    }
    m_rows = rows;
    if (!m_run->start(rows, m_walkedFiles)) {
        writeError(errorLine(u"The run could not start."_s));
        return CannotRun;
    }
    m_progress->show(0, static_cast<int>(files.size()));
    return std::nullopt;
}

void CommandLineTool::interrupt(int signalNumber)
{
    if (!m_run || !m_run->isRunning() || m_interruptedBy != 0)
        return;
    m_interruptedBy = signalNumber;
    m_run->stop();
}

void CommandLineTool::noteUnreadable(int, const UnreadablePart& part, bool counted)
{
    m_reportedFile.unreadable.append({part, counted});
}

void CommandLineTool::notePages(int index, int pageCount)
{
    // Pages come for the files being read, the one reported next among them.
    m_pageCounts[index] = qMax(m_pageCounts.value(index), pageCount);
}

void CommandLineTool::reportFileDone(int index)
{
    const ReportedFile file = std::exchange(m_reportedFile, {});
    const QString path = shownName(m_rows.value(index));
    std::optional<UnreadablePart> problem;
    bool counted = false;
    for (const auto& [part, partCounted] : file.unreadable) {
        if (part.name.isEmpty()) {
            problem = part;
            counted = partCounted;
        }
    }
    bool written = m_report->writeFile(path, file.kind, m_pageCounts.take(index), file.numbers, problem, counted);
    for (const auto& [part, partCounted] : file.unreadable) {
        if (!part.name.isEmpty())
            written = written && m_report->writePart(path, part, partCounted);
    }
    if (!written && m_reportFailure.isEmpty()) {
        m_reportFailure = m_report->failure();
        m_run->stop();
    }
}

void CommandLineTool::takeNumbers(const QList<FoundNumber>& found)
{
    m_reportedFile.numbers += found.size();
    // Numbers come in file order, each file's before its fileDone().
    const QString path = shownName(m_rows.value(m_filesDone));
    bool taken = false;
    if (!m_standardInputCopy.isEmpty() && std::any_of(found.cbegin(), found.cend(), [this](const FoundNumber& number) {
            return number.source.file != shownName(number.source.file);
        })) {
        QList<FoundNumber> named = found;
        for (FoundNumber& number : named)
            number.source.file = shownName(number.source.file);
        taken = m_sink->take(named, path);
    } else {
        taken = m_sink->take(found, path);
    }
    if (!taken) {
        m_run->stop();
    } else if (m_options.quiet && m_sink->count() > 0 && !m_foundAny) {
        // One number answers the question: the rest of the run would change nothing.
        m_foundAny = true;
        m_run->stop();
    }
}

void CommandLineTool::finishRun(const RunSummary& summary)
{
    m_progress->erase();
    // A reader that stopped reading wants no more, not even a reason: the run ends as SIGPIPE would end it.
    if (m_sink->brokenPipe()) {
        Q_EMIT finished(128 + SIGPIPE);
        return;
    }
    if (m_options.quiet && m_foundAny) {
        Q_EMIT finished(AllRead);
        return;
    }
    if (m_interruptedBy != 0) {
        // Closing the pipe is how a reader such as head says it has enough: nothing to report.
        if (m_interruptedBy != SIGPIPE)
            writeError(errorLine(stoppedLine(summary.filesDone, summary.filesTotal)));
        Q_EMIT finished(128 + m_interruptedBy);
        return;
    }
    if (!m_reportFailure.isEmpty()) {
        writeError(errorLine(m_reportFailure));
        Q_EMIT finished(CannotRun);
        return;
    }
    if (!m_sink->failure().isEmpty()) {
        writeError(errorLine(m_sink->failure()));
        Q_EMIT finished(CannotRun);
        return;
    }

    for (const UnreadableFile& file : summary.unreadable) {
        m_err.write(terminalLine(shownName(file.path) + reasonText(file.reason, file.detail)).toUtf8() + '\n');
    }
    if (summary.otherKindsSkipped > 0)
        m_err.write(skippedLine(summary.otherKindsSkipped).toUtf8() + '\n');
    if (m_options.quiet) {
        Q_EMIT finished(summary.unreadable.isEmpty() ? SomeUnreadable : QuietUnreadable);
        return;
    }

    if (!m_sink->finish()) {
        if (m_sink->brokenPipe()) {
            Q_EMIT finished(128 + SIGPIPE);
            return;
        }
        writeError(errorLine(m_sink->failure()));
        Q_EMIT finished(CannotRun);
        return;
    }
    Q_EMIT finished(summary.unreadable.isEmpty() ? AllRead : SomeUnreadable);
}

QString CommandLineTool::shownName(const QString& path) const
{
    // The copy of standard input, and the members of an archive that came that way, are named after where they came
    // from: the copy's name means nothing to the user and is gone when the run ends.
    if (m_standardInputCopy.isEmpty() || !path.startsWith(m_standardInputCopy))
        return path;
    const QStringView rest = QStringView(path).sliced(m_standardInputCopy.size());
    if (!rest.isEmpty() && !rest.startsWith(u" > "))
        return path;
    return StandardInputName + rest.toString();
}

void CommandLineTool::writeError(const QString& line)
{
    m_err.write(terminalLine(line).toUtf8() + '\n');
}

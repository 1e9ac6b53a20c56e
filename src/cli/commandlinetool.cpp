#include "commandlinetool.h"

#include "buildconfig.h"
#include "converter.h"
#include "documentreader.h"
#include "dropfiles.h"
#include "duplicates.h"
#include "errorreport.h"
#include "extractionrun.h"
#include "filenames.h"
#include "pathutils.h"
#include "settings.h"
#include "sourcedtext.h"
#include "writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The "lines" format: each number and LF. Numbers are digits only, so every character is one byte.
void appendNumberLine(QByteArray& bytes, const QString& number)
{
    for (const QChar digit : number)
        bytes.append(static_cast<char>(digit.unicode()));
    bytes.append('\n');
}

// Returns text as one line that a terminal shows as it is: control characters escaped, invalid bytes as U+FFFD. A
// name can hold a line break or an escape sequence, and printed raw it would split a report or drive the terminal.
QString terminalLine(const QString& text)
{
    const QString shown = displayFileName(text);
    QString line;
    line.reserve(shown.size());
    for (const QChar c : shown) {
        const char16_t code = c.unicode();
        if (code >= 32 && (code < 127 || code > 159)) {
            line.append(c);
        } else if (code == u'\n') {
            line.append(u"\\n"_s);
        } else if (code == u'\t') {
            line.append(u"\\t"_s);
        } else if (code == u'\r') {
            line.append(u"\\r"_s);
        } else {
            line.append(u"\\x"_s + QString::number(code, 16).rightJustified(2, u'0'));
        }
    }
    return line;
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

// Returns the first line of the file at path, without its line break, or nullopt when it cannot be read.
std::optional<QString> readFirstLine(const QString& path, QString& errorString)
{
    if (!FileExists(path) || IsFolder(path)) {
        errorString = u"No such file"_s;
        return std::nullopt;
    }
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        errorString = fd < 0 ? systemErrorText(errno) : file.errorString();
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString absoluteCleanPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Returns true when output names one of inputs: the same path, or the same file reached another way (a link, a
// hard link, a path through a linked folder).
bool outputIsRead(const QString& output, const QStringList& inputs)
{
    const QString outputPath = absoluteCleanPath(output);
    struct stat target;
    const bool exists = ::stat(encodeFileName(output).constData(), &target) == 0;
    for (const QString& input : inputs) {
        if (absoluteCleanPath(input) == outputPath)
            return true;
        struct stat st;
        if (exists && ::stat(encodeFileName(input).constData(), &st) == 0 && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino)
            return true;
    }
    return false;
}

// Returns the errno that writing the output would meet at the end of the run, or 0 when it can be written.
int outputError(const QString& output)
{
    const QByteArray bytes = encodeFileName(output);
    struct stat st;
    if (::stat(bytes.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode))
            return ::access(bytes.constData(), W_OK) == 0 ? 0 : errno;
    }
    // The saved file is made beside the target and renamed over it, so its folder must take new files.
    const QByteArray folder = encodeFileName(QFileInfo(absoluteCleanPath(output)).path());
    return ::access(folder.constData(), W_OK | X_OK) == 0 ? 0 : errno;
}

// Returns true when path names an existing device or pipe, which is written as a shell redirection would; only a
// file (or a name not yet taken) is replaced.
bool namesDeviceOrPipe(const QString& path)
{
    struct stat st;
    return ::stat(encodeFileName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Writes bytes to an existing device or pipe. Returns 0, or the errno of the failure.
int writeDirectly(const QByteArray& bytes, const QString& path)
{
    const int fd = ::open(encodeFileName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            return error;
        }
        done += written;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace

CommandLineTool::CommandLineTool(QIODevice& out, QIODevice& err, QObject* parent)
    : QObject(parent)
    , m_out(out)
    , m_err(err)
    , m_reporter(std::make_unique<DeviceErrorReporter>(err))
{ }

CommandLineTool::~CommandLineTool()
{
    // The run's converters write into the work folder: they go first.
    delete m_run;
    delete m_reader;
}

std::optional<int> CommandLineTool::start(const QStringList& arguments)
{
    m_options = CliOptions::parse(arguments);
    switch (m_options.action) {
        case CliOptions::Action::Help:
            m_out.write(CliOptions::usage().toUtf8());
            return AllRead;
        case CliOptions::Action::Version:
            m_out.write("dialgleaner-cli " DIALGLEANER_VERSION "\n");
            return AllRead;
        case CliOptions::Action::UsageError:
            writeError(errorLine(m_options.error));
            m_err.write(CliOptions::usage().toUtf8());
            return UsageError;
        case CliOptions::Action::Run:
            break;
    }

    // Gathered first: an output file that is also an input must be refused before anything is read or written.
    // A path that names nothing stays on the list, so that it is reported with the unreadable files and their reasons.
    const QStringList files = FilesOfPaths(m_options.paths, MissingPath::Keep, *m_reporter, m_cancel);
    if (m_cancel && m_cancel->load())
        return 128 + SIGINT;
    if (!m_options.outputFile.isEmpty()) {
        QStringList read = files;
        if (!m_options.passwordFile.isEmpty())
            read.append(m_options.passwordFile);
        if (outputIsRead(m_options.outputFile, read)) {
            writeError(errorLine(u"The output file "_s + m_options.outputFile +
                                 u" is one of the files to read; nothing was read or written."_s));
            m_err.write(CliOptions::usage().toUtf8());
            return UsageError;
        }
        // Found now rather than after a long run; the file itself is still replaced only at the end.
        if (const int error = outputError(m_options.outputFile); error != 0) {
            writeOutputFileError(systemErrorText(error));
            return CannotRun;
        }
    }

    std::optional<QString> password;
    if (!m_options.passwordFile.isEmpty()) {
        QString reason;
        password = readFirstLine(m_options.passwordFile, reason);
        if (!password) {
            writeError(errorLine(u"Cannot read the password file "_s + m_options.passwordFile + u": "_s + reason));
            return CannotRun;
        }
    }

    // A converter named in the environment but missing would make every file look protected.
    const QString program = Converter::locate();
    if (program.isEmpty()) {
        writeError(errorLine(u"pdftotext was not found. Install the package poppler-utils."_s));
        return CannotRun;
    }
    m_workFolder = std::make_unique<QTemporaryDir>();
    if (!m_workFolder->isValid()) {
        writeError(errorLine(u"Cannot make a work folder: "_s + m_workFolder->errorString()));
        return CannotRun;
    }
    m_converter = std::make_unique<Converter>(program, m_workFolder->path());

    m_lengths = std::make_unique<PhoneLengths>();
    m_lengths->set(m_options.lengths ? *m_options.lengths : Settings().tickedPhoneLengths());
    // Formats of one line per number reach a pipe as each file is done; the others need the whole run.
    const bool linePerNumber = m_options.format == OutputFormat::Lines || m_options.format == OutputFormat::JsonLines ||
        m_options.format == OutputFormat::TabSeparated;
    m_streaming = m_options.outputFile.isEmpty() && linePerNumber;
    // Into a file they go as they come too, to a file beside it that replaces it only when the run is over: the
    // output of a large run never sits whole in memory, and a failed or stopped run leaves the old file as it was.
    if (linePerNumber && !m_options.outputFile.isEmpty() && !namesDeviceOrPipe(m_options.outputFile)) {
        m_saveFile = std::make_unique<QSaveFile>(m_options.outputFile);
        if (!m_saveFile->open(QIODevice::WriteOnly)) {
            writeOutputFileError(m_saveFile->errorString());
            return CannotRun;
        }
    }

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
    m_run->setErrorReporter(m_reporter.get());
    if (password)
        m_run->setPasswordProvider([password](const QString&) { return password; });
    connect(m_run, &ExtractionRun::numbersFoundWithSources, this, &CommandLineTool::takeNumbers);
    connect(m_run, &ExtractionRun::fileDone, this, &CommandLineTool::showProgress);
    connect(m_run, &ExtractionRun::finished, this, &CommandLineTool::finishRun);
    if (!m_run->start(files)) {
        writeError(errorLine(u"The run could not start."_s));
        return CannotRun;
    }
    showProgress(0, static_cast<int>(files.size()));
    return std::nullopt;
}

void CommandLineTool::interrupt(int signalNumber)
{
    if (!m_run || !m_run->isRunning() || m_interruptedBy != 0)
        return;
    m_interruptedBy = signalNumber;
    m_run->stop();
}

void CommandLineTool::takeNumbers(const QList<FoundNumber>& found)
{
    QList<FoundNumber> kept;
    // Counts are of every occurrence, so --unique changes nothing there.
    if (m_options.unique && m_options.format != OutputFormat::Counts) {
        for (const FoundNumber& number : found) {
            if (m_unique.isNew(number.number))
                kept.append(number);
        }
    } else {
        kept = found;
    }
    if (!m_streaming) {
        keep(kept);
        return;
    }
    const QByteArray lines = streamedLines(kept);
    if (lines.isEmpty())
        return;
    // Standard output may be the same terminal: the numbers must not land behind the counter.
    const qsizetype progressWidth = m_progressWidth;
    eraseProgress();
    if (!writeToOut(lines))
        m_run->stop();
    if (progressWidth > 0)
        showProgress(m_progressDone, m_progressTotal);
}

void CommandLineTool::keep(const QList<FoundNumber>& found)
{
    switch (m_options.format) {
        case OutputFormat::CommaDelimited:
        case OutputFormat::Text:
            for (const FoundNumber& number : found)
                m_numbers.append(number.number);
            break;
        case OutputFormat::Counts:
            for (const FoundNumber& number : found)
                m_counts.add(number);
            break;
        case OutputFormat::Lines:
        case OutputFormat::JsonLines:
        case OutputFormat::TabSeparated:
            if (!m_saveFile) {
                m_pendingLines += streamedLines(found);
            } else if (!writeToSaveFile(streamedLines(found))) {
                m_run->stop();
            }
            break;
    }
}

// Returns false once writing to the output file has failed; the reason is kept for the end of the run.
bool CommandLineTool::writeToSaveFile(const QByteArray& bytes)
{
    if (m_saveFileError.isEmpty() && m_saveFile->write(bytes) != bytes.size())
        m_saveFileError = m_saveFile->errorString();
    return m_saveFileError.isEmpty();
}

// Returns the lines of found in a format of one line per number, led by the heading the first time one is due.
QByteArray CommandLineTool::streamedLines(const QList<FoundNumber>& found)
{
    QByteArray lines;
    if (m_options.format == OutputFormat::TabSeparated && !m_headingWritten) {
        m_headingWritten = true;
        lines = tabSeparatedHeading();
    }
    if (m_options.format == OutputFormat::Lines)
        lines.reserve(found.size() * 12);
    for (const FoundNumber& number : found) {
        switch (m_options.format) {
            case OutputFormat::Lines:
                appendNumberLine(lines, number.number);
                break;
            case OutputFormat::JsonLines:
                lines += jsonLine(number);
                break;
            case OutputFormat::TabSeparated:
                lines += tabSeparatedLine(number);
                break;
            case OutputFormat::CommaDelimited:
            case OutputFormat::Text:
            case OutputFormat::Counts:
                break;
        }
    }
    return lines;
}

void CommandLineTool::showProgress(int done, int total)
{
    if (!m_showProgress)
        return;
    m_progressDone = done;
    m_progressTotal = total;
    const QByteArray text = QByteArray::number(done) + " of " + QByteArray::number(total) + " files";
    QByteArray line = '\r' + text;
    if (text.size() < m_progressWidth)
        line += QByteArray(m_progressWidth - text.size(), ' ');
    m_progressWidth = text.size();
    m_err.write(line);
}

void CommandLineTool::eraseProgress()
{
    if (!m_showProgress || m_progressWidth == 0)
        return;
    m_err.write('\r' + QByteArray(m_progressWidth, ' ') + '\r');
    m_progressWidth = 0;
}

void CommandLineTool::finishRun(const RunSummary& summary)
{
    eraseProgress();
    if (m_interruptedBy != 0) {
        writeError(errorLine(stoppedLine(summary.filesDone, summary.filesTotal)));
        Q_EMIT finished(128 + m_interruptedBy);
        return;
    }
    if (m_outFailed) {
        writeError(errorLine(u"Cannot write to standard output: "_s + m_outError));
        Q_EMIT finished(CannotRun);
        return;
    }
    if (!m_saveFileError.isEmpty()) {
        writeOutputFileError(m_saveFileError);
        Q_EMIT finished(CannotRun);
        return;
    }

    for (const UnreadableFile& file : summary.unreadable)
        m_err.write(terminalLine(file.path + reasonText(file.reason, file.detail)).toUtf8() + '\n');

    if (!writeOutput()) {
        Q_EMIT finished(CannotRun);
        return;
    }
    Q_EMIT finished(summary.unreadable.isEmpty() ? AllRead : SomeUnreadable);
}

bool CommandLineTool::writeOutput()
{
    if (m_saveFile) {
        // Only a heading with no line under it is still due.
        if (!writeToSaveFile(streamedLines({})) || !m_saveFile->commit()) {
            const QString reason = m_saveFileError.isEmpty() ? m_saveFile->errorString() : m_saveFileError;
            writeOutputFileError(reason);
            return false;
        }
        return true;
    }

    QByteArray bytes;
    if (m_streaming) {
        // Only a heading with no line under it is still due.
        bytes = streamedLines({});
    } else {
        switch (m_options.format) {
            case OutputFormat::CommaDelimited:
                bytes = commaDelimitedText(m_numbers);
                break;
            case OutputFormat::Text:
                bytes = properlySpacedText(u"Results"_s, m_numbers);
                break;
            case OutputFormat::Counts:
                bytes = m_counts.text();
                break;
            case OutputFormat::Lines:
            case OutputFormat::JsonLines:
            case OutputFormat::TabSeparated:
                // With the heading, when no number came to put it before.
                bytes = m_pendingLines + streamedLines({});
                break;
        }
    }

    if (m_options.outputFile.isEmpty()) {
        if (writeToOut(bytes))
            return true;
        writeError(errorLine(u"Cannot write to standard output: "_s + m_outError));
        return false;
    }

    if (namesDeviceOrPipe(m_options.outputFile)) {
        const int error = writeDirectly(bytes, m_options.outputFile);
        if (error != 0)
            writeOutputFileError(systemErrorText(error));
        return error == 0;
    }
    const SaveResult saved = saveBytesAtomically(bytes, m_options.outputFile);
    if (!saved.ok)
        writeOutputFileError(saved.errorString);
    return saved.ok;
}

void CommandLineTool::writeOutputFileError(const QString& reason)
{
    writeError(errorLine(u"Cannot write "_s + m_options.outputFile + u": "_s + reason));
}

void CommandLineTool::writeError(const QString& line)
{
    m_err.write(terminalLine(line).toUtf8() + '\n');
}

bool CommandLineTool::writeToOut(const QByteArray& bytes)
{
    if (m_outFailed)
        return false;
    errno = 0;
    if (m_out.write(bytes) == bytes.size())
        return true;
    // The device's own text can be "Unknown error"; the system's reason is the one the user can act on.
    const int error = errno;
    m_outError = error != 0 ? systemErrorText(error) : m_out.errorString();
    m_outFailed = true;
    return false;
}

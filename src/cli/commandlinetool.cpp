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
#include "writers.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The "lines" format: each number and LF. Numbers are digits only, so every character is one byte.
void appendNumberLine(QByteArray& bytes, const QString& number)
{
    for (const QChar digit : number)
        bytes.append(static_cast<char>(digit.unicode()));
    bytes.append('\n');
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
        m_device.write(line.toUtf8() + '\n');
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorString = file.errorString();
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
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

    // A path that names nothing stays on the list, so that it is reported with the unreadable files and their reasons.
    const QStringList files = FilesOfPaths(m_options.paths, MissingPath::Keep, *m_reporter, m_cancel);
    if (m_cancel && m_cancel->load())
        return 128 + SIGINT;

    m_lengths = std::make_unique<PhoneLengths>();
    m_lengths->set(m_options.lengths ? *m_options.lengths : Settings().tickedPhoneLengths());
    m_streaming = m_options.format == OutputFormat::Lines && m_options.outputFile.isEmpty();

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
    connect(m_run, &ExtractionRun::numbersFound, this, &CommandLineTool::takeNumbers);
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

void CommandLineTool::takeNumbers(const QStringList& numbers)
{
    QByteArray lines;
    if (m_streaming)
        lines.reserve(numbers.size() * 12);
    const QStringList kept = m_options.unique ? m_unique.newRows(numbers) : numbers;
    for (const QString& number : kept) {
        if (m_streaming) {
            appendNumberLine(lines, number);
        } else {
            m_rows.append(number);
        }
    }
    if (!m_streaming || lines.isEmpty())
        return;
    // Standard output may be the same terminal: the numbers must not land behind the counter.
    const qsizetype progressWidth = m_progressWidth;
    eraseProgress();
    if (!writeToOut(lines))
        m_run->stop();
    if (progressWidth > 0)
        showProgress(m_progressDone, m_progressTotal);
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
        writeError(errorLine(u"Cannot write to standard output: "_s + m_out.errorString()));
        Q_EMIT finished(CannotRun);
        return;
    }

    for (const UnreadableFile& file : summary.unreadable)
        m_err.write(encodeFileName(file.path) + reasonText(file.reason, file.detail).toUtf8() + '\n');

    if (!writeOutput()) {
        Q_EMIT finished(CannotRun);
        return;
    }
    Q_EMIT finished(summary.unreadable.isEmpty() ? AllRead : SomeUnreadable);
}

bool CommandLineTool::writeOutput()
{
    if (m_streaming)
        return true;

    QByteArray bytes;
    switch (m_options.format) {
        case OutputFormat::Lines:
            for (const QString& row : std::as_const(m_rows))
                appendNumberLine(bytes, row);
            break;
        case OutputFormat::CommaDelimited:
            bytes = commaDelimitedText(m_rows);
            break;
        case OutputFormat::Text:
            bytes = properlySpacedText(u"Results"_s, m_rows);
            break;
    }

    if (m_options.outputFile.isEmpty()) {
        if (writeToOut(bytes))
            return true;
        writeError(errorLine(u"Cannot write to standard output: "_s + m_out.errorString()));
        return false;
    }

    const SaveResult saved = saveBytesAtomically(bytes, m_options.outputFile);
    if (!saved.ok)
        writeError(errorLine(u"Cannot write "_s + m_options.outputFile + u": "_s + saved.errorString));
    return saved.ok;
}

void CommandLineTool::writeError(const QString& line)
{
    m_err.write(line.toUtf8() + '\n');
}

bool CommandLineTool::writeToOut(const QByteArray& bytes)
{
    if (m_outFailed)
        return false;
    if (m_out.write(bytes) == bytes.size())
        return true;
    m_outFailed = true;
    return false;
}

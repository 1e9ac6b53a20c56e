#include "commandlinetool.h"

#include "converter.h"
#include "documentreader.h"
#include "errorreport.h"
#include "extractionrun.h"
#include "filenames.h"
#include "outputsink.h"
#include "pathexpansion.h"
#include "pathutils.h"
#include "progressline.h"
#include "settings.h"
#include "versiontext.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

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
    switch (m_options.action) {
        case CliOptions::Action::Help:
            m_out.write(CliOptions::usage().toUtf8());
            return AllRead;
        case CliOptions::Action::Version:
            m_out.write(versionText(u"dialgleaner-cli"_s).toUtf8());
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
    const PhoneFactsRequest phone{
        .region = m_options.region,
        .validOnly = m_options.validOnly,
        .countedBy = m_options.countByE164 ? CountedBy::E164 : CountedBy::Digits,
    };
    m_sink = std::make_unique<OutputSink>(m_options.format, m_options.unique, phone, m_options.outputFile, m_out,
                                          *m_progress);
    if (!m_options.outputFile.isEmpty()) {
        QStringList read = files;
        if (!m_options.passwordFile.isEmpty())
            read.append(m_options.passwordFile);
        if (m_sink->isOneOf(read)) {
            writeError(errorLine(u"The output file "_s + m_options.outputFile +
                                 u" is one of the files to read; nothing was read or written."_s));
            m_err.write(CliOptions::usage().toUtf8());
            return UsageError;
        }
        if (!m_sink->checkTarget()) {
            writeError(errorLine(m_sink->failure()));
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
    if (!m_sink->open()) {
        writeError(errorLine(m_sink->failure()));
        return CannotRun;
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
    connect(m_run, &ExtractionRun::fileDone, this, [this](int done, int total) { m_progress->show(done, total); });
    connect(m_run, &ExtractionRun::finished, this, &CommandLineTool::finishRun);
    if (!m_run->start(files)) {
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

void CommandLineTool::takeNumbers(const QList<FoundNumber>& found)
{
    if (!m_sink->take(found))
        m_run->stop();
}

void CommandLineTool::finishRun(const RunSummary& summary)
{
    m_progress->erase();
    if (m_interruptedBy != 0) {
        writeError(errorLine(stoppedLine(summary.filesDone, summary.filesTotal)));
        Q_EMIT finished(128 + m_interruptedBy);
        return;
    }
    if (!m_sink->failure().isEmpty()) {
        writeError(errorLine(m_sink->failure()));
        Q_EMIT finished(CannotRun);
        return;
    }

    for (const UnreadableFile& file : summary.unreadable)
        m_err.write(terminalLine(file.path + reasonText(file.reason, file.detail)).toUtf8() + '\n');

    if (!m_sink->finish()) {
        writeError(errorLine(m_sink->failure()));
        Q_EMIT finished(CannotRun);
        return;
    }
    Q_EMIT finished(summary.unreadable.isEmpty() ? AllRead : SomeUnreadable);
}

void CommandLineTool::writeError(const QString& line)
{
    m_err.write(terminalLine(line).toUtf8() + '\n');
}

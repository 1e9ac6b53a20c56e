// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter.h"

#include "filenames.h"
#include "pathutils.h"
#include "processerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Process arguments are text, so a name that is not valid UTF-8 cannot be one. A link with a plain name in the
// private work folder carries its bytes to the converter instead. Returns the link's path, or "" when none could
// be made.
// Enough of the converter's standard error to find its complaint about the password, which comes first.
constexpr qsizetype KeptErrorOutput = 4096;

QString linkToInput(const QString& inputPath, const QString& workFolder)
{
    QTemporaryFile reserved(workFolder + u"/input-XXXXXX"_s);
    if (!reserved.open())
        return QString();
    const QString link = reserved.fileName();
    reserved.close();
    reserved.remove();
    if (::symlink(encodeFileName(inputPath).constData(), encodeFileName(link).constData()) != 0)
        return QString();
    return link;
}

// The path by which this process opens the file open as descriptor, even one without a name.
QString descriptorPath(int descriptor)
{
    return u"/proc/self/fd/"_s + QString::number(descriptor);
}

} // namespace

ExtractedText::ExtractedText(QString path)
    : m_path(std::move(path))
{ }

ExtractedText::ExtractedText(int descriptor)
    : m_path(descriptorPath(descriptor))
    , m_descriptor(descriptor)
{ }

ExtractedText::~ExtractedText()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool Converter::isPlainText(const QString& path)
{
    return path.endsWith(u".txt"_s, Qt::CaseInsensitive);
}

QString Converter::locate()
{
    const QString named = qEnvironmentVariable("DIALGLEANER_PDFTOTEXT");
    if (named.isEmpty())
        return QStandardPaths::findExecutable(u"pdftotext"_s);
    if (!named.contains(u'/'))
        return QStandardPaths::findExecutable(named);
    // A named program that is not there counts as none found, so a run refuses to start rather than reporting
    // every document as protected.
    const QFileInfo program(named);
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

Converter::Converter(QString program, QString workFolder)
    : m_program(std::move(program))
    , m_workFolder(workFolder.isEmpty() ? QString() : QDir(workFolder).absolutePath())
{ }

QStringList Converter::arguments(const ConversionRequest& request, const QString& outputPath)
{
    QStringList args{u"-enc"_s, u"UTF-8"_s};
    // poppler takes a document's open password only through -upw, and its owner password through either.
    if (!request.password.isEmpty())
        args << u"-opw"_s << request.password << u"-upw"_s << request.password;
    if (request.pages == PageRange::FirstHundredPages)
        args << u"-f"_s << u"1"_s << u"-l"_s << QString::number(FirstHundredPagesCount);
    // An absolute path starts with "/", so no file name can pass for an option.
    args << QFileInfo(request.filePath).absoluteFilePath() << outputPath;
    return args;
}

int Converter::newOutputFile() const
{
    if (m_workFolder.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const QByteArray folder = encodeFileName(m_workFolder);
    const int file = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
        return file;
    // A file system without unnamed files: the name goes as soon as the file is made.
    QByteArray pattern = folder + "/text-XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(pattern.constData());
    return named;
}

ConversionJob* Converter::start(const ConversionRequest& request, QObject* parent) const
{
    auto* job = new ConversionJob(parent);

    if (!IsRegularFile(request.filePath)) {
        // A named pipe or a device would block the converter forever, so only regular files are handed over.
        job->complete({ConversionOutcome::NotARegularFile, nullptr, QString()});
        return job;
    }
    const QString inputPath = QFileInfo(request.filePath).absoluteFilePath();
    if (isPlainText(request.filePath) && !request.forceDocument) {
        job->complete({ConversionOutcome::TextWritten, std::make_shared<ExtractedText>(inputPath), QString()});
        return job;
    }
    if (!isAvailable()) {
        job->complete({ConversionOutcome::FailedToStart, nullptr,
                       u"pdftotext was not found (install the package poppler-utils)"_s});
        return job;
    }
    job->m_outputFile = newOutputFile();
    if (job->m_outputFile < 0) {
        job->complete({ConversionOutcome::FailedToStart, nullptr,
                       u"The work folder %1 cannot be written."_s.arg(QDir::toNativeSeparators(m_workFolder))});
        return job;
    }
    // The converter opens the unnamed file through the descriptor it inherits.
    const int outputFile = job->m_outputFile;
    job->m_outputPath = u"/dev/fd/"_s + QString::number(outputFile);

    ConversionRequest handedOver = request;
    handedOver.filePath = inputPath;
    if (hasUndecodableBytes(inputPath)) {
        job->m_linkPath = linkToInput(inputPath, m_workFolder);
        if (job->m_linkPath.isEmpty()) {
            job->removeOutput();
            job->complete({ConversionOutcome::NameNotCarried, nullptr, QString()});
            return job;
        }
        handedOver.filePath = job->m_linkPath;
    }

    auto* process = new QProcess(job);
    job->m_process = process;
    process->setProgram(m_program);
    process->setArguments(arguments(handedOver, job->m_outputPath));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Dies with the program, even one killed outright, so no converter outlives it. A parent that died before
    // the call leaves nothing to wait for.
    const pid_t program = ::getpid();
    process->setChildProcessModifier([program, outputFile] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != program)
            ::_exit(127);
        ::fcntl(outputFile, F_SETFD, 0);
    });
    QObject::connect(process, &QProcess::readyReadStandardError, job, &ConversionJob::takeErrorOutput);
    QObject::connect(process, &QProcess::finished, job, [job](int exitCode, QProcess::ExitStatus status) {
        job->processEnded(exitCode, status == QProcess::CrashExit);
    });
    QObject::connect(process, &QProcess::errorOccurred, job, [job, process](QProcess::ProcessError error) {
        // Every other error is followed by finished().
        if (error != QProcess::FailedToStart)
            return;
        job->removeOutput();
        job->complete({ConversionOutcome::FailedToStart, nullptr, startFailureMessage(*process)});
    });
    if (request.timeoutSeconds > 0) {
        auto* timer = new QTimer(job);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, job, [job, process] {
            if (process->state() == QProcess::NotRunning)
                return;
            job->m_timedOut = true;
            process->kill();
        });
        QObject::connect(process, &QProcess::started, timer,
                         [timer, seconds = request.timeoutSeconds] { timer->start(std::chrono::seconds(seconds)); });
    }
    process->start(QIODevice::ReadOnly);
    return job;
}

namespace {

// True when the converter's text ends as each of its pages does, in a form feed, or holds no page at all. pdftotext
// says nothing when a write fails (a full disk) and ends as if all was well: its text then stops inside a page.
bool endsWithWholePage(int file)
{
    struct stat info
    { };
    if (::fstat(file, &info) != 0)
        return false;
    if (info.st_size == 0)
        return true;
    char last = 0;
    return ::pread(file, &last, 1, info.st_size - 1) == 1 && last == '\f';
}

} // namespace

ConversionJob::ConversionJob(QObject* parent)
    : QObject(parent)
{ }

ConversionJob::~ConversionJob()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    removeOutput();
}

void ConversionJob::cancel()
{
    m_cancelled = true;
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

void ConversionJob::processEnded(int exitCode, bool crashed)
{
    takeErrorOutput();
    if (m_cancelled) {
        removeOutput();
        complete({ConversionOutcome::Cancelled, nullptr, QString()});
    } else if (m_timedOut) {
        removeOutput();
        complete({ConversionOutcome::TimedOut, nullptr, QString()});
    } else if (crashed) {
        removeOutput();
        complete({ConversionOutcome::Crashed, nullptr, QString()});
    } else if (exitCode == 0 && !endsWithWholePage(m_outputFile)) {
        removeOutput();
        complete({ConversionOutcome::TextCut, nullptr, QString()});
    } else if (exitCode == 0) {
        removeLink();
        auto text = std::make_shared<ExtractedText>(std::exchange(m_outputFile, -1));
        complete({ConversionOutcome::TextWritten, std::move(text), QString()});
    } else if (exitCode == 1 && m_errorOutput.contains("Incorrect password")) {
        removeOutput();
        complete({ConversionOutcome::Protected, nullptr, QString()});
    } else {
        removeOutput();
        complete({ConversionOutcome::NoTextWritten, nullptr, QString()});
    }
}

void ConversionJob::takeErrorOutput()
{
    // Read to the end, so a converter that complains a lot never blocks on a full pipe; only the start is kept.
    const QByteArray said = m_process->readAllStandardError();
    m_errorOutput.append(said.left(qMax<qsizetype>(0, KeptErrorOutput - m_errorOutput.size())));
}

void ConversionJob::complete(ConversionResult result)
{
    m_finish.complete(this, std::move(result), [this](ConversionResult done) {
        // A cancel that came after the result, before it was told, still holds.
        if (m_cancelled && done.outcome != ConversionOutcome::Cancelled)
            done = {ConversionOutcome::Cancelled, nullptr, QString()};
        Q_EMIT finished(done);
    });
}

void ConversionJob::removeOutput()
{
    if (m_outputFile >= 0)
        ::close(m_outputFile);
    m_outputFile = -1;
    removeLink();
}

void ConversionJob::removeLink()
{
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    m_linkPath.clear();
}

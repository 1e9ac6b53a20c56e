// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentreader.h"

#include "buildconfig.h"
#include "errorreport.h"
#include "filecheck.h"
#include "filenames.h"
#include "pathutils.h"
#include "readerworker.h"
#include "textreading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using ReaderProtocol::DocumentState;

namespace {

bool isPlainText(const QString& path)
{
    return path.endsWith(u".txt"_s, Qt::CaseInsensitive);
}

} // namespace

QStringList ReadResult::lines(ErrorReporter& reporter) const
{
    if (file)
        return ReadFileToStringFSOLine(file->path(), reporter);
    return TextToLines(text);
}

QString DocumentReader::locateWorker()
{
    const QString name = u"dialgleaner-reader"_s;
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {folder + u'/' + name,
          QDir::cleanPath(folder + u'/' + QStringLiteral(DIALGLEANER_RELATIVE_LIBEXECDIR) + u'/' + name)}) {
        const QFileInfo program(candidate);
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return {};
}

DocumentReader::DocumentReader(ReaderSetup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{ }

DocumentReader::~DocumentReader()
{
    stopAll();
}

ReadJob* DocumentReader::start(const ReadRequest& request, QObject* parent)
{
    auto* job = new ReadJob(*this, request, parent);
    ++m_requestCount;
    m_jobs.removeAll(nullptr);
    m_jobs.append(job);
    job->begin();
    return job;
}

void DocumentReader::stopAll()
{
    const QList<QPointer<ReadJob>> jobs = m_jobs;
    for (const QPointer<ReadJob>& job : jobs) {
        if (job)
            job->cancel();
    }
    for (ReaderWorker* worker : std::as_const(m_idle))
        delete worker;
    m_idle.clear();
}

ReaderWorker* DocumentReader::takeWorker()
{
    while (!m_idle.isEmpty()) {
        ReaderWorker* worker = m_idle.takeLast();
        if (!worker->isSpent())
            return worker;
        worker->deleteLater();
    }
    return new ReaderWorker(m_setup.workerProgram, this);
}

void DocumentReader::giveBack(ReaderWorker* worker)
{
    worker->disconnect();
    if (worker->isSpent())
        discard(worker);
    else
        m_idle.append(worker);
}

void DocumentReader::discard(ReaderWorker* worker)
{
    worker->disconnect();
    worker->kill();
    worker->deleteLater();
}

ReadJob::ReadJob(DocumentReader& reader, ReadRequest request, QObject* parent)
    : QObject(parent)
    , m_reader(reader)
    , m_request(std::move(request))
    , m_pathBytes(encodeFileName(m_request.filePath))
{ }

ReadJob::~ReadJob()
{
    if (m_worker) {
        m_reader.discard(m_worker);
        m_worker = nullptr;
    }
    // Stops pdftotext and removes its output.
    delete m_conversion.data();
}

void ReadJob::begin()
{
    const ReaderProtocol::FileCheck check =
        ReaderProtocol::checkFile(std::string(m_pathBytes.constData(), static_cast<size_t>(m_pathBytes.size())), false);
    const bool plainText = isPlainText(m_request.filePath) && !check.startsAsPdf;
    const bool converterReads = m_reader.m_setup.choice == ReaderChoice::Pdftotext && !plainText;
    switch (check.state) {
        case DocumentState::NotFound:
            return failed(UnreadableReason::FileNotFound);
        case DocumentState::NotAFile:
            return failed(UnreadableReason::NotAFile);
        case DocumentState::CannotOpen:
            // pdftotext's exit status cannot tell this from a protected document, so it keeps that old answer.
            if (!converterReads)
                return failed(UnreadableReason::CannotOpen, systemErrorText(check.error));
            break;
        default:
            break;
    }
    if (plainText) {
        ReadResult result;
        result.status = ReadResult::Status::Text;
        // Made absolute by hand: QFileInfo would pass the name through text and lose bytes that are not UTF-8.
        const QString& path = m_request.filePath;
        result.file = std::make_shared<ExtractedText>(
            QDir::isAbsolutePath(path) ? path : QDir::cleanPath(QDir::currentPath() + u'/' + path), false);
        return complete(std::move(result));
    }
    if (converterReads)
        return readWithConverter(true);
    readWithWorker();
}

void ReadJob::readWithWorker()
{
    if (m_reader.m_setup.workerProgram.isEmpty())
        return failed(UnreadableReason::ReaderNotStarted, systemErrorText(ENOENT));
    ReaderProtocol::Request request;
    request.path = std::string(m_pathBytes.constData(), static_cast<size_t>(m_pathBytes.size()));
    const QByteArray password = m_request.password.toUtf8();
    request.password = std::string(password.constData(), static_cast<size_t>(password.size()));
    request.lastPage = m_request.pages == PageRange::FirstHundredPages ? FirstHundredPagesCount : 0;
    request.flags = m_request.recogniseImagePages ? ReaderProtocol::RecogniseImagePages : 0;
    request.languages = m_request.recognitionLanguages.toStdString();
    // pdftotext takes a password only on its command line, where every local user can read it.
    if (!m_request.password.isEmpty())
        request.flags |= ReaderProtocol::ReadCroppedPages;

    m_worker = m_reader.takeWorker();
    connect(m_worker, &ReaderWorker::pageStarted, this, &ReadJob::pageStarted);
    connect(m_worker, &ReaderWorker::pageRecognising, this, &ReadJob::pageRecognising);
    connect(m_worker, &ReaderWorker::answered, this, &ReadJob::workerAnswered);
    m_worker->read(request, m_reader.m_setup.pageTimeoutSeconds, m_reader.m_setup.recognitionTimeoutSeconds);
}

void ReadJob::workerAnswered(const WorkerAnswer& answer)
{
    ReaderWorker* worker = std::exchange(m_worker, nullptr);
    m_reader.giveBack(worker);
    if (m_cancelled)
        return;

    switch (answer.kind) {
        case WorkerAnswer::Kind::TimedOut:
            return failed(UnreadableReason::TimedOut, QString::number(answer.timeoutSeconds));
        case WorkerAnswer::Kind::Crashed:
            return failed(UnreadableReason::ReaderCrashed);
        case WorkerAnswer::Kind::NotStarted:
            return failed(UnreadableReason::ReaderNotStarted, answer.message);
        case WorkerAnswer::Kind::Answered:
            break;
    }
    switch (answer.state) {
        case DocumentState::Readable: {
            ReadResult result;
            result.status = ReadResult::Status::Text;
            result.text = answer.text;
            return complete(std::move(result));
        }
        case DocumentState::NotFound:
            return failed(UnreadableReason::FileNotFound);
        case DocumentState::NotAFile:
            return failed(UnreadableReason::NotAFile);
        case DocumentState::CannotOpen:
            return failed(UnreadableReason::CannotOpen, systemErrorText(answer.error));
        case DocumentState::Damaged:
            return failed(UnreadableReason::Damaged);
        case DocumentState::NoPages:
            return failed(UnreadableReason::NoPages);
        case DocumentState::Locked:
            return failed(m_request.password.isEmpty() ? UnreadableReason::Protected
                                                       : UnreadableReason::InvalidPassword);
        case DocumentState::CropBoxDiffers:
            // poppler would read such pages through their crop box and lose the text outside it.
            return readWithConverter(true);
    }
}

void ReadJob::readWithConverter(bool forceDocument)
{
    ConversionRequest request{m_request.filePath, m_request.password, m_request.pages};
    request.forceDocument = forceDocument;
    m_conversion = m_reader.m_setup.converter.start(request, this);
    connect(m_conversion, &ConversionJob::finished, this, &ReadJob::converterFinished);
}

void ReadJob::converterFinished(const ConversionResult& conversion)
{
    m_conversion.clear();
    switch (conversion.outcome) {
        case ConversionOutcome::TextWritten: {
            ReadResult result;
            result.status = ReadResult::Status::Text;
            result.file = conversion.text;
            return complete(std::move(result));
        }
        case ConversionOutcome::NotARegularFile:
            return failed(FileExists(m_request.filePath) ? UnreadableReason::NotAFile : UnreadableReason::FileNotFound);
        case ConversionOutcome::NameNotCarried:
            return failed(UnreadableReason::NameNotCarried);
        case ConversionOutcome::FailedToStart:
            return failed(UnreadableReason::ReaderNotStarted, conversion.message);
        case ConversionOutcome::Cancelled: {
            ReadResult result;
            result.status = ReadResult::Status::Cancelled;
            return complete(std::move(result));
        }
        case ConversionOutcome::NoTextWritten:
        case ConversionOutcome::Crashed:
            // pdftotext's exit status cannot tell protection from damage, so it keeps the old answer.
            return failed(m_request.password.isEmpty() ? UnreadableReason::Protected
                                                       : UnreadableReason::InvalidPassword);
    }
}

void ReadJob::cancel()
{
    m_cancelled = true;
    if (m_worker) {
        m_reader.discard(m_worker);
        m_worker = nullptr;
    }
    // At once, so no pdftotext outlives a stop.
    delete m_conversion.data();
    ReadResult result;
    result.status = ReadResult::Status::Cancelled;
    complete(std::move(result));
}

void ReadJob::failed(UnreadableReason reason, const QString& detail)
{
    ReadResult result;
    result.status = ReadResult::Status::Unreadable;
    result.reason = reason;
    result.detail = detail;
    complete(std::move(result));
}

void ReadJob::complete(ReadResult result)
{
    if (m_done)
        return;
    m_done = true;
    m_result = std::move(result);
    // Always from the event loop, so a caller can connect to finished() after start() returns.
    QMetaObject::invokeMethod(this, &ReadJob::deliver, Qt::QueuedConnection);
}

void ReadJob::deliver()
{
    ReadResult result = std::move(m_result);
    m_result = ReadResult();
    if (m_cancelled) {
        result = ReadResult();
        result.status = ReadResult::Status::Cancelled;
    }
    const QPointer<ReadJob> self(this);
    Q_EMIT finished(result);
    if (self)
        deleteLater();
}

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

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using ReaderProtocol::DocumentState;

namespace {

// Returns why the folder at path cannot be entered and listed, 0 when it can or when path is no folder.
int folderEntryError(const QByteArray& path)
{
    struct stat info
    { };
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return 0;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Looking up "." needs the right to enter the folder, which listing it does not.
    const int error = ::fstatat(fd, ".", &info, 0) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

bool namedAsPdf(const QString& path)
{
    return path.endsWith(u".pdf"_s, Qt::CaseInsensitive);
}

// A PDF or a zip this large may be worth reading in ranges: counting its pages or members first costs a worker one
// more opening of it, which a small document would feel. A PDF whose pages may be recognised is counted whatever
// its size: a scanned page takes seconds, and a scan of a few hundred kilobytes may have dozens of them.
constexpr qint64 RangedReadBytes = 1 << 20;
// The fewest pages of a PDF read in ranges when none will be recognised: a page of text takes milliseconds, and a
// worker opening the document for a range costs about as much as a few.
constexpr int FewestRangedTextPages = 16;

struct StateReason
{
    UnreadableReason reason;
    QString detail;
};

// Returns why a document the worker answered state for cannot be read: the whole file (name: its path) or a part
// inside it (name: the part's). nullopt for Readable.
std::optional<StateReason> reasonOf(const ReaderProtocol::StateAnswer& state, const QString& name, bool passwordGiven)
{
    switch (state.state) {
        case DocumentState::Readable:
            return std::nullopt;
        case DocumentState::NotFound:
            return StateReason{UnreadableReason::FileNotFound, {}};
        case DocumentState::NotAFile:
            return StateReason{UnreadableReason::NotAFile, {}};
        case DocumentState::CannotOpen:
            return StateReason{UnreadableReason::CannotOpen, systemErrorText(state.error)};
        case DocumentState::Damaged:
            if (state.error == ReaderProtocol::PackedBytesDamaged)
                return StateReason{UnreadableReason::PackedBytesDamaged, {}};
            return StateReason{UnreadableReason::Damaged, damagedKindWords(state.kind)};
        case DocumentState::NoPages:
            return StateReason{UnreadableReason::NoPages, {}};
        case DocumentState::Locked:
            // A locked office document or archive member is never opened, so no password was tried on it.
            return StateReason{!passwordGiven || state.kind == ReaderProtocol::DocumentKind::EncryptedOffice ||
                                       state.kind == ReaderProtocol::DocumentKind::Unknown
                                   ? UnreadableReason::Protected
                                   : UnreadableReason::InvalidPassword,
                               {}};
        case DocumentState::OtherKind:
            // A listed ".pdf" keeps the answer it always had.
            return StateReason{namedAsPdf(name) ? UnreadableReason::Damaged : UnreadableReason::OtherKind, {}};
        case DocumentState::ImageNotRecognised:
            return StateReason{UnreadableReason::ImageNotRecognised, {}};
        case DocumentState::UnpackRefused:
            return StateReason{state.kind == ReaderProtocol::DocumentKind::Image ? UnreadableReason::PictureTooLarge
                                                                                 : UnreadableReason::UnpackRefused,
                               state.error > 0 ? QString::number(state.error) : QString()};
        case DocumentState::NestedTooDeep:
            return StateReason{UnreadableReason::NestedTooDeep,
                               state.error == ReaderProtocol::MimePartsNestedTooDeep ? u"parts"_s : QString()};
        case DocumentState::MethodUnsupported:
            return StateReason{UnreadableReason::MethodUnsupported, QString::number(state.error)};
        case DocumentState::TextRunTooLong:
            return StateReason{UnreadableReason::TextRunTooLong, {}};
        case DocumentState::PageTimedOut:
            return StateReason{UnreadableReason::TimedOut, QString::number(state.error)};
        case DocumentState::OutOfMemory:
            return StateReason{UnreadableReason::TooLarge, {}};
        case DocumentState::Crashed:
            return StateReason{UnreadableReason::ReaderCrashed, {}};
    }
    return StateReason{UnreadableReason::Damaged, {}};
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
    m_waiting.clear();
    // All are told to end before any is waited for, so that they end side by side.
    for (ReaderWorker* worker : std::as_const(m_idle))
        worker->startEnding();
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
    return new ReaderWorker(m_setup.workerProgram, this, m_setup.lowPriority);
}

void DocumentReader::prepareWorkers(int count)
{
    int ready = static_cast<int>(
        std::count_if(m_idle.cbegin(), m_idle.cend(), [](const ReaderWorker* worker) { return !worker->isSpent(); }));
    while (ready < count && liveWorkers() < m_workerLimit) {
        auto* worker = new ReaderWorker(m_setup.workerProgram, this, m_setup.lowPriority);
        worker->prepare();
        m_idle.append(worker);
        ++ready;
    }
}

void DocumentReader::giveBack(ReaderWorker* worker)
{
    worker->disconnect();
    if (worker->isSpent()) {
        discard(worker);
    } else {
        m_idle.append(worker);
        serveWaiting();
    }
}

void DocumentReader::discard(ReaderWorker* worker)
{
    worker->disconnect();
    worker->kill();
    worker->deleteLater();
    serveWaiting();
}

int DocumentReader::liveWorkers() const
{
    const QList<ReaderWorker*> workers = findChildren<ReaderWorker*>(Qt::FindDirectChildrenOnly);
    return static_cast<int>(
        std::count_if(workers.cbegin(), workers.cend(), [](const ReaderWorker* worker) { return !worker->isSpent(); }));
}

void DocumentReader::serveWaiting()
{
    // A waiting job takes an idle worker; once no worker lives, it tries to start one of its own again, and is
    // reported when that fails too.
    while (!m_waiting.isEmpty() && (!m_idle.isEmpty() || liveWorkers() == 0)) {
        const QPointer<ReadJob> job = m_waiting.takeFirst();
        if (job && !job->m_cancelled && !job->m_finish.isDone())
            job->readWithWorker(job->m_countingPages);
    }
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
    endRanges();
    // Stops pdftotext and removes its output.
    delete m_conversion.data();
}

void ReadJob::begin()
{
    const ReaderProtocol::FileCheck check =
        ReaderProtocol::checkFile(std::string(m_pathBytes.constData(), static_cast<size_t>(m_pathBytes.size())), false);
    // pdftotext reads what is or claims to be a PDF, and never a part inside a container; every other kind goes
    // to the workers, which tell kinds apart.
    const bool converterReads = m_reader.m_setup.choice == ReaderChoice::Pdftotext &&
        (check.startsAsPdf || namedAsPdf(m_request.filePath)) && m_request.part.isEmpty();
    switch (check.state) {
        case DocumentState::NotFound:
            return failed(UnreadableReason::FileNotFound);
        case DocumentState::NotAFile:
            // A folder on the list is one a folder walk could not enter, kept to be reported with its reason.
            if (const int error = folderEntryError(m_pathBytes); error != 0)
                return failed(UnreadableReason::CannotOpen, systemErrorText(error));
            return failed(UnreadableReason::NotAFile);
        case DocumentState::CannotOpen:
            return failed(UnreadableReason::CannotOpen, systemErrorText(check.error));
        default:
            break;
    }
    // pdftotext takes a password only on its command line, where every local user can read it.
    if (converterReads && m_request.password.isEmpty()) {
        if (m_reader.m_setup.workerProgram.isEmpty())
            return readWithConverter(1);
        return readWithWorker(true);
    }
    if (worthRanges(check)) {
        m_planningRanges = true;
        // The workers of the ranges start while one counts the pages: each is ready when its range comes.
        m_reader.prepareWorkers(m_reader.m_workerLimit - m_reader.busyWorkers());
        return readWithWorker(true);
    }
    readWithWorker();
}

bool ReadJob::worthRanges(const ReaderProtocol::FileCheck& check) const
{
    // Only a whole PDF whose pages go on one by one, or a whole zip (whose text comes whole anyway), and only while
    // a worker beside this one's may start.
    const bool worthCounting = (check.startsAsPdf && m_request.streamPages &&
                                (check.size >= RangedReadBytes || m_request.recogniseImagePages)) ||
        (check.startsAsZip && check.size >= RangedReadBytes);
    return worthCounting && m_request.part.isEmpty() && m_request.pages == PageRange::WholeDocument &&
        m_reader.m_setup.choice == ReaderChoice::Workers && !m_reader.m_setup.workerProgram.isEmpty() &&
        m_reader.busyWorkers() + 2 <= m_reader.m_workerLimit;
}

ReaderProtocol::Request ReadJob::workerRequest() const
{
    ReaderProtocol::Request request;
    request.path = std::string(m_pathBytes.constData(), static_cast<size_t>(m_pathBytes.size()));
    // The password's bytes as given: a password file's bytes ride in the text as a file name's do.
    const QByteArray password = encodeFileName(m_request.password);
    request.part = m_request.part.toStdString();
    request.password = std::string(password.constData(), static_cast<size_t>(password.size()));
    request.lastPage = m_request.pages == PageRange::FirstHundredPages ? FirstHundredPagesCount : 0;
    request.flags = m_request.recogniseImagePages ? ReaderProtocol::RecogniseImagePages : 0;
    request.languages = m_request.recognitionLanguages.toStdString();
    return request;
}

void ReadJob::readWithWorker(bool countPagesOnly)
{
    if (m_reader.m_setup.workerProgram.isEmpty())
        return failed(UnreadableReason::ReaderNotStarted, systemErrorText(ENOENT));
    ReaderProtocol::Request request = workerRequest();
    if (countPagesOnly)
        request.flags |= ReaderProtocol::CountPagesOnly;
    if (m_planningRanges)
        request.flags |= ReaderProtocol::RangeOfMembers;
    m_countingPages = countPagesOnly;

    m_worker = m_reader.takeWorker();
    m_pagesOfThisTry = 0;
    connect(m_worker, &ReaderWorker::pageStarted, this, &ReadJob::pageStarted);
    connect(m_worker, &ReaderWorker::pageRecognising, this, &ReadJob::pageRecognising);
    connect(m_worker, &ReaderWorker::pageRead, this, [this](const QByteArray& text, const PageParts& parts) {
        // A second try reads the document from its start again; its receiver has the first pages already.
        if (++m_pagesOfThisTry <= m_pagesDelivered)
            return;
        ++m_pagesDelivered;
        Q_EMIT pageRead(text, parts);
    });
    connect(m_worker, &ReaderWorker::answered, this, &ReadJob::workerAnswered);
    const bool streaming = m_request.streamPages && !countPagesOnly;
    m_worker->read(request, m_reader.m_setup.pageTimeoutSeconds, m_reader.m_setup.recognitionTimeoutSeconds,
                   !streaming);
}

void ReadJob::workerAnswered(const WorkerAnswer& answer)
{
    ReaderWorker* worker = std::exchange(m_worker, nullptr);
    if (answer.kind == WorkerAnswer::Kind::NotStarted && !m_cancelled && m_reader.liveWorkers() > 0) {
        // The system allows no more processes now: this document waits for a worker that is running.
        m_reader.discard(worker);
        m_reader.m_waiting.append(this);
        m_reader.serveWaiting();
        return;
    }
    m_reader.giveBack(worker);
    if (m_cancelled)
        return;
    if (std::exchange(m_planningRanges, false)) {
        m_countingPages = false;
        const ReaderProtocol::DocumentKind kind = answer.documentKind;
        const bool countable = kind == ReaderProtocol::DocumentKind::Pdf || kind == ReaderProtocol::DocumentKind::Zip;
        // A zip's members or a PDF's pages that may be scans are worth two workers; a PDF's pages of text, more.
        const int fewest =
            kind == ReaderProtocol::DocumentKind::Pdf && !m_request.recogniseImagePages ? FewestRangedTextPages : 2;
        if (countable && answer.kind == WorkerAnswer::Kind::Answered && answer.state == DocumentState::Readable &&
            answer.pageCount >= fewest && m_reader.busyWorkers() + 2 <= m_reader.m_workerLimit)
            return readInRanges(answer.pageCount, kind == ReaderProtocol::DocumentKind::Zip);
        // An office document, which starts as a zip does, was read whole while it was counted: its answer stands.
        if (answer.kind == WorkerAnswer::Kind::Answered && !countable && kind != ReaderProtocol::DocumentKind::Unknown)
            return finishWith(answer, true);
        // Whatever else the count met, the document is read as one, which reports it as it always is.
        return readWithWorker();
    }
    if (answer.kind == WorkerAnswer::Kind::Crashed && answer.killedBySignal && !m_triedAgain && !m_countingPages) {
        // A signal nobody here sent (the system short of memory, a user's kill) may have nothing to do with the
        // document: it gets one more worker before it is blamed.
        m_triedAgain = true;
        return readWithWorker();
    }

    // A document that only claims to be a PDF is read by the worker as what it is, and its answer stands.
    const bool counted = std::exchange(m_countingPages, false);
    const bool readAsOtherKind = answer.kind == WorkerAnswer::Kind::Answered &&
        answer.documentKind != ReaderProtocol::DocumentKind::Pdf &&
        answer.documentKind != ReaderProtocol::DocumentKind::Unknown &&
        answer.documentKind != ReaderProtocol::DocumentKind::Other;
    if (counted && !readAsOtherKind) {
        // Only what pdftotext could not do better decides here; whatever else the worker met, pdftotext has its
        // say, with the time of one page.
        if (answer.kind == WorkerAnswer::Kind::Answered) {
            switch (answer.state) {
                case DocumentState::Readable:
                    return readWithConverter(answer.pageCount);
                case DocumentState::NotFound:
                case DocumentState::NotAFile:
                case DocumentState::CannotOpen:
                case DocumentState::Locked:
                case DocumentState::NoPages: // poppler's own word, which pdftotext would only say as "damaged"
                    break;
                default:
                    return readWithConverter(1);
            }
        } else {
            return readWithConverter(1);
        }
    }
    finishWith(answer, counted);
}

void ReadJob::finishWith(const WorkerAnswer& answer, bool counted)
{
    switch (answer.kind) {
        case WorkerAnswer::Kind::TimedOut:
            return failed(UnreadableReason::TimedOut, QString::number(answer.timeoutSeconds), answer.documentKind);
        case WorkerAnswer::Kind::DocumentTimedOut:
            return failed(UnreadableReason::DocumentTimedOut, QString::number(answer.timeoutSeconds),
                          answer.documentKind);
        case WorkerAnswer::Kind::TooManyPages:
            return failed(UnreadableReason::TooManyPages, QString(), answer.documentKind);
        case WorkerAnswer::Kind::Crashed:
            return failed(UnreadableReason::ReaderCrashed, QString(), answer.documentKind);
        case WorkerAnswer::Kind::OutOfMemory:
            return failed(UnreadableReason::TooLarge, QString(), answer.documentKind);
        case WorkerAnswer::Kind::NotStarted:
            return failed(UnreadableReason::ReaderNotStarted, answer.message);
        case WorkerAnswer::Kind::Answered:
            break;
    }
    const bool passwordGiven = !m_request.password.isEmpty();
    if (answer.state == DocumentState::Readable) {
        ReadResult result;
        result.status = ReadResult::Status::Text;
        // A container's text comes whole, its documents inside judged and named together.
        result.streamed = m_request.streamPages && !counted && !answer.cameWhole;
        result.textOfItsOwn = answer.documentKind == ReaderProtocol::DocumentKind::Text;
        result.kind = answer.documentKind;
        addContainerAnswer(result, answer, 0);
        return complete(std::move(result));
    }
    const std::optional<StateReason> why =
        reasonOf({answer.state, answer.error, 0, answer.documentKind}, m_request.filePath, passwordGiven);
    if (!why)
        return failed(UnreadableReason::Damaged, QString(), answer.documentKind);
    failed(why->reason, why->detail, answer.documentKind);
}

void ReadJob::addContainerAnswer(ReadResult& result, const WorkerAnswer& answer, int pagesBefore) const
{
    result.text += answer.text;
    result.parts.append(placedAfter(answer.parts, pagesBefore));
    result.containerParts.starts.append(placedAfter(answer.partStarts, pagesBefore));
    for (const WorkerPart& part : answer.unreadableParts) {
        if (const std::optional<StateReason> why = reasonOf(part.state, part.name, !m_request.password.isEmpty()))
            result.containerParts.unreadable.append({part.name, why->reason, why->detail});
    }
}

void ReadJob::readInRanges(int count, bool members)
{
    const ReaderSetup& setup = m_reader.m_setup;
    m_ranged = new RangedRead(m_reader, workerRequest(), count, members,
                              {setup.pageTimeoutSeconds, setup.recognitionTimeoutSeconds}, this);
    connect(m_ranged, &RangedRead::pageStarted, this, &ReadJob::pageStarted);
    connect(m_ranged, &RangedRead::pageRecognising, this, &ReadJob::pageRecognising);
    connect(m_ranged, &RangedRead::pagesReading, this, &ReadJob::pagesReading);
    connect(m_ranged, &RangedRead::pageRead, this, &ReadJob::pageRead);
    connect(m_ranged, &RangedRead::finished, this, &ReadJob::rangesFinished);
    connect(m_ranged, &RangedRead::failed, this, [this](const WorkerAnswer& answer) {
        endRanges();
        finishWith(answer);
    });
    connect(m_ranged, &RangedRead::wholeReadNeeded, this, [this] {
        endRanges();
        readWithWorker();
    });
    m_ranged->start();
}

void ReadJob::rangesFinished(const QList<WorkerAnswer>& memberAnswers)
{
    endRanges();
    ReadResult result;
    result.status = ReadResult::Status::Text;
    // A PDF's pages have all been handed on; a zip's members come whole, as a zip read by one worker does.
    result.streamed = memberAnswers.isEmpty();
    int pagesBefore = 0;
    for (const WorkerAnswer& answer : memberAnswers) {
        addContainerAnswer(result, answer, pagesBefore);
        pagesBefore += static_cast<int>(answer.text.count('\f'));
    }
    complete(std::move(result));
}

void ReadJob::endRanges()
{
    if (m_ranged) {
        m_ranged->stop();
        std::exchange(m_ranged, nullptr)->deleteLater();
    }
}

void ReadJob::readWithConverter(int pageCount)
{
    // Never the password: pdftotext would have it on its command line.
    ConversionRequest request{m_request.filePath, QString(), m_request.pages};
    request.forceDocument = true;
    // The limit of a page for each page, as the workers keep it, for the whole conversion at once.
    const qint64 seconds = qint64(m_reader.m_setup.pageTimeoutSeconds) * qMax(1, pageCount);
    request.timeoutSeconds = static_cast<int>(qMin<qint64>(seconds, std::numeric_limits<int>::max() / 1000));
    m_conversion = m_reader.m_setup.converter.start(request, this);
    connect(m_conversion, &ConversionJob::finished, this,
            [this, seconds = request.timeoutSeconds](const ConversionResult& conversion) {
                converterFinished(conversion, seconds);
            });
}

void ReadJob::converterFinished(const ConversionResult& conversion, int timeoutSeconds)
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
        case ConversionOutcome::Protected:
            return failed(UnreadableReason::Protected);
        case ConversionOutcome::Crashed:
            return failed(UnreadableReason::ReaderCrashed);
        case ConversionOutcome::TimedOut:
            return failed(UnreadableReason::ConversionTimedOut, QString::number(timeoutSeconds));
        case ConversionOutcome::NoTextWritten:
            return failed(UnreadableReason::Damaged);
        case ConversionOutcome::TextCut:
            return failed(UnreadableReason::ConversionCut);
    }
}

void ReadJob::cancel()
{
    m_cancelled = true;
    if (m_worker) {
        m_reader.discard(m_worker);
        m_worker = nullptr;
    }
    endRanges();
    // At once, so no pdftotext outlives a stop.
    delete m_conversion.data();
    ReadResult result;
    result.status = ReadResult::Status::Cancelled;
    complete(std::move(result));
}

void ReadJob::failed(UnreadableReason reason, const QString& detail, ReaderProtocol::DocumentKind kind)
{
    ReadResult result;
    result.status = ReadResult::Status::Unreadable;
    result.kind = kind;
    result.reason = reason;
    result.detail = detail;
    complete(std::move(result));
}

void ReadJob::complete(ReadResult result)
{
    m_finish.complete(this, std::move(result), [this](ReadResult done) {
        // A cancel that came after the result, before it was told, still holds.
        if (m_cancelled) {
            done = ReadResult();
            done.status = ReadResult::Status::Cancelled;
        }
        Q_EMIT finished(done);
    });
}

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
// more opening of it, which a small document would feel.
constexpr qint64 RangedReadBytes = 1 << 20;
// Ranges are small enough for four per worker, so the workers end close together, and never longer than this.
constexpr int LongestRange = 256;
// How many ranges beyond the one being handed on may be read ahead; their pages wait in memory.
constexpr int RangesAheadPerWorker = 2;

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
        case DocumentState::PageTimedOut:
            return StateReason{UnreadableReason::TimedOut, QString::number(state.error)};
        case DocumentState::OutOfMemory:
            return StateReason{UnreadableReason::TooLarge, {}};
        case DocumentState::Crashed:
            return StateReason{UnreadableReason::ReaderCrashed, {}};
    }
    return StateReason{UnreadableReason::Damaged, {}};
}

// True when a range of a zip's members ran out of its share of the zip's budget: the zip itself says it was
// refused, with nothing read or after what was.
bool refusedForItsShare(const WorkerAnswer& answer)
{
    if (answer.kind != WorkerAnswer::Kind::Answered)
        return false;
    if (answer.state == DocumentState::UnpackRefused)
        return true;
    return std::any_of(answer.unreadableParts.cbegin(), answer.unreadableParts.cend(), [](const WorkerPart& part) {
        return part.name.isEmpty() && part.state.state == DocumentState::UnpackRefused;
    });
}

} // namespace

// One page range of a document read in ranges.
struct PageRangeRead
{
    enum class State {
        Waiting,
        Reading,
        Done,
        Failed,
    };
    int first = 1;
    int last = 1;
    State state = State::Waiting;
    ReaderWorker* worker = nullptr;
    QList<std::pair<QByteArray, PageParts>> pages; // read and not yet handed on, in order
    WorkerAnswer whole; // a range of a zip's members: its answer, kept until every range is in
    int delivered = 0; // pages handed on
    int pagesOfThisTry = 0; // a second try reads the range from its start again
    WorkerAnswer failure; // for Failed
};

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
        if (job && !job->m_cancelled && !job->m_done)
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
    return ((check.startsAsPdf && m_request.streamPages) || check.startsAsZip) && check.size >= RangedReadBytes &&
        m_request.part.isEmpty() && m_request.pages == PageRange::WholeDocument &&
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
        if (countable && answer.kind == WorkerAnswer::Kind::Answered && answer.state == DocumentState::Readable &&
            answer.pageCount >= 2 && m_reader.busyWorkers() + 2 <= m_reader.m_workerLimit)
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
            return failed(UnreadableReason::TimedOut, QString::number(answer.timeoutSeconds));
        case WorkerAnswer::Kind::DocumentTimedOut:
            return failed(UnreadableReason::DocumentTimedOut, QString::number(answer.timeoutSeconds));
        case WorkerAnswer::Kind::TooManyPages:
            return failed(UnreadableReason::TooManyPages);
        case WorkerAnswer::Kind::Crashed:
            return failed(UnreadableReason::ReaderCrashed);
        case WorkerAnswer::Kind::OutOfMemory:
            return failed(UnreadableReason::TooLarge);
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
        return failed(UnreadableReason::Damaged);
    failed(why->reason, why->detail);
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
    m_memberRanges = members;
    m_documentPages = count;
    const int workers = m_reader.m_workerLimit - m_reader.busyWorkers();
    const int length = std::clamp((count + workers * 4 - 1) / (workers * 4), 1, LongestRange);
    for (int first = 1; first <= count; first += length) {
        PageRangeRead range;
        range.first = first;
        range.last = std::min(count, first + length - 1);
        m_ranges.push_back(std::move(range));
    }
    m_rangeWorkers = std::min(workers, static_cast<int>(m_ranges.size()));
    keepWorkersBusy();
}

int ReadJob::rangesReading() const
{
    return static_cast<int>(std::count_if(m_ranges.cbegin(), m_ranges.cend(), [](const PageRangeRead& range) {
        return range.state == PageRangeRead::State::Reading;
    }));
}

void ReadJob::keepWorkersBusy()
{
    // Beyond the first, a worker starts only while the reader's limit allows, as other documents may need them.
    while (rangesReading() < m_rangeWorkers &&
           (rangesReading() == 0 || m_reader.busyWorkers() < m_reader.m_workerLimit) && startRange()) { }
    tellPagesReading();
}

bool ReadJob::startRange()
{
    const size_t ahead = static_cast<size_t>(m_rangeWorkers * RangesAheadPerWorker);
    size_t index = m_frontRange;
    while (index < m_ranges.size() && m_ranges[index].state != PageRangeRead::State::Waiting)
        ++index;
    if (index >= m_ranges.size() || index > m_frontRange + ahead)
        return false;

    PageRangeRead& range = m_ranges[index];
    range.state = PageRangeRead::State::Reading;
    range.pagesOfThisTry = 0;
    range.worker = m_reader.takeWorker();
    ReaderProtocol::Request request = workerRequest();
    request.firstPage = static_cast<std::uint32_t>(range.first);
    request.lastPage = static_cast<std::uint32_t>(range.last);
    if (m_memberRanges) {
        request.flags |= ReaderProtocol::RangeOfMembers;
        // The pages of a zip's members are not known before they are read: only a page being recognised is told,
        // as the range handed on next counts it, as a zip read whole counts its pages so far.
        connect(range.worker, &ReaderWorker::pageRecognising, this, [this, index](int page, int pageCount) {
            if (index == m_frontRange)
                Q_EMIT pageRecognising(page, pageCount);
        });
    } else {
        // The workers count pages within their range; the receiver hears of the document's pages, as they come
        // in the range whose pages are handed on next.
        connect(range.worker, &ReaderWorker::pageStarted, this, [this, index](int page, int) {
            if (index == m_frontRange)
                Q_EMIT pageStarted(pageOfWhole(m_ranges[index].first, page), m_documentPages);
        });
        connect(range.worker, &ReaderWorker::pageRecognising, this, [this, index](int page, int) {
            if (index == m_frontRange)
                Q_EMIT pageRecognising(pageOfWhole(m_ranges[index].first, page), m_documentPages);
        });
    }
    connect(range.worker, &ReaderWorker::pageRead, this, [this, index](const QByteArray& text, const PageParts& parts) {
        PageRangeRead& read = m_ranges[index];
        if (++read.pagesOfThisTry <= read.delivered + read.pages.size())
            return;
        read.pages.append({text, parts});
        if (index == m_frontRange)
            handOnPages();
    });
    connect(range.worker, &ReaderWorker::answered, this,
            [this, index](const WorkerAnswer& answer) { rangeAnswered(index, answer); });
    range.worker->read(request, m_reader.m_setup.pageTimeoutSeconds, m_reader.m_setup.recognitionTimeoutSeconds, false);
    return true;
}

void ReadJob::rangeAnswered(size_t index, const WorkerAnswer& answer)
{
    PageRangeRead& range = m_ranges[index];
    ReaderWorker* worker = std::exchange(range.worker, nullptr);
    if (answer.kind == WorkerAnswer::Kind::NotStarted) {
        // The system allows no more processes now: another worker of this document takes the range later.
        m_reader.discard(worker);
        range.state = PageRangeRead::State::Waiting;
        if (rangesReading() == 0 && !m_cancelled && !m_done) {
            endRanges();
            finishWith(answer);
        }
        return;
    }
    m_reader.giveBack(worker);
    if (m_cancelled || m_done)
        return;
    if (answer.kind == WorkerAnswer::Kind::Crashed && answer.killedBySignal && !m_triedAgain) {
        // As for a document read whole: one more worker before the document is blamed.
        m_triedAgain = true;
        range.state = PageRangeRead::State::Waiting;
    } else if (m_memberRanges && refusedForItsShare(answer)) {
        // Its share of the zip's budget was too small for what its members hold: the zip is read whole, which
        // unpacks as much as it always would, or refuses as it always would.
        endRanges();
        m_ranges.clear();
        m_frontRange = 0;
        m_memberRanges = false;
        return readWithWorker();
    } else if (answer.kind == WorkerAnswer::Kind::Answered && answer.state == DocumentState::Readable) {
        range.state = PageRangeRead::State::Done;
        if (m_memberRanges)
            range.whole = answer;
        // The worker goes on with the next range at once: handing on this one's pages scans them first.
        keepWorkersBusy();
    } else {
        range.state = PageRangeRead::State::Failed;
        range.failure = answer;
    }
    handOnPages();
}

void ReadJob::handOnPages()
{
    const QPointer<ReadJob> self(this);
    while (m_frontRange < m_ranges.size()) {
        PageRangeRead& range = m_ranges[m_frontRange];
        const QList<std::pair<QByteArray, PageParts>> pages = std::exchange(range.pages, {});
        for (const auto& [text, parts] : pages) {
            ++range.delivered;
            Q_EMIT pageRead(text, parts);
            if (!self || m_cancelled || m_done)
                return;
        }
        if (range.state == PageRangeRead::State::Done) {
            ++m_frontRange;
            continue;
        }
        if (range.state == PageRangeRead::State::Failed) {
            // Every page before the failing one has been handed on, as a single worker would have.
            const WorkerAnswer failure = range.failure;
            endRanges();
            return finishWith(failure);
        }
        break;
    }
    if (m_frontRange == m_ranges.size() && m_memberRanges)
        return finishMemberRanges();
    if (m_frontRange == m_ranges.size()) {
        endRanges();
        ReadResult result;
        result.status = ReadResult::Status::Text;
        result.streamed = true;
        return complete(std::move(result));
    }
    keepWorkersBusy();
}

void ReadJob::endRanges()
{
    for (PageRangeRead& range : m_ranges) {
        if (range.worker)
            m_reader.discard(std::exchange(range.worker, nullptr));
        range.pages.clear();
    }
}

void ReadJob::finishMemberRanges()
{
    endRanges();
    ReadResult result;
    result.status = ReadResult::Status::Text;
    int pagesBefore = 0;
    for (const PageRangeRead& range : m_ranges) {
        addContainerAnswer(result, range.whole, pagesBefore);
        pagesBefore += static_cast<int>(range.whole.text.count('\f'));
    }
    m_ranges.clear();
    complete(std::move(result));
}

void ReadJob::tellPagesReading()
{
    if (m_memberRanges)
        return; // a zip's members are not pages
    int last = 0;
    for (const PageRangeRead& range : m_ranges) {
        if (range.state == PageRangeRead::State::Reading)
            last = std::max(last, range.last);
    }
    if (m_frontRange < m_ranges.size() && last > 0)
        Q_EMIT pagesReading(m_ranges[m_frontRange].first, last, m_documentPages);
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

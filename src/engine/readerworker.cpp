// SPDX-License-Identifier: GPL-3.0-or-later
#include "readerworker.h"

#include "processerror.h"

#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <climits>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using ReaderProtocol::DocumentState;
using ReaderProtocol::FrameType;

namespace {

// Low enough that the program's own threads come first on a busy processor, as a desktop's background work does.
constexpr int LowPriorityNice = 10;

// A container's worker keeps the time limits itself for each document inside, and goes on with the next when one
// passes them: the program waits this much longer, so that its own limit only catches a worker that hangs outside
// those documents.
constexpr int ContainerGraceSeconds = 5;

} // namespace

ReaderWorker::ReaderWorker(const QString& program, QObject* parent, bool lowPriority)
    : QObject(parent)
    , m_program(program)
    , m_lowPriority(lowPriority)
    , m_pageTimer(new QTimer(this))
    , m_documentTimer(new QTimer(this))
{
    m_pageTimer->setSingleShot(true);
    connect(m_pageTimer, &QTimer::timeout, this, &ReaderWorker::pageTimedOut);
    m_documentTimer->setSingleShot(true);
    connect(m_documentTimer, &QTimer::timeout, this, &ReaderWorker::documentTimedOut);
}

ReaderWorker::~ReaderWorker()
{
    kill();
}

void ReaderWorker::startProcess()
{
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    // Never a file name or a password on the command line: requests go through the pipe alone.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // One recognition thread per worker, one worker per core; the worker limits OpenMP itself too, this only makes
    // sure the runtime starts that way.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
    m_process->setProcessEnvironment(environment);
    if (m_lowPriority) {
        // Lower than the program's own, whatever that is: a program started with nice 10 gets workers at 19.
        m_process->setChildProcessModifier(
            [] { ::setpriority(PRIO_PROCESS, 0, std::min(::getpriority(PRIO_PROCESS, 0) + LowPriorityNice, 19)); });
    }
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ReaderWorker::readOutput);
    connect(m_process, &QProcess::finished, this, &ReaderWorker::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Every other error is followed by finished().
        if (error != QProcess::FailedToStart)
            return;
        m_spent = true;
        WorkerAnswer answer;
        answer.kind = WorkerAnswer::Kind::NotStarted;
        answer.message = startFailureMessage(*m_process);
        finish(std::move(answer));
    });
    m_process->start(QIODevice::ReadWrite);
}

void ReaderWorker::prepare()
{
    if (!m_process && !m_spent)
        startProcess();
}

void ReaderWorker::startEnding()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

void ReaderWorker::read(const ReaderProtocol::Request& request, int pageTimeoutSeconds, int recognitionTimeoutSeconds,
                        bool keepText)
{
    m_keepText = keepText;
    Q_ASSERT(!m_busy && !m_spent);
    m_busy = true;
    m_stateSeen = false;
    m_pagesSeen = 0;
    m_answer = WorkerAnswer();
    if (!m_process)
        startProcess();
    if (!m_busy || !m_process || m_process->state() == QProcess::NotRunning)
        return; // the start failed, and said so
    m_pageTimeout = qMax(1, pageTimeoutSeconds);
    m_recognitionTimeout = qMax(1, recognitionTimeoutSeconds);
    startPageTimer(m_pageTimeout);
    m_documentTimer->start(std::chrono::seconds(qint64(m_pageTimeout) * DocumentTimeInPageLimits));
    ReaderProtocol::Request limited = request;
    limited.pageSeconds = static_cast<std::uint32_t>(m_pageTimeout);
    limited.recognitionSeconds = static_cast<std::uint32_t>(m_recognitionTimeout);
    // Written before the start is confirmed: QProcess holds the bytes until the pipe is there.
    const std::string bytes = ReaderProtocol::requestFrame(limited);
    m_process->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void ReaderWorker::kill()
{
    m_pageTimer->stop();
    m_documentTimer->stop();
    m_busy = false;
    m_spent = true;
    if (!m_process)
        return;
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        // Reaped here, so no dead worker lingers in the process table.
        m_process->waitForFinished(5000);
    }
    // Later: this may run inside one of the process's own signals.
    m_process->deleteLater();
    m_process = nullptr;
}

void ReaderWorker::readOutput()
{
    const QByteArray bytes = m_process->readAllStandardOutput();
    m_buffer.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    for (;;) {
        std::string broken;
        const std::optional<ReaderProtocol::Frame> frame = ReaderProtocol::takeFrame(m_buffer, broken);
        if (!broken.empty() || (frame && !takeFrame(*frame))) {
            // A worker that speaks out of turn cannot be trusted with the next document.
            WorkerAnswer answer;
            answer.kind = WorkerAnswer::Kind::Crashed;
            m_spent = true;
            finish(std::move(answer));
            kill();
            return;
        }
        if (!frame || !m_process)
            return;
    }
}

// Returns false for a frame that does not belong where it came.
bool ReaderWorker::takeFrame(const ReaderProtocol::Frame& frame)
{
    if (!m_greeted) {
        const ReaderProtocol::Decoded<std::uint32_t> version = ReaderProtocol::parseHello(frame.payload);
        if (frame.type != FrameType::Hello || !version || *version != ReaderProtocol::Version) {
            m_spent = true;
            WorkerAnswer answer;
            answer.kind = WorkerAnswer::Kind::NotStarted;
            answer.message = u"%1 is not the reader this program expects"_s.arg(m_program);
            finish(std::move(answer));
            kill();
            return true;
        }
        m_greeted = true;
        return true;
    }
    if (!m_busy)
        return false;
    switch (frame.type) {
        case FrameType::State: {
            const ReaderProtocol::Decoded<ReaderProtocol::StateAnswer> state =
                ReaderProtocol::parseState(frame.payload);
            // A second state may only say that the document turned out unreadable after all.
            if (!state || (m_stateSeen && state->state == DocumentState::Readable))
                return false;
            m_stateSeen = true;
            m_answer.state = state->state;
            m_answer.error = state->error;
            m_answer.pageCount = static_cast<int>(qMin<std::uint32_t>(state->pageCount, INT_MAX));
            m_answer.documentKind = state->kind;
            // A container's documents inside are judged and named together once all of them are in: its text
            // comes whole.
            if (ReaderProtocol::isContainerKind(state->kind)) {
                m_keepText = true;
                startPageTimer(m_limitInForce);
            }
            if (state->state != DocumentState::Readable) {
                m_answer.text.clear();
                m_answer.parts.clear();
                m_answer.partStarts.clear();
                m_answer.unreadableParts.clear();
                finish(std::move(m_answer));
            }
            return true;
        }
        case FrameType::Progress: {
            const ReaderProtocol::Decoded<ReaderProtocol::ProgressAnswer> progress =
                ReaderProtocol::parseProgress(frame.payload);
            if (!progress || !m_stateSeen)
                return false;
            Q_EMIT pageStarted(static_cast<int>(progress->page), static_cast<int>(progress->pageCount));
            return true;
        }
        case FrameType::Recognise: {
            const ReaderProtocol::Decoded<ReaderProtocol::ProgressAnswer> page =
                ReaderProtocol::parseProgress(frame.payload);
            if (!page || !m_stateSeen)
                return false;
            // Recognising a page takes far longer than reading one: its own limit starts now.
            startPageTimer(m_recognitionTimeout);
            Q_EMIT pageRecognising(static_cast<int>(page->page), static_cast<int>(page->pageCount));
            return true;
        }
        case FrameType::Page: {
            if (!m_stateSeen)
                return false;
            const ReaderProtocol::Decoded<ReaderProtocol::PageAnswer> page = ReaderProtocol::parsePage(frame.payload);
            if (!page)
                return false;
            if (++m_pagesSeen > MaximumDocumentPages) {
                m_spent = true;
                WorkerAnswer answer;
                answer.kind = WorkerAnswer::Kind::TooManyPages;
                finish(std::move(answer));
                kill();
                return true;
            }
            PageParts parts;
            for (const ReaderProtocol::PartLabel& part : page->parts)
                parts.append(PagePart{m_keepText ? m_pagesSeen : 1, static_cast<int>(part.line),
                                      QString::fromUtf8(part.label.data(), static_cast<qsizetype>(part.label.size()))});
            if (m_keepText) {
                m_answer.text.append(page->text.data(), static_cast<qsizetype>(page->text.size()));
                m_answer.parts.append(parts);
            } else {
                // Its parts name lines of this page alone: the receiver scans it as a page 1 of its own.
                Q_EMIT pageRead(QByteArray(page->text.data(), static_cast<qsizetype>(page->text.size())), parts);
                if (!m_busy)
                    return true; // the page's receiver gave up on the document
            }
            startPageTimer(m_pageTimeout);
            return true;
        }
        case FrameType::Part: {
            if (!m_stateSeen)
                return false;
            const ReaderProtocol::Decoded<ReaderProtocol::PartAnswer> part = ReaderProtocol::parsePart(frame.payload);
            if (!part)
                return false;
            const QString name = QString::fromUtf8(part->name.data(), static_cast<qsizetype>(part->name.size()));
            if (part->state.state == DocumentState::Readable)
                m_answer.partStarts.append(PartStart{m_pagesSeen + 1, name});
            else
                m_answer.unreadableParts.append(WorkerPart{name, part->state});
            // A container that keeps finding documents inside is getting on, though no page may have ended.
            startPageTimer(m_pageTimeout);
            return true;
        }
        case FrameType::End:
            if (!m_stateSeen || !ReaderProtocol::parseEnd(frame.payload))
                return false;
            finish(std::move(m_answer));
            return true;
        case FrameType::Hello:
        case FrameType::Request:
            break;
    }
    return false;
}

void ReaderWorker::processEnded(int exitCode, QProcess::ExitStatus status)
{
    m_spent = true;
    if (!m_busy)
        return;
    WorkerAnswer answer;
    if (m_documentTimedOut)
        answer.kind = WorkerAnswer::Kind::DocumentTimedOut;
    else if (m_timedOut)
        answer.kind = WorkerAnswer::Kind::TimedOut;
    else if (status == QProcess::NormalExit && exitCode == ReaderProtocol::OutOfMemoryStatus)
        answer.kind = WorkerAnswer::Kind::OutOfMemory;
    else
        answer.kind = WorkerAnswer::Kind::Crashed;
    answer.killedBySignal = status == QProcess::CrashExit;
    answer.timeoutSeconds = m_documentTimedOut ? m_pageTimeout * DocumentTimeInPageLimits : m_limitInForce;
    finish(std::move(answer));
}

void ReaderWorker::startPageTimer(int seconds)
{
    m_limitInForce = seconds;
    const int grace = m_stateSeen && ReaderProtocol::isContainerKind(m_answer.documentKind) ? ContainerGraceSeconds : 0;
    m_pageTimer->start(std::chrono::seconds(seconds + grace));
}

void ReaderWorker::pageTimedOut()
{
    if (!m_busy || !m_process)
        return;
    m_timedOut = true;
    m_spent = true;
    m_process->kill();
}

void ReaderWorker::documentTimedOut()
{
    if (!m_busy || !m_process)
        return;
    m_documentTimedOut = true;
    m_spent = true;
    m_process->kill();
}

void ReaderWorker::finish(WorkerAnswer answer)
{
    if (!m_busy)
        return;
    m_busy = false;
    m_pageTimer->stop();
    m_documentTimer->stop();
    answer.cameWhole = m_keepText;
    Q_EMIT answered(answer);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "rangedread.h"

#include <QPointer>

#include <algorithm>

using ReaderProtocol::DocumentState;

namespace {

// Ranges are small enough for four per worker, so the workers end close together, and never longer than this.
constexpr int LongestRange = 256;
// How many ranges beyond the one being handed on may be read ahead; their pages wait in memory.
constexpr int RangesAheadPerWorker = 2;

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

RangedRead::RangedRead(WorkerLender& workers, ReaderProtocol::Request request, int count, bool members,
                       std::pair<int, int> timeoutSeconds, QObject* parent)
    : QObject(parent)
    , m_workers(workers)
    , m_request(std::move(request))
    , m_timeoutSeconds(timeoutSeconds)
    , m_members(members)
    , m_count(count)
{
    const int free = std::max(1, m_workers.freeWorkers());
    const int length = std::clamp((count + free * 4 - 1) / (free * 4), 1, LongestRange);
    for (int first = 1; first <= count; first += length)
        m_ranges.push_back(Range{.first = first, .last = std::min(count, first + length - 1)});
    m_rangeWorkers = std::min(free, static_cast<int>(m_ranges.size()));
}

RangedRead::~RangedRead()
{
    stop();
}

void RangedRead::start()
{
    keepWorkersBusy();
}

void RangedRead::stop()
{
    m_stopped = true;
    for (Range& range : m_ranges) {
        if (range.worker)
            m_workers.discard(std::exchange(range.worker, nullptr));
        range.pages.clear();
    }
}

int RangedRead::rangesReading() const
{
    return static_cast<int>(std::count_if(m_ranges.cbegin(), m_ranges.cend(),
                                          [](const Range& range) { return range.state == Range::State::Reading; }));
}

void RangedRead::keepWorkersBusy()
{
    // Beyond the first, a worker starts only while the reader's limit allows, as other documents may need them.
    while (rangesReading() < m_rangeWorkers && (rangesReading() == 0 || m_workers.freeWorkers() > 0) && startRange()) {
    }
    tellPagesReading();
}

bool RangedRead::startRange()
{
    const size_t ahead = static_cast<size_t>(m_rangeWorkers) * RangesAheadPerWorker;
    size_t index = m_frontRange;
    while (index < m_ranges.size() && m_ranges[index].state != Range::State::Waiting)
        ++index;
    if (index >= m_ranges.size() || index > m_frontRange + ahead)
        return false;

    Range& range = m_ranges[index];
    range.state = Range::State::Reading;
    range.pagesOfThisTry = 0;
    range.worker = m_workers.takeWorker();
    ReaderProtocol::Request request = m_request;
    request.firstPage = static_cast<std::uint32_t>(range.first);
    request.lastPage = static_cast<std::uint32_t>(range.last);
    if (m_members) {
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
                Q_EMIT pageStarted(pageOfWhole(m_ranges[index].first, page), m_count);
        });
        connect(range.worker, &ReaderWorker::pageRecognising, this, [this, index](int page, int) {
            if (index == m_frontRange)
                Q_EMIT pageRecognising(pageOfWhole(m_ranges[index].first, page), m_count);
        });
    }
    connect(range.worker, &ReaderWorker::pageRead, this, [this, index](const QByteArray& text, const PageParts& parts) {
        Range& read = m_ranges[index];
        if (++read.pagesOfThisTry <= read.delivered + read.pages.size())
            return;
        read.pages.append({text, parts});
        if (index == m_frontRange)
            handOnPages();
    });
    connect(range.worker, &ReaderWorker::answered, this,
            [this, index](const WorkerAnswer& answer) { rangeAnswered(index, answer); });
    range.worker->read(request, m_timeoutSeconds.first, m_timeoutSeconds.second, false);
    return true;
}

void RangedRead::rangeAnswered(size_t index, const WorkerAnswer& answer)
{
    Range& range = m_ranges[index];
    ReaderWorker* worker = std::exchange(range.worker, nullptr);
    if (answer.kind == WorkerAnswer::Kind::NotStarted) {
        // The system allows no more processes now: another worker of this document takes the range later.
        m_workers.discard(worker);
        range.state = Range::State::Waiting;
        if (rangesReading() == 0 && !m_stopped) {
            stop();
            Q_EMIT failed(answer);
        }
        return;
    }
    m_workers.giveBack(worker);
    if (m_stopped)
        return;
    if (answer.kind == WorkerAnswer::Kind::Crashed && answer.killedBySignal && !m_triedAgain) {
        // As for a document read whole: one more worker before the document is blamed.
        m_triedAgain = true;
        range.state = Range::State::Waiting;
    } else if (m_members && refusedForItsShare(answer)) {
        // Its share of the zip's budget was too small for what its members hold: the zip is read whole, which
        // unpacks as much as it always would, or refuses as it always would.
        stop();
        Q_EMIT wholeReadNeeded();
        return;
    } else if (answer.kind == WorkerAnswer::Kind::Answered && answer.state == DocumentState::Readable) {
        range.state = Range::State::Done;
        if (m_members)
            range.answer = answer;
        // The worker goes on with the next range at once: handing on this one's pages scans them first.
        keepWorkersBusy();
    } else {
        range.state = Range::State::Failed;
        range.answer = answer;
    }
    handOnPages();
}

void RangedRead::handOnPages()
{
    // A page's receiver may stop the read, or end the job that holds it.
    const QPointer<RangedRead> self(this);
    while (m_frontRange < m_ranges.size()) {
        Range& range = m_ranges[m_frontRange];
        const QList<std::pair<QByteArray, PageParts>> pages = std::exchange(range.pages, {});
        for (const auto& [text, parts] : pages) {
            ++range.delivered;
            Q_EMIT pageRead(text, parts);
            if (!self || m_stopped)
                return;
        }
        if (range.state == Range::State::Done) {
            ++m_frontRange;
            continue;
        }
        if (range.state == Range::State::Failed) {
            const WorkerAnswer failure = range.answer;
            stop();
            Q_EMIT failed(failure);
            return;
        }
        break;
    }
    if (m_frontRange == m_ranges.size()) {
        QList<WorkerAnswer> answers;
        if (m_members) {
            for (Range& range : m_ranges)
                answers.append(std::move(range.answer));
        }
        stop();
        Q_EMIT finished(answers);
        return;
    }
    keepWorkersBusy();
}

void RangedRead::tellPagesReading()
{
    if (m_members)
        return; // a zip's members are not pages
    int last = 0;
    for (const Range& range : m_ranges) {
        if (range.state == Range::State::Reading)
            last = std::max(last, range.last);
    }
    if (m_frontRange < m_ranges.size() && last > 0)
        Q_EMIT pagesReading(m_ranges[m_frontRange].first, last, m_count);
}

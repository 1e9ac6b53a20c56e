// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pageparts.h"
#include "readerprotocol.h"
#include "readerworker.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <utility>
#include <vector>

// Where a ranged read borrows its workers: the reader's pool, which other documents share.
class WorkerLender
{
public:
    // Returns an idle worker, or a new one.
    virtual ReaderWorker* takeWorker() = 0;
    // Takes back a worker that answered, to read again.
    virtual void giveBack(ReaderWorker* worker) = 0;
    // Ends a worker that is reading, or could not start.
    virtual void discard(ReaderWorker* worker) = 0;
    // How many more workers may read now.
    virtual int freeWorkers() const = 0;

protected:
    ~WorkerLender() = default;
};

// One document read in ranges by several reader workers side by side: a long PDF's pages, handed on one by one in
// page order whichever worker reads them, or a large zip's members, whose answers come together at the end. Each
// range is a request of its own to a worker of the reader's pool, so one document alone uses every core the
// reader allows, without holding more than a few ranges ahead of the one being handed on.
class RangedRead final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RangedRead)

public:
    // request: the worker request for the whole document; count: its pages, or with members, its members. The
    // time limits are a worker's, as ReaderWorker::read() takes them.
    RangedRead(WorkerLender& workers, ReaderProtocol::Request request, int count, bool members,
               std::pair<int, int> timeoutSeconds, QObject* parent);
    ~RangedRead() override; // ends the workers still reading

    // Starts the first ranges, as many at once as the reader's free workers allow.
    void start();
    // Ends every worker at once; nothing is reported afterwards.
    void stop();

Q_SIGNALS:
    // As ReadJob's: pages counted in the whole document, told as they come in the range handed on next.
    void pageStarted(int page, int pageCount);
    void pageRecognising(int page, int pageCount);
    void pagesReading(int first, int last, int pageCount);
    void pageRead(const QByteArray& text, const PageParts& parts);
    // Every range was read: each page has been handed on; for members, each range's answer, in order.
    void finished(const QList<WorkerAnswer>& memberAnswers);
    // A range could not be read. For pages, every page before the failing one has been handed on, as a single
    // worker would have; the document ends as answer says.
    void failed(const WorkerAnswer& answer);
    // A range of members needed more than its share of the zip's budget: the zip is to be read whole.
    void wholeReadNeeded();

private:
    struct Range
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
        QList<std::pair<QByteArray, PageParts>> pages{}; // read and not yet handed on, in order
        WorkerAnswer answer{}; // a range of members: its answer, kept until every range is in; Failed: why
        int delivered = 0; // pages handed on
        int pagesOfThisTry = 0; // a second try reads the range from its start again
    };

    int rangesReading() const;
    void keepWorkersBusy();
    bool startRange();
    void rangeAnswered(size_t index, const WorkerAnswer& answer);
    void handOnPages();
    void tellPagesReading();

    WorkerLender& m_workers;
    ReaderProtocol::Request m_request;
    std::pair<int, int> m_timeoutSeconds; // a page's, and a page's being recognised
    bool m_members = false;
    int m_count = 0;
    std::vector<Range> m_ranges; // in page order
    size_t m_frontRange = 0; // the first range whose pages are not all handed on
    int m_rangeWorkers = 0; // how many workers this document may keep reading at once
    bool m_triedAgain = false; // after a worker died of a signal nobody sent it
    bool m_stopped = false;
};

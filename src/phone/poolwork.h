// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// Calls work(i) for every i in [0, count), on the calling thread and on the threads of Qt's global pool that are
// free, each index once, in no set order. Returns when every call has returned. The calling thread takes its share
// and never waits for a helper that has not started (it takes such a helper back from the pool), so a task already
// on a pool thread may call it too: QtConcurrent's blocking calls would wait there for threads that are all busy
// waiting themselves.
template <typename Work>
void runOnFreePoolThreads(qsizetype count, const Work& work)
{
    if (count <= 0)
        return;
    std::atomic<qsizetype> next{0};
    const auto takeShare = [&next, count, &work] {
        for (qsizetype i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            work(i);
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    const auto helperCount = static_cast<size_t>(std::clamp<qsizetype>(count - 1, 0, pool->maxThreadCount()));
    QSemaphore finished;
    std::vector<std::unique_ptr<QRunnable>> helpers;
    helpers.reserve(helperCount);
    for (size_t h = 0; h < helperCount; ++h) {
        helpers.push_back(std::unique_ptr<QRunnable>(QRunnable::create([&takeShare, &finished] {
            takeShare();
            finished.release();
        })));
        helpers.back()->setAutoDelete(false);
        pool->start(helpers.back().get());
    }
    takeShare();
    int started = 0;
    for (const std::unique_ptr<QRunnable>& helper : helpers) {
        if (!pool->tryTake(helper.get()))
            ++started;
    }
    finished.acquire(started);
}

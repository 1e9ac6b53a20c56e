// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QPointer>

#include <utility>

// The one result of a job that deletes itself once it has told it: whatever reports first (the work's end, a
// failure, a cancel) is kept, every later report is dropped, and the result goes to the job's finished() signal
// from the event loop, never from inside the call that reported it, so that a caller may connect to a job it has
// just started. The job is then deleted later, unless a receiver deleted it already.
template <typename Result>
class FinishOnce
{
public:
    bool isDone() const { return m_done; }

    // tell(result) emits the job's signal; the job it belongs to holds this.
    template <typename Job, typename Tell>
    void complete(Job* job, Result result, Tell tell)
    {
        if (m_done)
            return;
        m_done = true;
        // Dropped unread, with the job, when the job is deleted first.
        QMetaObject::invokeMethod(
            job,
            [job, result = std::move(result), tell = std::move(tell)]() mutable {
                const QPointer<Job> self(job);
                tell(std::move(result));
                if (self)
                    job->deleteLater();
            },
            Qt::QueuedConnection);
    }

private:
    bool m_done = false;
};

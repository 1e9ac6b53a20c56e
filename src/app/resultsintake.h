// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numbersource.h"

#include <QList>
#include <QObject>

#include <functional>

class ResultsModel;
template <typename T>
class QFutureWatcher;
class ResultRows;

// Takes the numbers a run finds into the results list without holding up the window: a batch of more than a few
// thousand numbers (a few hundred when each is to be looked up) is filtered and made into compact rows on a worker
// thread, which also frees the batch, and only joined to the list here. Batches reach the list in the order they
// were added.
class ResultsIntake final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsIntake)

public:
    // Returns, on a worker thread, the numbers of a batch that go into the list, in order; an empty filter keeps every
    // number.
    using NumberFilter = std::function<QList<FoundNumber>(const QList<FoundNumber>& found)>;

    explicit ResultsIntake(ResultsModel& results, QObject* parent = nullptr);
    // Waits for the batch under way; batches still waiting are dropped.
    ~ResultsIntake() override;

    void add(const QList<FoundNumber>& found, NumberFilter keep);
    // Whether every batch added is in the list.
    bool isIdle() const { return !m_building && m_waiting.isEmpty(); }

Q_SIGNALS:
    // The last batch waiting has joined the list.
    void idle();

private:
    struct Batch
    {
        QList<FoundNumber> found;
        NumberFilter keep;
    };

    void buildNext();

    ResultsModel& m_results;
    QList<Batch> m_waiting;
    QFutureWatcher<ResultRows>* m_building = nullptr;
};

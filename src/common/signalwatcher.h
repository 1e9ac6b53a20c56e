// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <atomic>

class QSocketNotifier;

// Turns SIGINT, SIGTERM, SIGHUP and SIGPIPE into a Qt signal from the event loop, so that the program can stop its
// converters and remove its work folder instead of dying in the middle of a run. One instance per process; the
// default handling comes back when it is destroyed.
class SignalWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignalWatcher)

public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    // Becomes true as soon as a watched signal arrives, even while the event loop is busy (a long folder walk
    // can poll it).
    static const std::atomic_bool& arrivedFlag();
    // Returns the first watched signal that arrived, or 0.
    static int firstSignal();

Q_SIGNALS:
    void arrived(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

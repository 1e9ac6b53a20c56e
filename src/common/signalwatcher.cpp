// SPDX-License-Identifier: GPL-3.0-or-later
#include "signalwatcher.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGPIPE is caught too, so a write to a closed pipe is reported through arrived() instead of
// ending the process.
constexpr std::array WatchedSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// These live at file scope because the handler cannot reach any object. There is a single pipe per
// process, which is why only one watcher may exist.
std::array<int, 2> signalPipe{-1, -1};
std::atomic_bool signalArrived{false};
std::atomic_int firstSignalNumber{0};

// Only async-signal-safe calls here: atomics on lock-free types and write().
extern "C" void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    int expected = 0;
    // The swap succeeds only while the value is still 0, so later signals never replace the first.
    firstSignalNumber.compare_exchange_strong(expected, signalNumber);
    signalArrived.store(true);
    const char byte = static_cast<char>(signalNumber);
    // The write end is non-blocking, so when the pipe is full the byte is dropped rather than
    // stalling the handler; the flag is still set.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(QObject* parent)
    : QObject(parent)
{
    // If the pipe cannot be made, no notifier or handlers are installed; the destructor then does
    // nothing because m_notifier is null.
    if (::pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readPipe);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes most system calls interrupted by a signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : WatchedSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

SignalWatcher::~SignalWatcher()
{
    if (!m_notifier)
        return;
    // Default handling comes back before the pipe is closed, so the handler never writes to a
    // closed descriptor.
    for (int signalNumber : WatchedSignals)
        ::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe = {-1, -1};
}

const std::atomic_bool& SignalWatcher::arrivedFlag()
{
    return signalArrived;
}

int SignalWatcher::firstSignal()
{
    return firstSignalNumber.load();
}

void SignalWatcher::readPipe()
{
    char byte = 0;
    // Reads until the non-blocking pipe is empty, emitting once per byte: two signals give two
    // emissions. The byte goes back through unsigned char so the number is never negative.
    while (::read(signalPipe[0], &byte, 1) == 1)
        Q_EMIT arrived(static_cast<unsigned char>(byte));
}

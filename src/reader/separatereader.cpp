// SPDX-License-Identifier: GPL-3.0-or-later
#include "separatereader.h"

#include "childprogram.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ReaderProtocol;

namespace {

using Clock = std::chrono::steady_clock;

// In the child: reads the document into the pipe, its pages as frames and then a State with its outcome.
[[noreturn]] void readInChild(int pipe, pid_t worker, Source& source, const Request& request)
{
    // Dies with the worker, which the program may kill at any moment; a worker gone before this leaves no one to
    // read for.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != worker)
        ::_exit(1);
    PageSink inside([pipe](const std::string& frames) { return writeAll(pipe, frames); }, 1, 0);
    inside.continueInside();
    const ReadOutcome outcome = readDocument(source, request, inside);
    const bool told = inside.flush() && writeAll(pipe, stateFrame({outcome.state, outcome.error, 0, {}}));
    // Whatever the worker holds is the worker's to tidy: the child leaves at once.
    ::_exit(told ? 0 : 1);
}

// Ends the child and waits for it; returns its wait status.
int reap(pid_t child, bool kill)
{
    if (kill)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

// Hands the child's frames on to sink as they come, keeping the time limits as the program keeps them for a
// document of its own: a page may take request.pageSeconds, counted from the last page done; a page being
// recognised, request.recognitionSeconds.
class Relay
{
public:
    Relay(pid_t child, int pipe, const Request& request, PageSink& sink)
        : m_child(child)
        , m_pipe(pipe)
        , m_request(request)
        , m_sink(sink)
    {
        restart(request.pageSeconds);
    }

    ReadOutcome run()
    {
        std::string buffer;
        for (;;) {
            pollfd ready{m_pipe, POLLIN, 0};
            const int polled = ::poll(&ready, 1, waitMilliseconds());
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled == 0)
                return stopped(true, {DocumentState::PageTimedOut, static_cast<int>(m_limit)});
            char chunk[65536];
            const ssize_t n = ::read(m_pipe, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return ended();
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (;;) {
                std::string broken;
                const std::optional<Frame> frame = takeFrame(buffer, broken);
                if (!broken.empty())
                    return stopped(true, {DocumentState::Crashed});
                if (!frame)
                    break;
                if (std::optional<ReadOutcome> last = take(*frame))
                    return *last;
            }
        }
    }

private:
    void restart(std::uint32_t seconds)
    {
        m_limit = seconds;
        m_deadline = Clock::now() + std::chrono::seconds(seconds);
    }

    int waitMilliseconds() const
    {
        if (m_limit == 0)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 1000LL * m_limit));
    }

    // Returns the outcome once the child's answer is complete or reading must stop.
    std::optional<ReadOutcome> take(const Frame& frame)
    {
        switch (frame.type) {
            case FrameType::Progress:
                if (!m_sink.beginPage())
                    return stopped(true, {});
                return std::nullopt;
            case FrameType::Recognise:
                restart(m_request.recognitionSeconds);
                if (!m_sink.recognising())
                    return stopped(true, {});
                return std::nullopt;
            case FrameType::Page: {
                Decoded<PageAnswer> page = parsePage(frame.payload);
                if (!page)
                    return stopped(true, {DocumentState::Crashed});
                restart(m_request.pageSeconds);
                if (!m_sink.endPage(*page))
                    return stopped(true, {});
                return std::nullopt;
            }
            case FrameType::State: {
                const Decoded<StateAnswer> state = parseState(frame.payload);
                if (!state)
                    return stopped(true, {DocumentState::Crashed});
                m_outcome = ReadOutcome{state->state, state->error};
                return std::nullopt;
            }
            default:
                return stopped(true, {DocumentState::Crashed});
        }
    }

    // The child closed its end: it told its outcome and left, or it died on the way.
    ReadOutcome ended()
    {
        const int status = reap(m_child, false);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && m_outcome)
            return *m_outcome;
        if (WIFEXITED(status) && WEXITSTATUS(status) == OutOfMemoryStatus)
            return {DocumentState::OutOfMemory};
        return {DocumentState::Crashed};
    }

    ReadOutcome stopped(bool kill, ReadOutcome outcome)
    {
        reap(m_child, kill);
        return outcome;
    }

    pid_t m_child;
    int m_pipe;
    const Request& m_request;
    PageSink& m_sink;
    std::uint32_t m_limit = 0;
    Clock::time_point m_deadline;
    std::optional<ReadOutcome> m_outcome;
};

} // namespace

ReadOutcome readSeparately(Source& source, const Request& request, PageSink& sink)
{
    // What was held back goes out now, so the program's time limit, which starts again with it, always ends after
    // the one kept here.
    if (!sink.flush())
        return {};
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return readDocument(source, request, sink);
    const pid_t worker = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return readDocument(source, request, sink);
    }
    if (child == 0) {
        ::close(pipe[0]);
        readInChild(pipe[1], worker, source, request);
    }
    ::close(pipe[1]);
    Relay relay(child, pipe[0], request, sink);
    const ReadOutcome outcome = relay.run();
    ::close(pipe[0]);
    return outcome;
}

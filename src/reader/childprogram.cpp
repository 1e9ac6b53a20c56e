// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprogram.h"

#include "source.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using ReaderProtocol::DocumentState;

namespace {

// A descriptor closed when it goes out of scope.
class Descriptor final
{
public:
    // Takes ownership of fd; -1 means it holds none, so neither reset nor the destructor closes
    // anything.
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    // Gives up ownership without closing, leaving -1 behind so the destructor does nothing.
    int release() { return std::exchange(m_fd, -1); }
    // Closes the descriptor held, if any, before taking fd; called with no argument it just closes
    // early.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

} // namespace

// A short write only advances the view: 70000 bytes may go as 65536 and then 4464. EINTR is
// retried, while a failed or zero-byte write ends with false.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A file-backed source is opened anew through its proc path, so the new descriptor has an offset
// of its own; bytes in memory are copied into an anonymous memory file.
int documentDescriptor(Source& source)
{
    if (source.fd() >= 0)
        return ::open(source.procPath().c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<std::string_view> bytes = source.bytes();
    if (!bytes)
        return -1;
    Descriptor memory(::memfd_create("document", MFD_CLOEXEC));
    // The offset must go back to 0 after writing, or a reader of this descriptor would meet end of
    // file at once. On any failure here, memory closes the file it made.
    if (memory.get() < 0 || !writeAll(memory.get(), *bytes) || ::lseek(memory.get(), 0, SEEK_SET) != 0)
        return -1;
    return memory.release();
}

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(pid_t worker, int document, int output, int errors, const char* program,
                                char* const* argv)
{
    // A child that outlives the worker would go on where nobody waits for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the worker died before the death signal was armed, the parent is already another process
    // and no signal would ever come.
    if (::getppid() != worker)
        ::_exit(127);
    // Exit status 127 from any failure here is what runOnDocument reads as CannotOpen.
    if (::dup2(document, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(errors, STDERR_FILENO) < 0)
        ::_exit(127);
    ::close_range(3, ~0U, 0);
    ::signal(SIGPIPE, SIG_DFL);
    // A fixed, minimal environment; the arrays are static, so nothing is allocated in the child.
    static char path[] = "PATH=/usr/bin:/bin";
    static char language[] = "LANG=C.UTF-8";
    static char* const environment[] = {path, language, nullptr};
    ::execve(program, argv, environment);
    ::_exit(127);
}

} // namespace

ChildProgramOutput runOnDocument(const char* program, const std::vector<std::string>& arguments, Source& source)
{
    ChildProgramOutput result;
    Descriptor document(documentDescriptor(source));
    if (document.get() < 0)
        return {DocumentState::CannotOpen, errno ? errno : EIO, {}, {}};
    if (::access(program, X_OK) != 0)
        return {DocumentState::CannotOpen, errno, {}, {}};

    std::array<int, 2> outputPipe{};
    std::array<int, 2> errorPipe{};
    // Close-on-exec keeps the pipes out of the program; dup2 clears that flag on the copies at
    // 0–2, so only those copies survive exec.
    if (::pipe2(outputPipe.data(), O_CLOEXEC) != 0)
        return {DocumentState::CannotOpen, errno, {}, {}};
    Descriptor outputRead(outputPipe[0]);
    Descriptor outputWrite(outputPipe[1]);
    if (::pipe2(errorPipe.data(), O_CLOEXEC) != 0)
        return {DocumentState::CannotOpen, errno, {}, {}};
    Descriptor errorRead(errorPipe[0]);
    Descriptor errorWrite(errorPipe[1]);

    // argv points into these strings, so words must live until the fork; argv[0] is the program's
    // path.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // Taken before fork, so that the child can compare its parent against it.
    const pid_t worker = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        return {DocumentState::CannotOpen, errno, {}, {}};
    if (child == 0)
        becomeProgram(worker, document.get(), outputWrite.get(), errorWrite.get(), program, argv.data());
    // The worker's copies of the write ends must close, or a read would never see end of file and
    // the loop would never end.
    outputWrite.reset();
    errorWrite.reset();
    document.reset();

    // Both pipes are read together, so that a program that fills one while the worker waits on the other cannot
    // stall.
    constexpr std::size_t KeptComplaint = 4096;
    bool refused = false;
    std::array<pollfd, 2> pipes{{{outputRead.get(), POLLIN, 0}, {errorRead.get(), POLLIN, 0}}};
    std::array<char, 65536> chunk{};
    while (pipes[0].fd >= 0 || pipes[1].fd >= 0) {
        if (::poll(pipes.data(), pipes.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            if (pipes[i].fd < 0 || pipes[i].revents == 0)
                continue;
            const ssize_t n = ::read(pipes[i].fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR)
                continue;
            // End of file or an error retires that pipe: poll skips an entry whose fd is negative.
            if (n <= 0) {
                pipes[i].fd = -1;
                continue;
            }
            const std::string_view got(chunk.data(), static_cast<std::size_t>(n));
            // Standard error keeps only its first 4096 bytes: with 4000 kept and 500 read, substr
            // keeps 96.
            if (i == 1) {
                result.complaint.append(
                    got.substr(0, KeptComplaint - std::min(KeptComplaint, result.complaint.size())));
            } else if (!refused && source.budget().take(got.size())) {
                // Output is counted against the budget chunk by chunk. After a refusal, later
                // chunks are read and dropped until the killed child's pipes close.
                result.output.append(got);
            } else if (!refused) {
                // A document whose text would come to more than it may unpack to: a bomb, or a loop in its file.
                refused = true;
                source.budget().refuse(got.size());
                ::kill(child, SIGKILL);
            }
        }
    }

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // Refusal outranks the exit status, which after SIGKILL would be a signal.
    if (refused)
        return {DocumentState::UnpackRefused, 0, {}, std::move(result.complaint)};
    // Exit 127 means the program could not be started, and it is reported with ENOEXEC; any other
    // non-zero exit or a signal is Damaged. In both cases the partial output is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.state =
            WIFEXITED(status) && WEXITSTATUS(status) == 127 ? DocumentState::CannotOpen : DocumentState::Damaged;
        result.error = result.state == DocumentState::CannotOpen ? ENOEXEC : 0;
        result.output.clear();
    }
    return result;
}

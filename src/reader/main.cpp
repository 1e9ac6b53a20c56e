// SPDX-License-Identifier: GPL-3.0-or-later
// dialgleaner-reader: reads documents for Dialgleaner, one request at a time, as readerprotocol.h describes. The
// program starts one per job and keeps it for many documents; a document that crashes or hangs it costs one
// report, never the program.

#include "childprogram.h"
#include "containersink.h"
#include "filecheck.h"
#include "readerprotocol.h"
#include "readers.h"

#include <poppler-document.h>
#include <poppler-global.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ReaderProtocol;

namespace {

void limitMemory()
{
#ifndef DIALGLEANER_SANITIZE
    // The sanitizers reserve terabytes of address space up front, so the limit would stop them from starting.
    const rlimit limit{MemoryLimitBytes, MemoryLimitBytes};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

void outOfMemory()
{
    if (RecoverableAllocations::active())
        throw std::bad_alloc();
    ::_exit(OutOfMemoryStatus);
}

// poppler's own allocator writes this line to standard error and aborts when the system refuses memory.
constexpr std::string_view AllocatorComplaint = "Out of memory\n";

// Tells an abort after a refused allocation (the memory cap) from any other abort (a crash): standard error is a
// memory file, whose last line this reads. Only async-signal-safe calls here.
extern "C" void onAbort(int)
{
    struct stat info
    { };
    char tail[AllocatorComplaint.size()];
    if (::fstat(STDERR_FILENO, &info) == 0 && info.st_size >= static_cast<off_t>(sizeof tail) &&
        ::pread(STDERR_FILENO, tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail)) ==
            static_cast<ssize_t>(sizeof tail) &&
        std::string_view(tail, sizeof tail) == AllocatorComplaint)
        ::_exit(OutOfMemoryStatus);
    ::signal(SIGABRT, SIG_DFL);
    ::raise(SIGABRT);
}

// Standard error becomes a memory file that onAbort() can read back; the program discards it anyway.
void watchAllocatorFailures()
{
    std::set_new_handler(outOfMemory);
    const int memory = ::memfd_create("stderr", MFD_CLOEXEC);
    if (memory < 0)
        return;
    if (::dup2(memory, STDERR_FILENO) >= 0)
        std::signal(SIGABRT, onAbort);
    ::close(memory);
}

// Keeps the memory file from growing over many documents.
void forgetComplaints()
{
    if (::ftruncate(STDERR_FILENO, 0) == 0)
        ::lseek(STDERR_FILENO, 0, SEEK_SET);
}

// The program reads the worker's frames from its standard output.
bool writeOut(const std::string& bytes)
{
    return writeAll(STDOUT_FILENO, bytes);
}

// Blocks until a whole frame has arrived; nullopt when the program has gone or spoke nonsense.
std::optional<Frame> readFrame(std::string& buffer)
{
    for (;;) {
        std::string broken;
        if (std::optional<Frame> taken = takeFrame(buffer, broken))
            return taken;
        if (!broken.empty())
            return std::nullopt;
        char chunk[65536];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

void ignorePopplerMessage(const std::string&, void*) { }

// A one-page document with nothing on it, built with its cross-reference offsets right so that poppler reads it
// without repairs.
std::string tinyDocument()
{
    const char* objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Answers one request in full. Returns false when the program can no longer be written to.
bool serve(const Request& request)
{
    forgetComplaints();
    FileCheck check = checkFile(request.path, true);
    if (check.state != DocumentState::Readable)
        return writeOut(stateFrame({check.state, check.error, 0}));

    Source source = Source::ofFile(check.fd, request.path);
    PageSink sink(writeOut, request.firstPage, request.lastPage);
    sink.selectPart(request.part);
    const ReadOutcome outcome = readDocument(source, request, sink);
    if (sink.isGone())
        return false;
    return sink.finish(outcome.state, outcome.error);
}

} // namespace

int main()
{
    // Dies with the program, even one killed outright, so no reader outlives it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 0;
    std::signal(SIGPIPE, SIG_IGN);
    limitMemory();
    watchAllocatorFailures();
    poppler::set_debug_error_function(ignorePopplerMessage, nullptr);

    // poppler rebuilds its global state whenever its last open document closes; this one never closes.
    const std::string tiny = tinyDocument();
    const std::unique_ptr<poppler::document> keepAlive(
        poppler::document::load_from_raw_data(tiny.data(), static_cast<int>(tiny.size())));

    if (!writeOut(helloFrame()))
        return 0;
    std::string buffer;
    while (const std::optional<Frame> received = readFrame(buffer)) {
        if (received->type != FrameType::Request)
            return 1;
        const Decoded<Request> request = parseRequest(received->payload);
        if (!request || !serve(*request))
            return 1;
    }
    return 0;
}

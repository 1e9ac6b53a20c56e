// SPDX-License-Identifier: GPL-3.0-or-later
// dialgleaner-reader: reads documents for Dialgleaner, one request at a time, as readerprotocol.h describes. The
// program starts one per job and keeps it for many documents; a document that crashes or hangs it costs one
// report, never the program.

#include "filecheck.h"
#include "readabletext.h"
#include "readerprotocol.h"
#include "recognitionmodule.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <poppler-rectangle.h>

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

#include <dlfcn.h>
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

[[noreturn]] void outOfMemory()
{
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

bool writeAll(const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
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

bool sameRect(const poppler::rectf& a, const poppler::rectf& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// Returns the page's media box in the coordinates poppler reads a slice of the page in: points from the top left
// corner of its crop box, as the page is shown (turned by its rotation).
poppler::rectf mediaBoxWithinCropBox(const poppler::page& page)
{
    const poppler::rectf crop = page.page_rect(poppler::crop_box);
    const poppler::rectf media = page.page_rect(poppler::media_box);
    switch (page.orientation()) {
        case poppler::page::landscape: // turned 90 degrees
            return {media.y() - crop.y(), media.x() - crop.x(), media.height(), media.width()};
        case poppler::page::upside_down:
            return {crop.right() - media.right(), media.y() - crop.y(), media.width(), media.height()};
        case poppler::page::seascape: // turned 270 degrees
            return {crop.bottom() - media.bottom(), crop.right() - media.right(), media.height(), media.width()};
        case poppler::page::portrait:
            break;
    }
    return {media.x() - crop.x(), crop.bottom() - media.bottom(), media.width(), media.height()};
}

// Returns the text of one page as pdftotext gives it: its layout's lines, then a form feed (poppler writes that
// itself). pdftotext reads the whole media box; so does a page whose crop box shows less, through a slice as large
// as its media box, or the text outside the crop box would be lost.
std::string ownPageText(const poppler::page* page)
{
    std::string text;
    if (page) {
        const bool cropped = !sameRect(page->page_rect(poppler::crop_box), page->page_rect(poppler::media_box));
        const poppler::byte_array utf8 = page->text(cropped ? mediaBoxWithinCropBox(*page) : poppler::rectf(),
                                                    poppler::page::non_raw_non_physical_layout)
                                             .to_utf8();
        text.assign(utf8.begin(), utf8.end());
    }
    if (text.empty() || text.back() != '\f')
        text.push_back('\f');
    return text;
}

// Loaded at the first page that needs it, from this program's own folder only; null when it cannot be loaded.
RecognitionModule::RecognisePage recognisePage()
{
    static const RecognitionModule::RecognisePage entry = []() -> RecognitionModule::RecognisePage {
        std::string path(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
            return nullptr;
        path.resize(static_cast<std::size_t>(length));
        path.replace(path.rfind('/') + 1, std::string::npos, RecognitionModule::FileName);
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        return module
            ? reinterpret_cast<RecognitionModule::RecognisePage>(::dlsym(module, RecognitionModule::EntryName))
            : nullptr;
    }();
    return entry;
}

// Returns the page's text for the program. A page without readable text of its own (a scan) is recognised when
// the request asks for it, after telling the program, whose time limit for such a page is longer. The page keeps
// its own text when recognition is not possible (no data installed, a page poppler cannot draw). Returns nullopt
// when the program can no longer be written to.
std::optional<std::string> readPageText(const poppler::page* page, const Request& request, ProgressAnswer where)
{
    std::string text = ownPageText(page);
    if (!page || (request.flags & RecogniseImagePages) == 0 || !holdsNoReadableText(text))
        return text;
    if (!writeAll(recogniseFrame(where)))
        return std::nullopt;
    const RecognitionModule::RecognisePage recognise = recognisePage();
    if (!recognise)
        return text;
    PageRecogniser::Result recognised;
    recognise(page, request.languages.c_str(), &recognised);
    if (recognised.outcome == PageRecogniser::Outcome::Recognised)
        text = std::move(recognised.text);
    return text;
}

// Returns the Latin-1 form of a UTF-8 password, which documents with the older security handlers (RC4 and AES-128)
// compare byte for byte; nullopt when it is not valid UTF-8, holds nothing beyond ASCII, or holds a character that
// Latin-1 lacks.
std::optional<std::string> latin1Form(const std::string& utf8)
{
    std::string latin1;
    bool beyondAscii = false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            latin1.push_back(static_cast<char>(lead));
            continue;
        }
        if ((lead != 0xc2 && lead != 0xc3) || i + 1 >= utf8.size())
            return std::nullopt;
        const auto trail = static_cast<unsigned char>(utf8[++i]);
        if ((trail & 0xc0) != 0x80)
            return std::nullopt;
        latin1.push_back(static_cast<char>(((lead & 0x03) << 6) | (trail & 0x3f)));
        beyondAscii = true;
    }
    if (!beyondAscii)
        return std::nullopt;
    return latin1;
}

// Opens the document behind path with password, cut to the longest a document can have (poppler's key derivation
// overruns its buffer on longer ones). A UTF-8 password that does not open it is tried once more in its Latin-1
// form, the one older documents were locked with.
std::unique_ptr<poppler::document> openDocument(const std::string& path, const std::string& password)
{
    const std::string cut = password.substr(0, MaximumPasswordBytes);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path, cut, cut));
    if (!document || !document->is_locked())
        return document;
    if (const std::optional<std::string> latin1 = latin1Form(password)) {
        const std::string latin1Cut = latin1->substr(0, MaximumPasswordBytes);
        std::unique_ptr<poppler::document> retried(poppler::document::load_from_file(path, latin1Cut, latin1Cut));
        if (retried && !retried->is_locked())
            return retried;
    }
    return document;
}

// Answers one request in full. Returns false when the program can no longer be written to.
bool serve(const Request& request)
{
    forgetComplaints();
    FileCheck check = checkFile(request.path, true);
    if (check.state != DocumentState::Readable)
        return writeAll(stateFrame({check.state, check.error, 0}));

    // Through the descriptor already open, so the file judged above is the file read.
    const std::string openPath = "/proc/self/fd/" + std::to_string(check.fd);
    const std::unique_ptr<poppler::document> document = openDocument(openPath, request.password);
    ::close(check.fd);
    if (!document)
        return writeAll(stateFrame({DocumentState::Damaged, 0, 0}));
    if (document->is_locked())
        return writeAll(stateFrame({DocumentState::Locked, 0, 0}));
    const int pages = document->pages();
    if (pages <= 0)
        return writeAll(stateFrame({DocumentState::NoPages, 0, 0}));

    const int first = static_cast<int>(std::max<std::uint32_t>(1, request.firstPage));
    const int last = request.lastPage == 0 ? pages : std::min(pages, static_cast<int>(request.lastPage));
    if ((request.flags & CountPagesOnly) != 0)
        return writeAll(
            stateFrame({DocumentState::Readable, 0, static_cast<std::uint32_t>(std::max(0, last - first + 1))}) +
            frame(FrameType::End, {}));
    std::vector<std::unique_ptr<poppler::page>> range;
    bool anyPage = false;
    for (int index = first - 1; index < last; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        anyPage = anyPage || page;
        range.push_back(std::move(page));
    }
    // A page tree that loops or points nowhere: the document counts pages it cannot show.
    if (!anyPage)
        return writeAll(stateFrame({DocumentState::Damaged, 0, 0}));

    const auto count = static_cast<std::uint32_t>(range.size());
    // Frames go out together up to the start of each page's work, which is when the program must know of them:
    // half the writes and half the wake-ups of the program, in the same order at the same moments.
    std::string due = stateFrame({DocumentState::Readable, 0, count});
    for (std::uint32_t i = 0; i < count; ++i) {
        due += progressFrame({i + 1, count});
        if (!writeAll(due))
            return false;
        const std::optional<std::string> text = readPageText(range[i].get(), request, {i + 1, count});
        if (!text)
            return false;
        due = frame(FrameType::Page, *text);
        range[i].reset();
    }
    return writeAll(due + frame(FrameType::End, {}));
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

    if (!writeAll(helloFrame()))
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

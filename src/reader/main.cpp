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
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace ReaderProtocol;

namespace {

// A hostile document may ask for any amount of memory; past this it costs one report.
constexpr rlim_t MemoryLimit = rlim_t{1} << 30;

void limitMemory()
{
#ifndef DIALGLEANER_SANITIZE
    // The sanitizers reserve terabytes of address space up front, so the limit would stop them from starting.
    const rlimit limit{MemoryLimit, MemoryLimit};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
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

// Returns the text of one page as pdftotext gives it: its layout's lines, then a form feed (poppler writes that
// itself).
std::string ownPageText(const poppler::page* page)
{
    std::string text;
    if (page) {
        const poppler::byte_array utf8 =
            page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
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

// Answers one request in full. Returns false when the program can no longer be written to.
bool serve(const Request& request)
{
    FileCheck check = checkFile(request.path, true);
    if (check.state != DocumentState::Readable)
        return writeAll(stateFrame({check.state, check.error, 0}));

    // Through the descriptor already open, so the file judged above is the file read.
    const std::string openPath = "/proc/self/fd/" + std::to_string(check.fd);
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(openPath, request.password, request.password));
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
    std::vector<std::unique_ptr<poppler::page>> range;
    for (int index = first - 1; index < last; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (page && (request.flags & ReadCroppedPages) == 0 &&
            !sameRect(page->page_rect(poppler::crop_box), page->page_rect(poppler::media_box)))
            return writeAll(stateFrame({DocumentState::CropBoxDiffers, 0, 0}));
        range.push_back(std::move(page));
    }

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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "readabletext.h"
#include "readers.h"
#include "recogniserloader.h"

#include <poppler-document.h>
#include <poppler-page.h>
#include <poppler-rectangle.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using namespace ReaderProtocol;

namespace {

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

// Returns the page's text for the program. A page without readable text of its own (a scan) is recognised when
// the request asks for it, after telling the program, whose time limit for such a page is longer. The page keeps
// its own text when recognition is not possible (no data installed, a page poppler cannot draw). Returns nullopt
// when the program can no longer be written to.
std::optional<std::string> readPageText(const poppler::page* page, const Request& request, PageSink& sink)
{
    std::string text = ownPageText(page);
    if (!page || (request.flags & RecogniseImagePages) == 0 || !holdsNoReadableText(text))
        return text;
    if (!sink.recognising())
        return std::nullopt;
    const RecognitionModule::RecognisePage recognise = recognisePageEntry();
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

// Opens source with password, cut to the longest a document can have (poppler's key derivation overruns its buffer
// on longer ones).
std::unique_ptr<poppler::document> loadWith(Source& source, const std::string& password)
{
    const std::string cut = password.substr(0, MaximumPasswordBytes);
    // Through the descriptor already open, so the file judged by the program is the file read.
    if (source.fd() >= 0)
        return std::unique_ptr<poppler::document>(poppler::document::load_from_file(source.procPath(), cut, cut));
    const std::optional<std::string_view> bytes = source.bytes();
    if (!bytes || bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    return std::unique_ptr<poppler::document>(
        poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size()), cut, cut));
}

// Opens source with password; a UTF-8 password that does not open it is tried once more in its Latin-1 form, the one
// older documents were locked with.
std::unique_ptr<poppler::document> load(Source& source, const std::string& password)
{
    std::unique_ptr<poppler::document> document = loadWith(source, password);
    if (!document || !document->is_locked())
        return document;
    if (const std::optional<std::string> latin1 = latin1Form(password)) {
        std::unique_ptr<poppler::document> retried = loadWith(source, *latin1);
        if (retried && !retried->is_locked())
            return retried;
    }
    return document;
}

} // namespace

ReadOutcome readPdf(Source& source, const Request& request, PageSink& sink)
{
    const std::unique_ptr<poppler::document> document = load(source, request.password);
    if (!document)
        return {DocumentState::Damaged};
    if (document->is_locked())
        return {DocumentState::Locked};
    const int pages = document->pages();
    if (pages <= 0)
        return {DocumentState::NoPages};

    const int first = static_cast<int>(std::max<std::uint32_t>(1, request.firstPage));
    const int last = request.lastPage == 0 ? pages : std::min(pages, static_cast<int>(request.lastPage));
    if ((request.flags & CountPagesOnly) != 0) {
        sink.readerKeepsRange();
        sink.open(static_cast<std::uint32_t>(std::max(0, last - first + 1)));
        return {};
    }
    std::vector<std::unique_ptr<poppler::page>> range;
    bool anyPage = false;
    for (int index = first - 1; index < last; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        anyPage = anyPage || page;
        range.push_back(std::move(page));
    }
    // A page tree that loops or points nowhere: the document counts pages it cannot show.
    if (!anyPage)
        return {DocumentState::Damaged};

    sink.readerKeepsRange();
    if (!sink.open(static_cast<std::uint32_t>(range.size())))
        return {};
    for (std::unique_ptr<poppler::page>& page : range) {
        if (!sink.beginPage())
            return {};
        std::optional<std::string> text = readPageText(page.get(), request, sink);
        if (!text || !sink.endPage({{}, std::move(*text)}))
            return {};
        page.reset();
    }
    return {};
}

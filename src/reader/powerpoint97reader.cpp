// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprogram.h"
#include "pagebuilder.h"
#include "readers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <libolecf.h>
#include <unicode/ustring.h>
#include <unistd.h>

using namespace ReaderProtocol;

// libolecf reads the compound file and hands over the presentation's stream; Debian has no library that reads the
// text in it (catppt finds none in the files LibreOffice writes), so the stream's records are walked here. A record
// is an 8-byte header (version and instance, type, length) and its body, which for a container (version 0xF) is
// records again. Text stands in two places: the outline of the slides (SlideListWithText, the text of their
// placeholders as PowerPoint writes it) and the text boxes of each slide's and notes page's drawing (where LibreOffice
// writes all of it). Both are gathered per slide, the slide's outline first.

namespace {

enum RecordType : std::uint16_t {
    Slide = 0x03EE,
    SlidePersistAtom = 0x03F3,
    Notes = 0x03F0,
    NotesAtom = 0x03F1,
    MainMaster = 0x03F8,
    Handout = 0x0FC9,
    TextCharsAtom = 0x0FA0,
    TextBytesAtom = 0x0FA8,
    SlideListWithText = 0x0FF0,
    CryptSession10Container = 0x2F14,
};

// Containers nest a few deep in earnest (a group of shapes inside a group ...); deeper is a crafted file.
constexpr int MostRecordDepth = 32;

std::uint32_t little(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i > 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

// A text atom's characters: UTF-16, little-endian, or for a text of bytes the low byte of each, as UTF-8.
std::string textOf(std::string_view body, bool bytes)
{
    std::u16string units;
    if (bytes) {
        for (const char c : body)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    } else {
        for (std::size_t at = 0; at + 1 < body.size(); at += 2)
            units.push_back(static_cast<char16_t>(little(body, at, 2)));
    }
    // A paragraph ends in a carriage return, a line break inside one is a vertical tab.
    for (char16_t& unit : units) {
        if (unit == u'\r' || unit == u'\v')
            unit = u'\n';
    }
    std::string text(units.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &length, units.data(),
                       static_cast<int32_t>(units.size()), 0xFFFD, nullptr, &status);
    text.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return text;
}

// The text of one slide: its outline, its drawing's text boxes, and its notes.
struct SlideText
{
    std::vector<std::string> outline;
    std::vector<std::string> drawing;
    std::vector<std::string> notes;
};

class RecordWalk final
{
public:
    bool locked = false;
    bool damaged = false;

    // Returns the slides' text in the order the presentation shows them.
    std::vector<SlideText> slides() const
    {
        std::vector<SlideText> all(std::max({m_outlines.size(), m_drawings.size()}));
        for (std::size_t i = 0; i < m_outlines.size(); ++i)
            all[i].outline = m_outlines[i];
        for (std::size_t i = 0; i < m_drawings.size(); ++i)
            all[i].drawing = m_drawings[i];
        for (const auto& [slideId, notes] : m_notesBySlideId) {
            const auto slide = m_slideIndexById.find(slideId);
            if (slide != m_slideIndexById.end() && slide->second < all.size())
                all[slide->second].notes = notes;
        }
        return all;
    }

    void walk(std::string_view records, int depth)
    {
        std::size_t at = 0;
        while (at + 8 <= records.size()) {
            const std::uint32_t versionAndInstance = little(records, at, 2);
            const std::uint32_t type = little(records, at + 2, 2);
            const std::uint32_t length = little(records, at + 4, 4);
            if (length > records.size() - at - 8) {
                damaged = true;
                return;
            }
            const std::string_view body = records.substr(at + 8, length);
            at += 8 + length;
            if ((versionAndInstance & 0xF) == 0xF) {
                if (depth >= MostRecordDepth) {
                    damaged = true;
                    return;
                }
                container(type, versionAndInstance >> 4, body, depth);
            } else {
                atom(type, body);
            }
        }
    }

private:
    enum class Into { Nothing, Outline, OutlineOfNotes, Drawing, NotesPage };

    void container(std::uint32_t type, std::uint32_t instance, std::string_view body, int depth)
    {
        const Into before = m_into;
        switch (type) {
            case CryptSession10Container:
                locked = true;
                return;
            case SlideListWithText:
                // Instance 0 lists the slides, 2 the notes pages, 1 the masters (whose text is no one's).
                m_into = instance == 0 ? Into::Outline : instance == 2 ? Into::OutlineOfNotes : Into::Nothing;
                break;
            case Slide:
                m_drawings.emplace_back();
                m_into = Into::Drawing;
                break;
            case Notes:
                m_notesSlideId.reset();
                m_notesPage.clear();
                m_into = Into::NotesPage;
                break;
            case MainMaster:
            case Handout:
                m_into = Into::Nothing;
                break;
            default:
                break;
        }
        walk(body, depth + 1);
        if (type == Notes && m_notesSlideId)
            append(m_notesBySlideId[*m_notesSlideId], m_notesPage);
        m_into = before;
    }

    void atom(std::uint32_t type, std::string_view body)
    {
        switch (type) {
            case SlidePersistAtom:
                if (m_into == Into::Outline) {
                    m_outlines.emplace_back();
                    if (body.size() >= 16)
                        m_slideIndexById[little(body, 12, 4)] = m_outlines.size() - 1;
                }
                return;
            case NotesAtom:
                if (m_into == Into::NotesPage && body.size() >= 4)
                    m_notesSlideId = little(body, 0, 4);
                return;
            case TextCharsAtom:
            case TextBytesAtom:
                break;
            default:
                return;
        }
        std::string text = textOf(body, type == TextBytesAtom);
        switch (m_into) {
            case Into::Outline:
                if (!m_outlines.empty())
                    m_outlines.back().push_back(std::move(text));
                break;
            case Into::Drawing:
                m_drawings.back().push_back(std::move(text));
                break;
            case Into::NotesPage:
                m_notesPage.push_back(std::move(text));
                break;
            case Into::OutlineOfNotes:
            case Into::Nothing:
                break;
        }
    }

    static void append(std::vector<std::string>& to, const std::vector<std::string>& more)
    {
        to.insert(to.end(), more.begin(), more.end());
    }

    Into m_into = Into::Nothing;
    std::vector<std::vector<std::string>> m_outlines;
    std::vector<std::vector<std::string>> m_drawings;
    std::map<std::uint32_t, std::size_t> m_slideIndexById;
    std::map<std::uint32_t, std::vector<std::string>> m_notesBySlideId;
    std::optional<std::uint32_t> m_notesSlideId;
    std::vector<std::string> m_notesPage;
};

struct PresentationStream
{
    std::optional<std::string> bytes; // nullopt when the stream cannot be read, or claims more than the file holds
    bool encrypted = false; // PowerPoint keeps the summary of an encrypted presentation in a stream of its own
};

PresentationStream presentationStream(int fd, std::uint64_t fileSize)
{
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    libolecf_file_t* file = nullptr;
    if (libolecf_file_initialize(&file, nullptr) != 1)
        return {};
    PresentationStream stream;
    if (libolecf_file_open(file, path.c_str(), LIBOLECF_OPEN_READ, nullptr) == 1) {
        static const std::string summary = std::string(1, LIBOLECF_SEPARATOR) + "EncryptedSummary";
        libolecf_item_t* encrypted = nullptr;
        stream.encrypted =
            libolecf_file_get_item_by_utf8_path(file, reinterpret_cast<const std::uint8_t*>(summary.data()),
                                                summary.size(), &encrypted, nullptr) == 1;
        libolecf_item_free(&encrypted, nullptr);
        libolecf_item_t* item = nullptr;
        static const std::string name = std::string(1, LIBOLECF_SEPARATOR) + "PowerPoint Document";
        std::uint32_t size = 0;
        if (libolecf_file_get_item_by_utf8_path(file, reinterpret_cast<const std::uint8_t*>(name.data()), name.size(),
                                                &item, nullptr) == 1 &&
            libolecf_item_get_size(item, &size, nullptr) == 1 && size <= fileSize) {
            std::string bytes(size, '\0');
            std::size_t got = 0;
            while (got < bytes.size()) {
                const ssize_t n = libolecf_stream_read_buffer(item, reinterpret_cast<std::uint8_t*>(bytes.data() + got),
                                                              bytes.size() - got, nullptr);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            if (got == bytes.size())
                stream.bytes = std::move(bytes);
        }
        libolecf_item_free(&item, nullptr);
        libolecf_file_close(file, nullptr);
    }
    libolecf_file_free(&file, nullptr);
    return stream;
}

void addLines(PageBuilder& page, const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        page.append(text);
        page.endOpenLine();
    }
}

} // namespace

ReadOutcome readPowerPoint97Presentation(Source& source, const Request&, PageSink& sink)
{
    const int fd = documentDescriptor(source);
    if (fd < 0)
        return {DocumentState::CannotOpen, errno ? errno : EIO};
    const PresentationStream stream = presentationStream(fd, source.size());
    ::close(fd);
    if (stream.encrypted)
        return {DocumentState::Locked};
    if (!stream.bytes)
        return {DocumentState::Damaged};

    RecordWalk records;
    records.walk(*stream.bytes, 0);
    if (records.locked)
        return {DocumentState::Locked};
    const std::vector<SlideText> slides = records.slides();
    if (slides.empty() && records.damaged)
        return {DocumentState::Damaged};

    if (!sink.open(static_cast<std::uint32_t>(slides.size())))
        return {};
    PageBuilder page;
    for (std::size_t index = 0; index < slides.size(); ++index) {
        if (!sink.beginPage())
            return {};
        const std::string number = std::to_string(index + 1);
        page.startPart("slide " + number);
        addLines(page, slides[index].outline);
        addLines(page, slides[index].drawing);
        if (!slides[index].notes.empty()) {
            page.startPart("notes of slide " + number);
            addLines(page, slides[index].notes);
        }
        if (!sink.endPage(page.take()))
            return {};
    }
    return {};
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "readerprotocol.h"

#include <cstdio>
#include <sstream>

namespace ReaderProtocol {

namespace {

// A frame larger than this is a broken stream, not a page.
constexpr std::uint32_t MaximumPayload = 512u * 1024u * 1024u;

// Returns the pieces of a message joined. The stream takes each literal whole from the program's data: a literal
// added to a std::string in place is copied as 16-byte constants that overlap, and their seams ("over theer",
// "unknow") read as misspelt words to the spelling checks that packaging runs over binaries.
template <typename... Pieces>
std::string message(const Pieces&... pieces)
{
    // The fold streams each piece in order, so strings, string views and numbers can be mixed in
    // one message.
    std::ostringstream text;
    (text << ... << pieces);
    return std::move(text).str();
}

// Writes the four bytes low byte first; for example 0x01020304 goes out as 04 03 02 01.
void putNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

// Reads numbers from the front of a payload, failing once it runs short.
class Reader
{
public:
    explicit Reader(std::string_view data)
        : m_data(data)
    { }

    // Reads four bytes low byte first, the reverse of putNumber. When fewer than four remain,
    // nothing is consumed and nullopt is returned.
    std::optional<std::uint32_t> number()
    {
        if (m_data.size() < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_data[static_cast<size_t>(i)])) << (8 * i);
        m_data.remove_prefix(4);
        return value;
    }

    // On a short payload nothing is consumed, so later reads see the same bytes.
    std::optional<std::string_view> bytes(std::size_t count)
    {
        if (m_data.size() < count)
            return std::nullopt;
        const std::string_view taken = m_data.substr(0, count);
        m_data.remove_prefix(count);
        return taken;
    }

    std::string_view rest() const { return m_data; }

private:
    std::string_view m_data;
};

// A type byte that matches none of these eight frame types is refused by takeFrame before its
// length is read.
bool isFrameType(char type)
{
    for (const FrameType known : {FrameType::Hello, FrameType::Request, FrameType::State, FrameType::Progress,
                                  FrameType::Recognise, FrameType::Page, FrameType::Part, FrameType::End}) {
        if (type == static_cast<char>(known))
            return true;
    }
    return false;
}

// Returns a byte as a report shows it: 0x followed by two hexadecimal digits.
std::string byteText(char byte)
{
    // "0xff" and its terminating NUL take five of the eight bytes.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
    return text;
}

// Words a size mismatch by its direction. For example, a Hello payload of 6 bytes gives "a Hello
// frame with trailing bytes: 6 bytes where 4 belong". The article follows the name's first letter,
// so an End frame reads "an End frame".
std::string sizeError(const char* frameName, std::string_view payload, std::size_t expected)
{
    const char* what = payload.size() < expected ? "truncated" : "with trailing bytes";
    const bool vowel = std::string_view("AEIOU").find(frameName[0]) != std::string_view::npos;
    return std::string(vowel ? "an " : "a ") + frameName + " frame " + what + ": " + std::to_string(payload.size()) +
        " bytes where " + std::to_string(expected) + " belong";
}

} // namespace

// Every frame is one type byte, a four-byte little-endian payload length, and the payload; this is
// the five-byte header that takeFrame reads.
std::string frame(FrameType type, std::string_view payload)
{
    std::string out;
    out.reserve(payload.size() + 5);
    out.push_back(static_cast<char>(type));
    putNumber(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
    return out;
}

std::string helloFrame()
{
    std::string payload;
    putNumber(payload, Version);
    return frame(FrameType::Hello, payload);
}

// Each string but the last carries a four-byte length before it. The password has none and runs to
// the payload's end, so it must stay last, and parseRequest must read the fields in this same
// order.
std::string requestFrame(const Request& request)
{
    std::string payload;
    putNumber(payload, request.flags);
    putNumber(payload, request.firstPage);
    putNumber(payload, request.lastPage);
    putNumber(payload, static_cast<std::uint32_t>(request.path.size()));
    payload += request.path;
    putNumber(payload, static_cast<std::uint32_t>(request.languages.size()));
    payload += request.languages;
    putNumber(payload, static_cast<std::uint32_t>(request.part.size()));
    payload += request.part;
    putNumber(payload, request.pageSeconds);
    putNumber(payload, request.recognitionSeconds);
    payload += request.password;
    return frame(FrameType::Request, payload);
}

namespace {

// Ten bytes: the state byte, the error and page count as four bytes each, then the kind byte.
// takeState checks for this size.
std::string statePayload(const StateAnswer& answer)
{
    std::string payload;
    payload.push_back(static_cast<char>(answer.state));
    putNumber(payload, static_cast<std::uint32_t>(answer.error));
    putNumber(payload, answer.pageCount);
    payload.push_back(static_cast<char>(answer.kind));
    return payload;
}

} // namespace

std::string stateFrame(const StateAnswer& answer)
{
    return frame(FrameType::State, statePayload(answer));
}

// A Part frame is a State payload followed by the name, which has no length and runs to the
// payload's end.
std::string partFrame(const PartAnswer& answer)
{
    return frame(FrameType::Part, statePayload(answer.state) + answer.name);
}

namespace {

// Progress and Recognise frames share one layout: the page, then the page count.
std::string pageNumberFrame(FrameType type, const ProgressAnswer& answer)
{
    std::string payload;
    putNumber(payload, answer.page);
    putNumber(payload, answer.pageCount);
    return frame(type, payload);
}

} // namespace

std::string progressFrame(const ProgressAnswer& answer)
{
    return pageNumberFrame(FrameType::Progress, answer);
}

std::string recogniseFrame(const ProgressAnswer& answer)
{
    return pageNumberFrame(FrameType::Recognise, answer);
}

// The part count, then for each part its line number, its label length and its label, then the
// page text, which runs to the end.
std::string pageFrame(const PageAnswer& answer)
{
    std::string payload;
    putNumber(payload, static_cast<std::uint32_t>(answer.parts.size()));
    for (const PartLabel& part : answer.parts) {
        putNumber(payload, part.line);
        putNumber(payload, static_cast<std::uint32_t>(part.label.size()));
        payload += part.label;
    }
    payload += answer.text;
    return frame(FrameType::Page, payload);
}

// Three results: a frame, removed from the front of buffer; nullopt with an empty error while
// buffer holds too few bytes, so the caller waits for more; or nullopt with an error when the
// stream is broken. The type is checked as soon as one byte is there, and the length is checked
// before waiting for the payload, so a broken length never makes the caller gather up to it.
std::optional<Frame> takeFrame(std::string& buffer, std::string& error)
{
    error.clear();
    Reader header(buffer);
    const std::optional<std::string_view> type = header.bytes(1);
    if (!type)
        return std::nullopt;
    if (!isFrameType((*type)[0])) {
        error = message("a frame of unknown type ", byteText((*type)[0]));
        return std::nullopt;
    }
    const std::optional<std::uint32_t> length = header.number();
    if (!length)
        return std::nullopt;
    if (*length > MaximumPayload) {
        error = message("a frame of ", std::to_string(*length), " bytes, over the limit of ",
                        std::to_string(MaximumPayload));
        return std::nullopt;
    }
    // For example, a length of 10 needs 15 bytes in the buffer; with 12 the buffer is left as it
    // is.
    if (buffer.size() < 5 + static_cast<std::size_t>(*length))
        return std::nullopt;
    // The payload is copied out before erase shifts the buffer.
    Frame taken{static_cast<FrameType>(buffer[0]), buffer.substr(5, *length)};
    buffer.erase(0, 5 + static_cast<std::size_t>(*length));
    return taken;
}

Decoded<std::uint32_t> parseHello(std::string_view payload)
{
    Reader reader(payload);
    const auto version = reader.number();
    // Exactly four bytes are accepted, whether the payload is shorter or longer.
    if (!version || !reader.rest().empty())
        return Decoded<std::uint32_t>::refused(sizeError("Hello", payload, 4));
    return *version;
}

Decoded<Request> parseRequest(std::string_view payload)
{
    Reader reader(payload);
    Request request;
    const auto flags = reader.number();
    const auto first = reader.number();
    const auto last = reader.number();
    const auto pathLength = reader.number();
    // The four leading numbers make up the 16 bytes named in the message.
    if (!flags || !first || !last || !pathLength)
        return Decoded<Request>::refused("a Request frame truncated: " + std::to_string(payload.size()) +
                                         " bytes where at least 16 belong");
    const auto path = reader.bytes(*pathLength);
    if (!path)
        return Decoded<Request>::refused("a Request frame whose path of " + std::to_string(*pathLength) +
                                         " bytes runs past its end");
    const auto languagesLength = reader.number();
    if (!languagesLength)
        return Decoded<Request>::refused("a Request frame truncated after its path");
    const auto languages = reader.bytes(*languagesLength);
    if (!languages)
        return Decoded<Request>::refused("a Request frame whose languages of " + std::to_string(*languagesLength) +
                                         " bytes run past its end");
    request.languages = std::string(*languages);
    const auto partLength = reader.number();
    // A missing length and a name that runs past the end both give the same refusal.
    const auto part = partLength ? reader.bytes(*partLength) : std::nullopt;
    if (!part)
        return Decoded<Request>::refused("a Request frame whose part name runs past its end");
    const auto pageSeconds = reader.number();
    const auto recognitionSeconds = reader.number();
    if (!pageSeconds || !recognitionSeconds)
        return Decoded<Request>::refused("a Request frame truncated after its part name");
    request.pageSeconds = *pageSeconds;
    request.recognitionSeconds = *recognitionSeconds;
    request.flags = *flags;
    request.firstPage = *first;
    request.lastPage = *last;
    request.path = std::string(*path);
    request.part = std::string(*part);
    // The password is whatever remains, which may be empty.
    request.password = std::string(reader.rest());
    return request;
}

namespace {

// Takes a State's payload off the front of reader; what follows is the caller's (nothing for a State frame, the
// name for a Part frame).
Decoded<StateAnswer> takeState(Reader& reader, const char* frameName, std::string_view payload)
{
    const auto state = reader.bytes(1);
    const auto error = reader.number();
    const auto pageCount = reader.number();
    const auto kind = reader.bytes(1);
    if (!state || !error || !pageCount || !kind)
        return Decoded<StateAnswer>::refused(sizeError(frameName, payload, 10));
    // Any byte above DocumentState::Crashed is refused, so every state a peer may send has to be
    // numbered no higher than Crashed.
    if (static_cast<std::uint8_t>((*state)[0]) > static_cast<std::uint8_t>(DocumentState::Crashed))
        return Decoded<StateAnswer>::refused(
            message("a ", frameName, " frame of unknown state ", byteText((*state)[0])));
    if (!isDocumentKind(static_cast<std::uint8_t>((*kind)[0])))
        return Decoded<StateAnswer>::refused(message("a ", frameName, " frame of unknown kind ", byteText((*kind)[0])));
    return StateAnswer{static_cast<DocumentState>((*state)[0]), static_cast<std::int32_t>(*error), *pageCount,
                       static_cast<DocumentKind>((*kind)[0])};
}

} // namespace

Decoded<StateAnswer> parseState(std::string_view payload)
{
    Reader reader(payload);
    Decoded<StateAnswer> state = takeState(reader, "State", payload);
    // A State frame must be exactly ten bytes. parsePart instead keeps the bytes that follow as
    // the name.
    if (state && !reader.rest().empty())
        return Decoded<StateAnswer>::refused(sizeError("State", payload, 10));
    return state;
}

Decoded<PartAnswer> parsePart(std::string_view payload)
{
    Reader reader(payload);
    const Decoded<StateAnswer> state = takeState(reader, "Part", payload);
    if (!state)
        return Decoded<PartAnswer>::refused(state.error());
    return PartAnswer{*state, std::string(reader.rest())};
}

Decoded<ProgressAnswer> parseProgress(std::string_view payload)
{
    Reader reader(payload);
    const auto page = reader.number();
    const auto pageCount = reader.number();
    if (!page || !pageCount || !reader.rest().empty())
        return Decoded<ProgressAnswer>::refused(sizeError("Progress", payload, 8));
    return ProgressAnswer{*page, *pageCount};
}

Decoded<PageAnswer> parsePage(std::string_view payload)
{
    Reader reader(payload);
    const auto count = reader.number();
    if (!count)
        return Decoded<PageAnswer>::refused(sizeError("Page", payload, 4));
    // Each part takes at least 8 bytes, so a count the payload cannot hold is refused before anything is reserved.
    if (*count > payload.size() / 8)
        return Decoded<PageAnswer>::refused("a Page frame of " + std::to_string(*count) + " parts in " +
                                            std::to_string(payload.size()) + " bytes");
    PageAnswer page;
    // With the check above, the reservation is at most one entry per eight payload bytes.
    page.parts.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto line = reader.number();
        const auto length = reader.number();
        // A missing length and a label that runs past the end are refused alike.
        const auto label = length ? reader.bytes(*length) : std::nullopt;
        if (!line || !label)
            return Decoded<PageAnswer>::refused("a Page frame whose part " + std::to_string(i + 1) +
                                                " runs past its end");
        page.parts.push_back(PartLabel{*line, std::string(*label)});
    }
    // The text is whatever follows the last part label, and it may be empty.
    page.text = std::string(reader.rest());
    return page;
}

Decoded<bool> parseEnd(std::string_view payload)
{
    // An End frame carries no payload, and any byte in it is refused.
    if (!payload.empty())
        return Decoded<bool>::refused(sizeError("End", payload, 0));
    return true;
}

} // namespace ReaderProtocol

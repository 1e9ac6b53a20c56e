// SPDX-License-Identifier: GPL-3.0-or-later
#include "textdecoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// The byte order mark that starts bytes, and the encoding it names.
struct Mark
{
    std::string_view bytes;
    TextEncoding encoding;
};

std::optional<Mark> byteOrderMark(std::string_view bytes)
{
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    static constexpr Mark marks[] = {
        {std::string_view("\xff\xfe\0\0", 4), TextEncoding::Utf32LittleEndian},
        {std::string_view("\0\0\xfe\xff", 4), TextEncoding::Utf32BigEndian},
        {"\xef\xbb\xbf", TextEncoding::Utf8},
        {"\xff\xfe", TextEncoding::Utf16LittleEndian},
        {"\xfe\xff", TextEncoding::Utf16BigEndian},
    };
    for (const Mark& mark : marks) {
        if (startsWith(bytes, mark.bytes))
            return mark;
    }
    return std::nullopt;
}

const char* iconvName(TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16LittleEndian:
            return "UTF-16LE";
        case TextEncoding::Utf16BigEndian:
            return "UTF-16BE";
        case TextEncoding::Utf32LittleEndian:
            return "UTF-32LE";
        case TextEncoding::Utf32BigEndian:
            return "UTF-32BE";
        case TextEncoding::Windows1252:
            return "WINDOWS-1252";
    }
    return "UTF-8";
}

std::size_t unitSize(TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian:
            return 2;
        case TextEncoding::Utf32LittleEndian:
        case TextEncoding::Utf32BigEndian:
            return 4;
        default:
            return 1;
    }
}

// Converts bytes to UTF-8 with iconv. strict: fail (nullopt) at the first sequence that cannot be decoded, except
// one cut off at the end of bytes; otherwise such a unit becomes U+FFFD and the conversion goes on.
std::optional<std::string> convert(std::string_view bytes, TextEncoding encoding, bool strict)
{
    const iconv_t converter = ::iconv_open("UTF-8", iconvName(encoding));
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[65536];
    bool failed = false;
    while (inLeft > 0) {
        char* outAt = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = ::iconv(converter, &in, &inLeft, &outAt, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outAt - buffer));
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        if (errno == EINVAL && strict)
            break; // cut off at the end: the rest of the file was not looked at
        if (strict) {
            failed = true;
            break;
        }
        out += "\xef\xbf\xbd";
        const std::size_t skip = std::min(inLeft, unitSize(encoding));
        in += skip;
        inLeft -= skip;
    }
    ::iconv_close(converter);
    if (failed)
        return std::nullopt;
    return out;
}

// Returns the UTF-16 byte order of bytes without a mark, when the NUL pattern of mostly-Latin text leaves no doubt.
std::optional<TextEncoding> utf16ByNuls(std::string_view bytes)
{
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 4096) / 2;
    if (pairs < 2)
        return std::nullopt;
    std::size_t evenNuls = 0;
    std::size_t oddNuls = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenNuls += bytes[2 * i] == '\0';
        oddNuls += bytes[2 * i + 1] == '\0';
    }
    if (oddNuls * 10 >= pairs * 9 && evenNuls * 10 < pairs)
        return TextEncoding::Utf16LittleEndian;
    if (evenNuls * 10 >= pairs * 9 && oddNuls * 10 < pairs)
        return TextEncoding::Utf16BigEndian;
    return std::nullopt;
}

// True when bytes hold no NUL and at most one control character in a hundred besides the ones text uses (tab,
// line breaks, form feed, escape).
bool fewControlBytes(std::string_view bytes)
{
    std::size_t controls = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return false;
        if (byte < 32 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1b)
            ++controls;
    }
    return controls * 100 <= bytes.size();
}

} // namespace

std::optional<TextEncoding> detectTextEncoding(std::string_view head)
{
    if (const std::optional<Mark> mark = byteOrderMark(head))
        return mark->encoding;
    if (const std::optional<TextEncoding> utf16 = utf16ByNuls(head))
        return utf16;
    if (!fewControlBytes(head))
        return std::nullopt;
    return convert(head, TextEncoding::Utf8, true) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::string decodeText(std::string_view bytes, TextEncoding encoding)
{
    if (const std::optional<Mark> mark = byteOrderMark(bytes); mark && mark->encoding == encoding)
        bytes.remove_prefix(mark->bytes.size());
    if (encoding == TextEncoding::Utf8) {
        if (std::optional<std::string> text = convert(bytes, encoding, true); text && text->size() >= bytes.size())
            return std::move(*text);
        encoding = TextEncoding::Windows1252;
    }
    return convert(bytes, encoding, false).value_or(std::string());
}

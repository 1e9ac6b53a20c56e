// SPDX-License-Identifier: GPL-3.0-or-later
#include "textdecoding.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucsdet.h>

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// The byte order mark that starts bytes, and the encoding it names.
struct Mark
{
    std::string_view bytes;
    std::string_view encoding;
};

std::optional<Mark> byteOrderMark(std::string_view bytes)
{
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    static constexpr std::array<Mark, 5> marks{{
        {std::string_view("\xff\xfe\0\0", 4), "UTF-32LE"},
        {std::string_view("\0\0\xfe\xff", 4), "UTF-32BE"},
        {"\xef\xbb\xbf", "UTF-8"},
        {"\xff\xfe", "UTF-16LE"},
        {"\xfe\xff", "UTF-16BE"},
    }};
    for (const Mark& mark : marks) {
        if (startsWith(bytes, mark.bytes))
            return mark;
    }
    return std::nullopt;
}

struct ConverterClose
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

Converter openConverter(const char* name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    return U_SUCCESS(error) ? std::move(converter) : Converter();
}

enum class Decoding {
    Strict, // fail at the first sequence that cannot be decoded
    Head, // strict, but a sequence cut off at the end is no fault: the rest of the file was not looked at
    Lenient, // a sequence that cannot be decoded becomes U+FFFD
};

// Converts bytes to UTF-8 through ICU's converters, a piece at a time; nullopt when decoding is strict and fails, or
// when ICU does not know the encoding.
std::optional<std::string> convert(std::string_view bytes, const char* encoding, Decoding decoding)
{
    Converter from = openConverter(encoding);
    Converter to = openConverter("UTF-8");
    if (!from || !to)
        return std::nullopt;
    UErrorCode error = U_ZERO_ERROR;
    if (decoding == Decoding::Lenient) {
        // ICU's default puts the character set's own substitute (often U+001A) in place of an unassigned byte.
        static const UChar replacement = 0xFFFD;
        ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &error);
        ucnv_setSubstString(from.get(), &replacement, 1, &error);
        error = U_ZERO_ERROR;
    } else {
        ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    }
    if (U_FAILURE(error))
        return std::nullopt;

    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8 + 16);
    std::array<UChar, 4096> pivot{};
    UChar* pivotSource = pivot.data();
    UChar* pivotTarget = pivot.data();
    std::array<char, 65536> buffer{};
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    bool reset = true;
    for (;;) {
        char* target = buffer.data();
        error = U_ZERO_ERROR;
        ucnv_convertEx(to.get(), from.get(), &target, buffer.data() + buffer.size(), &source, sourceEnd, pivot.data(),
                       &pivotSource, &pivotTarget, pivot.data() + pivot.size(), reset, decoding != Decoding::Head,
                       &error);
        reset = false;
        out.append(buffer.data(), static_cast<std::size_t>(target - buffer.data()));
        if (error == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(error))
            return std::nullopt;
        return out;
    }
}

// The character sets ICU's detector finds likely for bytes, likeliest first.
std::vector<std::string> likelyEncodings(std::string_view bytes)
{
    std::vector<std::string> names;
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector*)> detector(ucsdet_open(&error), ucsdet_close);
    if (U_FAILURE(error))
        return names;
    // Markup is no language: the detector looks past tags.
    ucsdet_enableInputFilter(detector.get(), true);
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX)),
                   &error);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &error);
    if (U_FAILURE(error))
        return names;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = ucsdet_getName(matches[i], &error);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &error);
        if (U_FAILURE(error) || !name)
            break;
        // Any bytes at all decode as UTF-16 or UTF-32 of some script, and the detector names them at its lowest
        // confidence whatever they hold; above it, its count of line breaks, blanks and Latin letters vouches.
        constexpr int32_t NoEvidence = 10;
        if (confidence <= NoEvidence &&
            (std::string_view(name).starts_with("UTF-16") || std::string_view(name).starts_with("UTF-32")))
            continue;
        // Windows-1252 is what is written wherever ISO-8859-1 is declared or guessed: it only adds characters.
        names.emplace_back(std::string_view(name) == "ISO-8859-1" ? "windows-1252" : name);
    }
    return names;
}

// Returns the likeliest encoding other than UTF-8 that reads bytes as text.
std::optional<TextEncoding> legacyEncoding(std::string_view bytes)
{
    // A binary file gets a long list of poor guesses; the text's own encoding is among the first few.
    constexpr std::size_t Tried = 8;
    const std::vector<std::string> candidates = likelyEncodings(bytes);
    for (std::size_t i = 0; i < std::min(Tried, candidates.size()); ++i) {
        if (candidates[i] == "UTF-8")
            continue;
        const std::optional<std::string> text = convert(bytes, candidates[i].c_str(), Decoding::Lenient);
        if (text && readsAsText(*text))
            return candidates[i];
    }
    return std::nullopt;
}

// Returns the code point that starts text[i] and moves i past it; a broken sequence gives U+FFFD, one byte on.
char32_t nextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1
        : (lead >> 5) == 0x6               ? 2
        : (lead >> 4) == 0xE               ? 3
        : (lead >> 3) == 0x1E              ? 4
                                           : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    return codePoint;
}

} // namespace

bool readsAsText(std::string_view utf8)
{
    std::size_t characters = 0;
    std::size_t controls = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        ++characters;
        const bool usedByText = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1a || c == 0x1b;
        if ((c < 0x20 && !usedByText) || (c >= 0x7f && c < 0xa0) || c == 0xfffd)
            ++controls;
    }
    // Two in a short text (a bell and a stray byte in a line of a log) are as few as one in twenty in a long one.
    return controls <= 2 || controls * 20 <= characters;
}

std::optional<TextEncoding> detectTextEncoding(std::string_view head)
{
    if (const std::optional<Mark> mark = byteOrderMark(head))
        return TextEncoding(mark->encoding);
    if (const std::optional<std::string> text = convert(head, "UTF-8", Decoding::Head); text && readsAsText(*text))
        return TextEncoding("UTF-8");
    return legacyEncoding(head);
}

std::string decodeText(std::string_view bytes, const TextEncoding& encoding)
{
    if (const std::optional<Mark> mark = byteOrderMark(bytes); mark && mark->encoding == encoding)
        bytes.remove_prefix(mark->bytes.size());
    if (encoding == "UTF-8") {
        if (std::optional<std::string> text = convert(bytes, "UTF-8", Decoding::Strict))
            return std::move(*text);
        // The head was UTF-8 by chance (plain ASCII, most likely): the bytes from the first that is not ASCII on
        // tell their character set, which an encoding that keeps ASCII starts with no sequence cut in two.
        const auto high = std::find_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
        const std::string_view window =
            bytes.substr(static_cast<std::size_t>(high - bytes.begin()), std::size_t{64} * 1024);
        const TextEncoding legacy = legacyEncoding(window).value_or(TextEncoding("windows-1252"));
        return convert(bytes, legacy.c_str(), Decoding::Lenient).value_or(std::string());
    }
    return convert(bytes, encoding.c_str(), Decoding::Lenient).value_or(std::string());
}

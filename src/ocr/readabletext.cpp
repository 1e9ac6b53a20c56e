// SPDX-License-Identifier: GPL-3.0-or-later
#include "readabletext.h"

namespace {

// Returns the code point that starts at text[i] and moves i past it; a broken sequence gives U+FFFD, one byte on.
char32_t nextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    i += length;
    return codePoint;
}

} // namespace

bool holdsNoReadableText(const std::function<bool(char32_t&)>& nextCodePoint)
{
    bool unprintable = false;
    int printable = 0;
    char32_t c = 0;
    while (nextCodePoint(c)) {
        if (isControlCharacter(c))
            unprintable = true;
        else if (++printable > 5)
            return false;
    }
    return unprintable;
}

bool holdsNoReadableText(std::string_view utf8)
{
    std::size_t i = 0;
    return holdsNoReadableText([&](char32_t& c) {
        while (i < utf8.size()) {
            c = nextCodePoint(utf8, i);
            // Line breaks (and the carriage return of a CR LF) separate lines; they are never characters of one.
            if (c != '\n' && !(c == '\r' && i < utf8.size() && utf8[i] == '\n'))
                return true;
        }
        return false;
    });
}

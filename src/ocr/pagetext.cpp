// The parts of recognition that need no tesseract, so that a reader can judge its pages without loading it.

#include "pagerecogniser.h"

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

bool PageRecogniser::holdsNoText(std::string_view pageText)
{
    bool unprintable = false;
    int printable = 0;
    for (std::size_t i = 0; i < pageText.size();) {
        const char32_t c = nextCodePoint(pageText, i);
        // Line breaks (and the carriage return of a CR LF) separate lines; they are never characters of one.
        if (c == '\n' || (c == '\r' && i < pageText.size() && pageText[i] == '\n'))
            continue;
        if (c < 32 || (c >= 127 && c <= 159))
            unprintable = true;
        else if (++printable > 5)
            return false;
    }
    return unprintable;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the bytes of a text file encode its characters.
enum class TextEncoding {
    Utf8, // with or without a byte order mark
    Utf16LittleEndian,
    Utf16BigEndian,
    Utf32LittleEndian,
    Utf32BigEndian,
    Windows1252, // what a file that is not valid UTF-8 most likely is
};

// Returns the encoding of a text by its first bytes: the byte order mark when there is one, UTF-16 when every
// other byte is a NUL, else UTF-8 when they are valid UTF-8 and Windows-1252 when they are not. nullopt when the
// bytes hold more control characters than a text does (a program, a picture, a database).
std::optional<TextEncoding> detectTextEncoding(std::string_view head);

// Returns bytes as UTF-8, without a byte order mark. UTF-8 that turns out invalid past the first bytes is read as
// Windows-1252 after all; a byte or sequence that cannot be decoded becomes U+FFFD.
std::string decodeText(std::string_view bytes, TextEncoding encoding);

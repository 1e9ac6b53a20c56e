// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The character set of a text, by ICU's name for it: "UTF-8", "UTF-16LE", "UTF-32BE", "Shift_JIS", "GB18030",
// "EUC-KR", "KOI8-R", "ISO-8859-2", "windows-1252", ...
using TextEncoding = std::string;

// Returns the encoding of a text by its first bytes: the byte order mark when there is one, UTF-8 when they are
// valid UTF-8 and read as text, else the likeliest of the character sets ICU's detector names that reads them as
// text. nullopt when none does: the bytes are no text (a program, a picture, a database). Text is what holds few
// control characters: a few of them (a colour escape, a DOS end-of-file mark, a stray NUL) do not make it binary.
std::optional<TextEncoding> detectTextEncoding(std::string_view head);

// Returns bytes as UTF-8, without a byte order mark. UTF-8 that turns out invalid past the first bytes is read in
// the character set detected where it breaks (Windows-1252 when none fits); a byte or sequence that cannot be
// decoded becomes U+FFFD.
std::string decodeText(std::string_view bytes, const TextEncoding& encoding);

// Returns true when text (UTF-8) holds few enough control characters to be text: at most one in twenty characters
// (or two in all) besides the ones text uses (tab, line breaks, form feed, escape, the DOS end-of-file mark).
bool readsAsText(std::string_view utf8);

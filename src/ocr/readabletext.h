// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controlcharacter.h"

#include <functional>
#include <string_view>

// Returns true when a text holds no readable text: at most five printable characters in all and at least one that
// is not (the form feed that ends a page is one). Such a document is unreadable, and such a page is worth
// recognising. nextCodePoint stores the text's next character and returns true, or returns false at its end; the
// line breaks between lines are not characters and are not given. It is not asked again once the sixth printable
// character has settled it.
bool holdsNoReadableText(const std::function<bool(char32_t&)>& nextCodePoint);

// The same judgement over UTF-8 text: a line feed, and a carriage return just before one, separate lines; a broken
// sequence counts as one U+FFFD.
bool holdsNoReadableText(std::string_view utf8);

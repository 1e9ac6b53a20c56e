// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Returns true for a control character: code point below 32, or 127 to 159 (DEL and the C1 controls). A name
// holding one is skipped by the window's folder walk and escaped on a terminal; a text of nothing else is no readable
// text. Plain C++, so the reader workers judge by the same rule.
constexpr bool isControlCharacter(char32_t codePoint)
{
    return codePoint < 32 || (codePoint >= 127 && codePoint <= 159);
}

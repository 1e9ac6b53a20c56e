// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// The digit counts a wanted phone number may have: the window offers one box for each, the command line accepts
// exactly these, and a run keeps tokens of no other length.
namespace PhoneLengthRange {

inline constexpr int Shortest = 5;
inline constexpr int Longest = 20;
inline constexpr int Count = Longest - Shortest + 1;
// The lengths ticked on the window's first start, which the command line uses too until the boxes are stored.
inline constexpr std::array<int, 2> FirstStartLengths{10, 11};

constexpr bool contains(int length)
{
    return length >= Shortest && length <= Longest;
}

} // namespace PhoneLengthRange

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <sys/stat.h>

// Paths longer than the system takes in one call (PATH_MAX) are still paths: a folder tree may go deeper than that,
// and its files are the user's all the same. These reach them a stretch of folders at a time. Plain C++, so the
// reader workers use them too.

// Opens path as open(2) would, with flags; a path too long for one call is opened through the folders on its way,
// each stretch relative to the one before. Returns the descriptor, or -1 with errno set.
int openDeepPath(const std::string& path, int flags);

// Looks at path as stat(2) would, following links, also when it is too long for one call. Returns 0, or -1 with
// errno set.
int statDeepPath(const std::string& path, struct stat& info);

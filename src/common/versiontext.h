// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Returns what `--version` prints for program: its name and version, the copyright and the licence, ending with a
// line feed.
QString versionText(const QString& program);

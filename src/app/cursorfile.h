// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QString>

#include <optional>

// Returns the pointer stored in a Windows cursor file (.cur: the icon format with a hot spot), or nullopt when the
// file is missing or damaged.
std::optional<QCursor> loadCursorFile(const QString& path);

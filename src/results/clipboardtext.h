// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Returns the text that "Copy Results To Clipboard" places on the clipboard: one row per line, blanks at the end of
// each line removed, CR LF after every line, no heading. An empty list gives an empty string, and the clipboard is
// then left as it is.
QString clipboardText(const QStringList& rows);

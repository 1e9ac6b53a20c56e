// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a document may put into a field of the sourced outputs, made harmless for where the output goes.

// Returns text with every control character (C0 but the tab, DEL, C1) and the line and paragraph separators
// (U+2028, U+2029) turned into a blank: a document's line must neither drive the terminal it is printed on nor
// split a record for tools that read line by line.
QString blankControls(const QString& text);

// Returns a cell for a spreadsheet: text that a spreadsheet would take for a formula (it begins with "=", "+", "-",
// "@", a tab or a carriage return) gets an apostrophe in front, which shows it as the text it is. For the outputs
// made for spreadsheets only; the forms for programs keep their data as it is.
QString guardFormula(const QString& text);

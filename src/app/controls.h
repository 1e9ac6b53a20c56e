// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QAbstractItemView;
class QHeaderView;
class QPushButton;
class QTableView;
class QTreeView;
class QWidget;

// How the window's controls are made and placed, shared by the window and its panels so that every list and every
// button looks alike. Positions are kept in twips, as the window was drawn: 15 twips make a pixel at 96 dpi, and
// Qt scales pixels with the desktop.

// Returns twips as pixels.
int px(int twips);

void place(QWidget* widget, int left, int top, int width, int height);

// Returns the window's bold Arial at pointSize (9 for the window and its lists, 11.25 for push buttons).
QFont windowFont(qreal pointSize);

// Returns a new push button with the control's object name and caption, in the buttons' font.
QPushButton* createButton(QWidget* parent, const QString& name, const QString& caption);

// Returns a new one-column list: a header with the column title, the column reaching the view's right edge, no root
// decoration, one row selected at a time, no editing, and a horizontal scroll bar when the column is widened past the
// view.
QTreeView* createList(QWidget* parent, const QString& name, const QString& tip);
// Returns the same list, looking and answering the keys the same (Home and End go to the first and last row), for
// millions of rows: a table of one column, which keeps no record per row, where a tree view lays out every row again
// at each change. Its rows are as high as the tree view's for the same font.
QTableView* createLongList(QWidget* parent, const QString& name, const QString& tip);
// Returns the header that shows a list's column title.
QHeaderView* columnHeader(QAbstractItemView* list);

// The tooltip of the file list and of the preview below it.
QString fileListTip();

// Makes row the current and only selected row of list, scrolled into the middle of the view; -1 selects none.
void selectRow(QAbstractItemView* list, int row);

// Hands the row selected in list to removeRow, unless the window is busy or nothing is selected.
void removeSelectedRow(QAbstractItemView* list, bool busy, const std::function<void(int row)>& removeRow);

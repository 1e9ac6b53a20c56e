// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <cmath>

using namespace Qt::StringLiterals;

int px(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

QFont windowFont(qreal pointSize)
{
    // fontconfig maps Arial onto the metric-compatible Liberation Sans; without either the desktop's sans is used.
    QFont font(u"Arial"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

QPushButton* createButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFont(windowFont(11.25));
    return button;
}

QTreeView* createList(QWidget* parent, const QString& name, const QString& tip)
{
    auto* list = new QTreeView(parent);
    list->setObjectName(name);
    list->setToolTip(tip);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    return list;
}

QTableView* createLongList(QWidget* parent, const QString& name, const QString& tip)
{
    auto* list = new QTableView(parent);
    list->setObjectName(name);
    list->setToolTip(tip);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setShowGrid(false);
    list->setWordWrap(false);
    // Tab leaves the list, as it leaves a tree view, in place of walking its cells.
    list->setTabKeyNavigation(false);
    QHeaderView* rows = list->verticalHeader();
    rows->hide();
    // Rows as high as a tree view's, fixed, so that no row is ever measured.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, list) + 1;
    rows->setDefaultSectionSize(list->fontMetrics().height() + 2 * margin);
    QHeaderView* columns = list->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setStretchLastSection(false);
    columns->setSectionsMovable(false);
    return list;
}

QHeaderView* columnHeader(QAbstractItemView* list)
{
    if (auto* table = qobject_cast<QTableView*>(list))
        return table->horizontalHeader();
    auto* tree = qobject_cast<QTreeView*>(list);
    return tree ? tree->header() : nullptr;
}

QString fileListTip()
{
    return u"Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to "
           "reveal full names."_s;
}

void selectRow(QAbstractItemView* list, int row)
{
    QItemSelectionModel* selection = list->selectionModel();
    const QModelIndex index = list->model() ? list->model()->index(row, 0) : QModelIndex();
    if (!selection)
        return;
    if (!index.isValid()) {
        selection->clearSelection();
        return;
    }
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void removeSelectedRow(QAbstractItemView* list, bool busy, const std::function<void(int row)>& removeRow)
{
    if (busy || !list->model() || list->model()->rowCount() == 0 || !list->selectionModel())
        return;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        removeRow(selected.first().row());
}

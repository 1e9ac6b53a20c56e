// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A table of one column that behaves as a list: Home and End go to the first and last row rather than along the
// row, and its rows stay as high as a tree view's rows for its font, fixed, so that no row is ever measured.
class LongList final : public QTableView
{
public:
    using QTableView::QTableView;

    void fitRowsToFont()
    {
        // The height a tree view's delegate gives a row of text in this font and style.
        QStyleOptionViewItem option;
        option.initFrom(this);
        option.font = font();
        option.fontMetrics = fontMetrics();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = u"0"_s;
        const int height = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
        verticalHeader()->setDefaultSectionSize(std::max(height, fontMetrics().height()));
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }

    void changeEvent(QEvent* event) override
    {
        QTableView::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fitRowsToFont();
    }
};

} // namespace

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
    // The column reaches the list's right edge, and may be widened past it.
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsMovable(false);
    return list;
}

QTableView* createLongList(QWidget* parent, const QString& name, const QString& tip)
{
    auto* list = new LongList(parent);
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
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    list->fitRowsToFont();
    QHeaderView* columns = list->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setStretchLastSection(true);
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

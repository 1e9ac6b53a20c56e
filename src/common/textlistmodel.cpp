// SPDX-License-Identifier: GPL-3.0-or-later
#include "textlistmodel.h"

#include "filenames.h"

TextListModel::TextListModel(QString heading, QObject* parent)
    : QAbstractListModel(parent)
    , m_heading(std::move(heading))
{ }

void TextListModel::appendRow(const QString& text)
{
    // A single row goes through appendRows(), so insert notification is handled in one place.
    appendRows(QStringList{text});
}

void TextListModel::appendRows(const QStringList& texts)
{
    // An empty list would announce a range that ends before it starts.
    if (texts.isEmpty())
        return;
    const int first = count();
    // The last index is inclusive: three rows appended after five give rows 5 to 7.
    beginInsertRows({}, first, first + static_cast<int>(texts.size()) - 1);
    m_rows.append(texts);
    endInsertRows();
}

void TextListModel::setRows(const QStringList& texts)
{
    beginResetModel();
    m_rows = texts;
    endResetModel();
}

void TextListModel::setRowText(int row, const QString& text)
{
    // A row that is out of range or unchanged is skipped, so no change is announced for it.
    if (row < 0 || row >= count() || m_rows[row] == text)
        return;
    m_rows[row] = text;
    const QModelIndex changed = index(row);
    // Only this one row is reported changed, not the whole list.
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole});
}

void TextListModel::removeRowAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void TextListModel::clear()
{
    // An empty list announces no reset.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int TextListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : count();
}

QVariant TextListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    // A path is kept with its undecodable bytes so it can be opened; the view shows valid text.
    if (role == Qt::DisplayRole)
        return displayFileName(m_rows.at(index.row()));
    // EditRole gives the stored path with its surrogates, which encodeFileName() turns back into
    // the bytes on disk.
    if (role == Qt::EditRole)
        return m_rows.at(index.row());
    return {};
}

QVariant TextListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only column 0's horizontal header has text.
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_heading;
    return {};
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "textlistmodel.h"

#include "filenames.h"

TextListModel::TextListModel(QString heading, QObject* parent)
    : QAbstractListModel(parent)
    , m_heading(std::move(heading))
{ }

void TextListModel::appendRow(const QString& text)
{
    appendRows(QStringList{text});
}

void TextListModel::appendRows(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(texts.size()) - 1);
    m_rows.append(texts);
    m_sources.resize(m_rows.size());
    endInsertRows();
}

void TextListModel::appendFound(const QList<FoundNumber>& found)
{
    if (found.isEmpty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
    m_rows.reserve(m_rows.size() + found.size());
    m_sources.reserve(m_sources.size() + found.size());
    for (const FoundNumber& number : found) {
        m_rows.append(number.number);
        m_sources.append(RowSource{number.source, 1, {}});
    }
    endInsertRows();
}

void TextListModel::setRows(const QStringList& texts, const QList<RowSource>& sources)
{
    beginResetModel();
    m_rows = texts;
    m_sources = sources;
    m_sources.resize(m_rows.size());
    endResetModel();
}

void TextListModel::setRowText(int row, const QString& text)
{
    if (row < 0 || row >= count() || m_rows[row] == text)
        return;
    m_rows[row] = text;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole});
}

void TextListModel::removeRowAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_sources.removeAt(row);
    endRemoveRows();
}

void TextListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    m_sources.clear();
    endResetModel();
}

int TextListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TextListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    // A path is kept with its undecodable bytes so it can be opened; the view shows valid text.
    if (role == Qt::DisplayRole)
        return displayFileName(m_rows.at(index.row()));
    if (role == Qt::EditRole)
        return m_rows.at(index.row());
    if (role == SourceRole && m_sources.at(index.row()).first.isKnown())
        return QVariant::fromValue(m_sources.at(index.row()));
    return {};
}

QVariant TextListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_heading;
    return {};
}

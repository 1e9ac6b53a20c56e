// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultsmodel.h"

#include <QThreadPool>

// ResultsModel shows one ResultRows to Qt views, one number per row, and tells the views of each
// change. Appends go through appendWith, which announces the new range around the append itself.
// Removal, clearing and adopting merged rows each add one to m_edits. Merges made on a copy of
// rows() come back through adoptMerged, which takes them only while m_edits still equals the count
// read at the copy.
ResultsModel::ResultsModel(QString heading, QObject* parent)
    : QAbstractListModel(parent)
    , m_heading(std::move(heading))
{ }

void ResultsModel::appendFound(const QList<FoundNumber>& found)
{
    appendWith(found.size(), [&] { m_rows.append(found); });
}

void ResultsModel::appendRows(const QStringList& texts)
{
    appendWith(texts.size(), [&] { m_rows.appendTexts(texts); });
}

void ResultsModel::appendRows(const ResultRows& rows)
{
    appendWith(rows.size(), [&] { m_rows.append(rows); });
}

void ResultsModel::appendWith(qsizetype added, const std::function<void()>& append)
{
    // Returning on none matters: with 10 rows, 3 added are announced as rows 10 to 12, but 0 would
    // give last 9 before first 10.
    if (added == 0)
        return;
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(added) - 1);
    append();
    endInsertRows();
}

void ResultsModel::removeRowAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    ++m_edits;
    endRemoveRows();
}

void ResultsModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    // Views see the empty list at the reset's end, while the old rows live on in old until freed.
    ResultRows old = std::exchange(m_rows, {});
    ++m_edits;
    endResetModel();
    // Millions of rows take a while to free: a pool thread does it.
    QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old = {}; });
}

bool ResultsModel::adoptMerged(const ResultRows& merged, qsizetype fromSize, quint64 editsThen)
{
    // Appends leave m_edits alone, so rows appended since the copy still let the merge through.
    if (editsThen != m_edits)
        return false;
    // Leave the view (selection, scroll position) alone when nothing repeated.
    if (merged.size() == fromSize)
        return true;
    beginResetModel();
    m_rows.adoptMerged(merged, fromSize);
    ++m_edits;
    endResetModel();
    return true;
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.number(index.row());
    if (role == SourceRole) {
        const RowSource source = m_rows.source(index.row());
        // A source whose first place is unknown yields an empty QVariant, leaving SourceRole
        // unset.
        if (source.first.isKnown())
            return QVariant::fromValue(source);
    }
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_heading;
    return {};
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numbersource.h"

#include <QAbstractListModel>
#include <QStringList>

// An ordered list of text rows under one column heading: the file list, the results list and the preview list all
// hold exactly this. Rows are numbered from 0 here; the window's views show them in this order. A results row also
// carries where its number was found (SourceRole); the shown text never includes it.
class TextListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextListModel)

public:
    enum Role {
        SourceRole = Qt::UserRole + 1, // the row's RowSource, unset for a row that no run produced
    };

    explicit TextListModel(QString heading, QObject* parent = nullptr);

    const QString& heading() const { return m_heading; }
    int count() const { return static_cast<int>(m_rows.size()); }
    const QStringList& rows() const { return m_rows; }
    QString rowText(int row) const { return m_rows.value(row); }
    // One per row, in row order; a default RowSource for a row that no run produced.
    const QList<RowSource>& sources() const { return m_sources; }
    RowSource rowSource(int row) const { return m_sources.value(row); }

    void appendRow(const QString& text);
    void appendRows(const QStringList& texts);
    // Appends one row per number, showing the number and carrying its source.
    void appendFound(const QList<FoundNumber>& found);
    // Replaces every row at once; sources, when given, holds one per text.
    void setRows(const QStringList& texts, const QList<RowSource>& sources = {});
    void setRowText(int row, const QString& text);
    void removeRowAt(int row);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString m_heading;
    QStringList m_rows;
    QList<RowSource> m_sources; // always as long as m_rows
};

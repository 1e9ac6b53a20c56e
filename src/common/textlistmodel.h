// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QStringList>

// An ordered list of text rows under one column heading: the file list and the preview list hold exactly this. Rows
// are numbered from 0 here; the window's views show them in this order.
class TextListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextListModel)

public:
    explicit TextListModel(QString heading, QObject* parent = nullptr);

    const QString& heading() const { return m_heading; }
    int count() const { return static_cast<int>(m_rows.size()); }
    const QStringList& rows() const { return m_rows; }
    QString rowText(int row) const { return m_rows.value(row); }

    void appendRow(const QString& text);
    void appendRows(const QStringList& texts);
    // Replaces every row at once.
    void setRows(const QStringList& texts);
    void setRowText(int row, const QString& text);
    void removeRowAt(int row);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString m_heading;
    QStringList m_rows;
};

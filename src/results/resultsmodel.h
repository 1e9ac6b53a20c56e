// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "resultrows.h"

#include <QAbstractListModel>

#include <functional>

// The results list: one number per row under the heading "Results", each row knowing where its number was found
// (SourceRole; the shown text never includes it). Long work (saving, copying, removing repeats) takes rows() by value
// and runs elsewhere; adoptMerged() brings repeats removed that way back.
class ResultsModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsModel)

public:
    enum Role {
        SourceRole = Qt::UserRole + 1, // the row's RowSource, unset for a row that no run produced
    };

    explicit ResultsModel(QString heading, QObject* parent = nullptr);

    const QString& heading() const { return m_heading; }
    int count() const { return static_cast<int>(m_rows.size()); }
    const ResultRows& rows() const { return m_rows; }
    // Returns every row's number, in order.
    QStringList numbers() const { return m_rows.numbers(); }
    RowSource rowSource(int row) const { return m_rows.source(row); }
    // Counts every change but an append, so work on a copy can tell whether the list it copied is still there.
    quint64 edits() const { return m_edits; }

    // Appends one row per number, showing the number and carrying its source.
    void appendFound(const QList<FoundNumber>& found);
    // Appends rows that no run produced.
    void appendRows(const QStringList& texts);
    // Appends rows made elsewhere (by ResultRows::append on a worker thread, say); their texts are shared.
    void appendRows(const ResultRows& rows);
    // Gives back the room kept for rows still to come: the list is complete for now.
    void squeeze() { m_rows.squeeze(); }
    void removeRowAt(int row);
    void clear();
    // Takes rows merged from a copy taken when the list was fromSize rows long, unless the list has been changed in
    // another way than by appending since (editsThen is edits() at the copy). Returns whether it took them.
    bool adoptMerged(const ResultRows& merged, qsizetype fromSize, quint64 editsThen);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Appends added rows through append, telling the views.
    void appendWith(qsizetype added, const std::function<void()>& append);

    QString m_heading;
    ResultRows m_rows;
    quint64 m_edits = 0;
};

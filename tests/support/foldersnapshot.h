// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

// What a folder tree holds at one moment: every entry's kind, size, last change and, for regular files, a content
// hash. Two snapshots compare equal when nothing was created, changed or deleted in between. Pipes and devices are
// never opened.
class FolderSnapshot final
{
public:
    static FolderSnapshot take(const QString& folder);

    bool operator==(const FolderSnapshot& other) const { return m_entries == other.m_entries; }

    // Returns the entries that differ from other, one per line, for a failure message.
    QString differencesFrom(const FolderSnapshot& other) const;

    qsizetype size() const { return m_entries.size(); }

private:
    QMap<QString, QString> m_entries; // relative path -> description
};

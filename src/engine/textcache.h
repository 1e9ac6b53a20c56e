// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containerparts.h"
#include "pageparts.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>

// Keeps the text of documents read in one window, so that a second run over files unchanged since then reads none
// of them again. A file counts as unchanged while its path, device, inode, size, modification time, change time
// and the password given for it are the same: a copy that restored the old modification time, or another file
// renamed over it, has a change time of its own, which no user can set. Bounded: once the texts held pass the limit,
// the least recently used go first.
class TextCache final
{
public:
    static constexpr qint64 DefaultLimit = 256LL * 1024 * 1024;

    struct Key
    {
        QString path;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        QByteArray passwordHash; // never the password itself
        quint64 device = 0;
        quint64 inode = 0;
        qint64 changedNs = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // A document's text, the named parts of its pages and, for a container, the documents inside.
    struct Text
    {
        QByteArray text;
        PageParts parts;
        ContainerParts containerParts;
        bool textOfItsOwn = false; // see ReadResult
        ReaderProtocol::DocumentKind kind = ReaderProtocol::DocumentKind::Unknown; // what the reader found
    };

    explicit TextCache(qint64 limitBytes = DefaultLimit);

    // Returns the key of the file at path as it is now, nullopt when it is not a regular file.
    static std::optional<Key> keyOf(const QString& path, const QString& password);

    // Returns the text kept for key and marks it as the most recently used.
    std::optional<Text> find(const Key& key);
    // Keeps text for key, dropping the least recently used texts to stay within the limit. A text larger than the
    // limit is not kept.
    void insert(const Key& key, const QByteArray& text, const PageParts& parts = {},
                const ContainerParts& containerParts = {}, bool textOfItsOwn = false,
                ReaderProtocol::DocumentKind kind = ReaderProtocol::DocumentKind::Unknown);
    void clear();

    qint64 limit() const { return m_limit; }
    qsizetype count() const { return static_cast<qsizetype>(m_entries.size()); }

private:
    struct Entry
    {
        Key key;
        Text text;
    };
    using Entries = std::list<Entry>; // most recently used first

    qint64 m_limit;
    qint64 m_bytes = 0;
    Entries m_entries;
    QHash<QString, Entries::iterator> m_byPath; // one text per path: a newer key replaces the older
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "textcache.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// Keeps the text of documents read on disk, for every later run of the window and the command line: a re-run over
// the same documents reads none of them again, and no scanned page is recognised twice. A text is found by what
// makes it: the document's content (its SHA-256 hash, whatever its name), the reader (the program's version and
// its build), and the choices that change what reading gives (text recognition and its languages, the converter).
// Each entry is a file of its own, written whole beside its place and renamed into it, and checked by its hash when
// it is read: one that was cut short or damaged is removed and read again, never taken. Bounded: once the entries
// pass the limit, the least recently used go first. Safe to use from several threads and processes at once.
class DiskTextCache final
{
public:
    static constexpr qint64 DefaultLimit = 1LL << 30;

    // What changes the text a reading gives, besides the document.
    struct Choices
    {
        bool recognise = false;
        QString languages; // of recognition
        bool pdftotext = false; // the converter
    };

    // The cache in folder, for the reader that identity names.
    DiskTextCache(QString folder, QByteArray readerIdentity, qint64 limitBytes = DefaultLimit);
    // Returns the cache in folder, made when it is not there yet; null when it cannot be made, and a run then goes
    // without.
    static std::shared_ptr<DiskTextCache> open(const QString& folder, const QByteArray& readerIdentity,
                                               qint64 limitBytes = DefaultLimit);

    // Returns where the cache lives: $XDG_CACHE_HOME/dialgleaner, or ~/.cache/dialgleaner without it (or with a
    // relative path in it, which the XDG rules say to ignore).
    static QString defaultFolder();
    // Returns what tells a build of the reader worker at program from every other: the program's version, and the
    // size and modification time of the worker and of its recognition module beside it.
    static QByteArray readerIdentity(const QString& workerProgram);

    // Returns the key of the text of the file at path read with choices, nullopt when the file cannot be read or
    // cancel was set meanwhile. Reads the whole file.
    std::optional<QByteArray> keyOf(const QString& path, const Choices& choices,
                                    const std::atomic<bool>* cancel = nullptr) const;
    // Returns the text kept under key, nullopt when there is none or it is damaged (then it is removed).
    std::optional<TextCache::Text> find(const QByteArray& key);
    // Keeps text under key, dropping the least recently used entries to stay within the limit. Returns false when it
    // could not be written; the cache is then only without it.
    bool insert(const QByteArray& key, const TextCache::Text& text);

    QString folder() const { return m_folder; }
    qint64 limit() const { return m_limit; }

private:
    QString entryPath(const QByteArray& key) const;
    // Removes the least recently used entries until the rest take at most the limit's nine tenths.
    void trim();

    const QString m_folder;
    const QByteArray m_identity;
    const qint64 m_limit;
    QMutex m_mutex; // over m_bytes, and trimming
    qint64 m_bytes = -1; // what the entries take, as this process last counted; -1 before it counted
};

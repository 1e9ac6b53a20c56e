// SPDX-License-Identifier: GPL-3.0-or-later
#include "textcache.h"

#include "filenames.h"

#include <QCryptographicHash>

#include <sys/stat.h>

// The limit counts only the bytes of the texts themselves. Keys, page parts and container parts
// add to memory but not to this count.
TextCache::TextCache(qint64 limitBytes)
    : m_limit(limitBytes)
{ }

std::optional<TextCache::Key> TextCache::keyOf(const QString& path, const QString& password)
{
    struct stat st
    { };
    // A file that cannot be stat'ed, or is a folder, device or pipe, gets no key, so it can never
    // be found or kept.
    if (::stat(encodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    Key key;
    key.path = path;
    key.device = static_cast<quint64>(st.st_dev);
    key.inode = static_cast<quint64>(st.st_ino);
    key.size = static_cast<qint64>(st.st_size);
    // Seconds and nanoseconds are joined into one count, so two writes within the same second
    // still give different keys. For example, 2 s and 5 ns gives 2000000005.
    key.modifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    key.changedNs = static_cast<qint64>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    key.passwordHash = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    return key;
}

std::optional<TextCache::Text> TextCache::find(const Key& key)
{
    const auto found = m_byPath.constFind(key.path);
    // A path kept under an older key is a miss. Its entry stays until insert() replaces it or it
    // falls off the end.
    if (found == m_byPath.cend() || !((*found)->key == key))
        return std::nullopt;
    // splice moves the entry to the front in place, so the iterator stored in m_byPath stays
    // valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return m_entries.front().text;
}

void TextCache::insert(const Key& key, const QByteArray& text, const PageParts& parts,
                       const ContainerParts& containerParts, bool textOfItsOwn, ReaderProtocol::DocumentKind kind)
{
    // The path's old text goes first. Its bytes then do not count against the new text, and it is
    // gone even if the new one turns out too large to keep.
    const auto old = m_byPath.find(key.path);
    if (old != m_byPath.end()) {
        m_bytes -= (*old)->text.text.size();
        m_entries.erase(*old);
        m_byPath.erase(old);
    }
    if (text.size() > m_limit)
        return;
    // Drops the least recently used texts from the back until the new one fits. With limit 10, 8
    // bytes held as 5+3 (3 at the back) and a new text of 4, only the 3 goes.
    while (!m_entries.empty() && m_bytes + text.size() > m_limit) {
        m_bytes -= m_entries.back().text.text.size();
        m_byPath.remove(m_entries.back().key.path);
        m_entries.pop_back();
    }
    m_entries.push_front(Entry{key, Text{text, parts, containerParts, textOfItsOwn, kind}});
    m_byPath.insert(key.path, m_entries.begin());
    m_bytes += text.size();
}

void TextCache::clear()
{
    m_entries.clear();
    m_byPath.clear();
    m_bytes = 0;
}

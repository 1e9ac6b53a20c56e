// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// A list of millions of small items kept in chunks of a fixed size, so that growing it never moves what it holds:
// a list that doubles its room would copy every item, tens of megabytes at once, on the thread that appends. A copy
// shares the chunks and may be read on another thread while the original goes on appending: a chunk that a copy
// still shares is copied before it is written to, and only the last chunk is ever written to.
template <typename T>
class ChunkedList final
{
public:
    static constexpr qsizetype ChunkShift = 14;
    static constexpr qsizetype ChunkSize = qsizetype(1) << ChunkShift;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T& at(qsizetype i) const { return (*m_chunks[static_cast<size_t>(i >> ChunkShift)])[index(i)]; }
    const T& last() const { return at(m_size - 1); }

    void append(const T& item)
    {
        if (m_size % ChunkSize == 0) {
            auto chunk = std::make_shared<std::vector<T>>();
            chunk->reserve(static_cast<size_t>(ChunkSize));
            m_chunks.push_back(std::move(chunk));
        } else if (m_chunks.back().use_count() > 1 || m_chunks.back()->size() == m_chunks.back()->capacity()) {
            // A copy of the list reads this chunk, or it was squeezed: the copy keeps it as it is, and this list goes
            // on in a copy of its own with the room of a whole chunk.
            auto chunk = std::make_shared<std::vector<T>>();
            chunk->reserve(static_cast<size_t>(ChunkSize));
            chunk->assign(m_chunks.back()->begin(), m_chunks.back()->end());
            m_chunks.back() = std::move(chunk);
        }
        m_chunks.back()->push_back(item);
        ++m_size;
    }

    // Gives back the room the last chunk keeps for items still to come; the next item appended copies it.
    void squeeze()
    {
        if (m_chunks.empty() || m_chunks.back()->size() == m_chunks.back()->capacity())
            return;
        m_chunks.back() = std::make_shared<std::vector<T>>(*m_chunks.back());
    }

    auto begin() const { return Iterator{this, 0}; }
    auto end() const { return Iterator{this, m_size}; }

private:
    struct Iterator
    {
        const ChunkedList* list;
        qsizetype i;
        const T& operator*() const { return list->at(i); }
        Iterator& operator++()
        {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return i != other.i; }
    };

    static size_t index(qsizetype i) { return static_cast<size_t>(i & (ChunkSize - 1)); }

    std::vector<std::shared_ptr<std::vector<T>>> m_chunks;
    qsizetype m_size = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "textstore.h"

#include <algorithm>
#include <cstring>

namespace {
// Blocks are at least 1 MiB each; a text that needs more than that gets a block of exactly its own
// size.
constexpr qsizetype BlockSize = qsizetype(1) << 20;
// Each text is stored as this 4-byte length, in the machine's byte order, followed by its UTF-8
// bytes, with no terminator or padding between texts.
constexpr qsizetype LengthBytes = sizeof(quint32);
} // namespace

TextStore::Ref TextStore::add(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    // "abc", for example, needs 4 + 3 = 7 bytes.
    const qsizetype needed = LengthBytes + utf8.size();
    // A block another copy still shares is left as it is, so that copy reads what it read before.
    if (m_blocks.empty() || m_used + needed > m_blocks.back()->capacity || m_blocks.back().use_count() > 1) {
        auto block = std::make_shared<Block>();
        // The std::max lets a text longer than BlockSize still fit whole in a single block.
        block->capacity = std::max(BlockSize, needed);
        block->bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(block->capacity));
        m_blocks.push_back(std::move(block));
        m_used = 0;
    }
    char* at = m_blocks.back()->bytes.get() + m_used;
    const auto length = static_cast<quint32>(utf8.size());
    std::memcpy(at, &length, LengthBytes);
    std::memcpy(at + LengthBytes, utf8.constData(), static_cast<size_t>(utf8.size()));
    // The block index goes in the high 32 bits and the offset in the low 32. The third block
    // (index 2) at offset 7 gives (2 << 32) | 7.
    const Ref ref = (static_cast<Ref>(m_blocks.size() - 1) << 32) | static_cast<Ref>(m_used);
    m_used += needed;
    return ref;
}

TextStore::Ref TextStore::append(const TextStore& other)
{
    // The shift is this store's block count before the insert. Block b of other becomes block b
    // plus that count, and offsets stay the same: with 3 blocks here, other's (1 << 32) | 40 reads
    // as (4 << 32) | 40.
    const Ref shift = static_cast<Ref>(m_blocks.size()) << 32;
    if (other.m_blocks.empty())
        return shift;
    m_blocks.insert(m_blocks.end(), other.m_blocks.begin(), other.m_blocks.end());
    // The last block is now other's last block, shared with other. m_used takes other's fill
    // level, and the use_count test in add() sends the next text to a new block.
    m_used = other.m_used;
    return shift;
}

void TextStore::squeeze()
{
    if (m_blocks.empty() || m_used == m_blocks.back()->capacity)
        return;
    auto block = std::make_shared<Block>();
    // Capacity equal to m_used makes the next add() fail the fit test and open a fresh block.
    block->capacity = m_used;
    block->bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(m_used));
    std::memcpy(block->bytes.get(), m_blocks.back()->bytes.get(), static_cast<size_t>(m_used));
    // A copy that shares the old block goes on reading it; this store reads the new one from now on.
    m_blocks.back() = std::move(block);
}

QByteArrayView TextStore::bytes(Ref ref) const
{
    // Nothing is bounds-checked, so ref must come from add() on this store or be shifted as
    // append() returned it.
    const char* at = m_blocks[static_cast<size_t>(ref >> 32)]->bytes.get() + (ref & 0xffffffffU);
    quint32 length = 0;
    std::memcpy(&length, at, LengthBytes);
    return QByteArrayView(at + LengthBytes, static_cast<qsizetype>(length));
}

QString TextStore::text(Ref ref) const
{
    // Each call decodes the UTF-8 again.
    return QString::fromUtf8(bytes(ref));
}

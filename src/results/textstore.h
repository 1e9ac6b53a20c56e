// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// Texts kept back to back as UTF-8 in large blocks, for lists of millions of short texts that would each cost a
// QString's allocation and header. A text never moves once added and is only read after that, so a copy of the store
// (which shares its blocks) can be read on another thread while the original goes on adding: a block that a copy
// still shares is never written again.
class TextStore final
{
public:
    // Where a text stands: its block in the high 32 bits, its offset in the low 32.
    using Ref = quint64;

    Ref add(QStringView text);
    QString text(Ref ref) const;
    // The text's UTF-8 bytes, valid as long as this store or a copy of it lives.
    QByteArrayView bytes(Ref ref) const;

    // Takes on the texts of other, which keeps them too; a Ref of other is that Ref plus the returned shift here.
    Ref append(const TextStore& other);
    // Gives back the room left in the last block; the next text added starts a block of its own.
    void squeeze();

private:
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        qsizetype capacity = 0;
    };

    std::vector<std::shared_ptr<Block>> m_blocks;
    qsizetype m_used = 0; // bytes of the last block taken
};

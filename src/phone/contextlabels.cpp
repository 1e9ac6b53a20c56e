// SPDX-License-Identifier: GPL-3.0-or-later
#include "contextlabels.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How far before a number its label may stand: a label further back, or behind another number, speaks of something
// else. "Please call our support team on" still reaches its "call".
constexpr qsizetype MostWordsBefore = 6;
constexpr qsizetype MostCharactersBefore = 80;

// Returns the words of text, letters only, case-folded, in reading order.
QStringList wordsOf(QStringView text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetter()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word.toCaseFolded());
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word.toCaseFolded());
    return words;
}

} // namespace

ContextLabels::ContextLabels(QStringView text)
{
    Kind kind = Kind::None;
    for (QStringView line : text.tokenize(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line == u"[phone]"_s || line == u"[other]"_s) {
            kind = line == u"[phone]"_s ? Kind::Phone : Kind::Other;
            continue;
        }
        Label label{wordsOf(line), line.endsWith(u'*'), kind};
        if (kind == Kind::None || label.words.isEmpty())
            continue;
        if (label.lastIsStem)
            m_stemmed.append(std::move(label));
        else
            m_byLastWord[label.words.constLast()].append(std::move(label));
    }
}

const ContextLabels& ContextLabels::builtIn()
{
    static const ContextLabels labels = [] {
        QFile file(u":/dialgleaner/contextlabels.txt"_s);
        file.open(QIODevice::ReadOnly);
        return ContextLabels(QString::fromUtf8(file.readAll()));
    }();
    return labels;
}

const ContextLabels::Label* ContextLabels::labelEndingAt(const QStringList& words, qsizetype at) const
{
    const auto earlierWordsMatch = [&](const Label& label) {
        const qsizetype count = label.words.size();
        if (at + count > words.size())
            return false;
        // label.words[count - 1 - k] must be words[at + k]: the label read backwards from its last word.
        for (qsizetype k = 1; k < count; ++k) {
            if (label.words.at(count - 1 - k) != words.at(at + k))
                return false;
        }
        return true;
    };
    const QString& word = words.at(at);
    const Label* longest = nullptr;
    const auto consider = [&](const Label& label) {
        if ((!longest || label.words.size() > longest->words.size()) && earlierWordsMatch(label))
            longest = &label;
    };
    if (const auto exact = m_byLastWord.constFind(word); exact != m_byLastWord.cend()) {
        for (const Label& label : *exact)
            consider(label);
    }
    for (const Label& label : m_stemmed) {
        if (word.startsWith(label.words.constLast()))
            consider(label);
    }
    return longest;
}

ContextLabels::Kind ContextLabels::kindBefore(QStringView line, qsizetype position) const
{
    qsizetype from = position;
    const qsizetype limit = qMax<qsizetype>(0, position - MostCharactersBefore);
    while (from > limit && !line.at(from - 1).isDigit())
        --from;
    QStringList words = wordsOf(line.sliced(from, position - from));
    // A word cut by the character limit is no word of its own.
    if (from == limit && from > 0 && line.at(from - 1).isLetter() && !words.isEmpty())
        words.removeFirst();
    std::reverse(words.begin(), words.end());
    if (words.size() > MostWordsBefore)
        words.resize(MostWordsBefore);
    for (qsizetype at = 0; at < words.size(); ++at) {
        if (const Label* label = labelEndingAt(words, at))
            return label->kind;
    }
    return Kind::None;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "contextlabels.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How far before a number its label may stand, in words: a label with its words for "number" ("Customer ref. no.").
constexpr qsizetype MostWordsBefore = 6;
constexpr qsizetype MostCharactersBefore = 80;

// Returns whether c may stand between a label and its number: "Tel.: ", "No. #", "(Fax) ", "Account\t".
bool isBetweenLabelAndNumber(QChar c)
{
    return c.isSpace() || u":.#-()/°º'\"[]*"_s.contains(c);
}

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
        if (line == u"[phone]"_s || line == u"[other]"_s || line == u"[number]"_s) {
            kind = line == u"[phone]"_s ? Kind::Phone : line == u"[other]"_s ? Kind::Other : Kind::Number;
            continue;
        }
        Label label{wordsOf(line), line.endsWith(u'*'), kind};
        if (kind == Kind::None || label.words.isEmpty())
            continue;
        if (kind == Kind::Number) {
            m_numberWords.insert(label.words.constLast());
            continue;
        }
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
    const Label* longest = nullptr;
    const auto consider = [&](const Label& label) {
        if ((!longest || label.words.size() > longest->words.size()) && earlierWordsMatch(label))
            longest = &label;
    };
    const auto considerWord = [&](const QString& word) {
        if (const auto exact = m_byLastWord.constFind(word); exact != m_byLastWord.cend()) {
            for (const Label& label : *exact)
                consider(label);
        }
        for (const Label& label : m_stemmed) {
            if (word.startsWith(label.words.constLast()))
                consider(label);
        }
    };
    const QString& word = words.at(at);
    considerWord(word);
    // A compound of a label and a word for "number", as German, Dutch and the Nordic languages write them:
    // "Factuurnr.", "Kundnummer", "Auftragsnr." read as "factuur", "kund", "auftrag".
    static const QString numberEndings[] = {u"nummern"_s, u"nummers"_s, u"nummer"_s, u"nr"_s};
    for (const QString& ending : numberEndings) {
        if (longest || word.size() <= ending.size() + 1 || !word.endsWith(ending))
            continue;
        QString stem = word.chopped(ending.size());
        considerWord(stem);
        if (!longest && stem.endsWith(u's'))
            considerWord(stem.chopped(1));
        break;
    }
    return longest;
}

ContextLabels::Kind ContextLabels::kindBefore(QStringView line, qsizetype position) const
{
    // The words before position back to the first character that may not stand between a label and its number.
    qsizetype from = position;
    const qsizetype limit = qMax<qsizetype>(0, position - MostCharactersBefore);
    while (from > limit && (line.at(from - 1).isLetter() || isBetweenLabelAndNumber(line.at(from - 1))))
        --from;
    QStringList words = wordsOf(line.sliced(from, position - from));
    // A word cut by the character limit is no word of its own.
    if (from > 0 && line.at(from - 1).isLetter() && !words.isEmpty())
        words.removeFirst();
    std::reverse(words.begin(), words.end());
    if (words.size() > MostWordsBefore)
        words.resize(MostWordsBefore);
    for (qsizetype at = 0; at < words.size(); ++at) {
        if (const Label* label = labelEndingAt(words, at))
            return label->kind;
        // "Invoice no.": a word for "number" leads on to its label; any other word means no label speaks of it.
        if (!m_numberWords.contains(words.at(at)))
            return Kind::None;
    }
    return Kind::None;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "textscan.h"

#include "errorreport.h"
#include "filenames.h"
#include "readabletext.h"
#include "textreading.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// A text that costs more than this is scanned in pieces, on every pool thread at once.
constexpr qsizetype PieceScanCost = 1024 * 1024;

// Gives each number of a container's text the name and page of the document inside that holds it.
void placeInParts(QList<FoundNumber>& found, const QList<PartStart>& starts)
{
    qsizetype next = 0;
    for (FoundNumber& number : found) {
        NumberSource& source = number.source;
        while (next < starts.size() && starts.at(next).page <= source.page)
            ++next;
        if (next == 0)
            continue;
        const PartStart& start = starts.at(next - 1);
        source.file = partFileName(source.file, start.name);
        source.page = pageOfStretch(start.page, source.page);
    }
}

// Returns the documents of a container's text whose pages hold no readable text (scans, when recognition is off).
QList<UnreadablePart> partsWithoutText(const QByteArray& text, const QList<PartStart>& starts)
{
    // The pages, each without its form feed; the text after the last form feed is no page.
    QList<QByteArrayView> pages;
    for (qsizetype start = 0, end = text.indexOf('\f'); end >= 0; start = end + 1, end = text.indexOf('\f', start))
        pages.append(QByteArrayView(text).sliced(start, end - start));
    QList<UnreadablePart> unreadable;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        qsizetype page = starts.at(i).page - 1;
        const qsizetype end = std::min(i + 1 < starts.size() ? starts.at(i + 1).page - 1 : pages.size(), pages.size());
        // A page's lines are made only while the judgement needs them: most documents settle it on their first.
        QStringList lines;
        qsizetype line = 0;
        const bool noText = NoTextInLines([&](QString& next) {
            while (line >= lines.size()) {
                if (page >= end)
                    return false;
                lines = TextToLines(pages.at(page++).toByteArray());
                line = 0;
            }
            next = lines.at(line++);
            return true;
        });
        if (noText)
            unreadable.append({starts.at(i).name, UnreadableReason::TextUnreadable, {}});
    }
    return unreadable;
}

// Judges a text held in memory: a container by the documents inside, each on its own, the reasons of those the
// worker could not read first, in the order it met them.
void judge(ScanOutcome& outcome, const ReadResult& text, const QStringList* lines)
{
    const ContainerParts& inside = text.containerParts;
    if (!inside.isEmpty())
        outcome.unreadableParts = inside.unreadable + partsWithoutText(text.text, inside.starts);
    else if (lines)
        outcome.noText = NoTextInLines(*lines);
    else
        outcome.noText = holdsNoReadableText(std::string_view(text.text.constData(), size_t(text.text.size())));
}

// Part of a long text, from a page's start to a page's end, or the judgement of the whole text.
struct TextPiece
{
    qsizetype from = 0;
    qsizetype to = 0;
    int pagesBefore = 0;
    bool judgement = false;
};

// Judges and scans one document's long text, read into memory, in pieces on the pool's threads: the same outcome
// as scanExtractedText's. Pieces end where pages do, which no number crosses.
QFuture<ScanOutcome> scanInPieces(const QString& file, const ReadResult& text, const ScanTarget& target,
                                  std::shared_ptr<const std::atomic<bool>> cancelled)
{
    const QByteArray& whole = text.text;
    // A few pieces a thread, so that the threads end close together.
    const qsizetype count = std::clamp<qsizetype>(whole.size() * target.costPerByte() / PieceScanCost, 1,
                                                  4 * std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    QList<TextPiece> pieces{TextPiece{.judgement = true}};
    int pages = 0;
    for (qsizetype k = 1, from = 0; from < whole.size(); ++k) {
        const qsizetype pageEnd = k < count ? whole.indexOf('\f', k * (whole.size() / count)) : -1;
        const qsizetype to = pageEnd < 0 ? whole.size() : pageEnd + 1;
        if (to <= from)
            continue;
        pieces.append(TextPiece{from, to, pages, false});
        pages += static_cast<int>(QByteArrayView(whole).sliced(from, to - from).count('\f'));
        from = to;
    }

    const auto scan = [file, text, target, cancelled](const TextPiece& piece) {
        ScanOutcome outcome;
        if (piece.judgement) {
            judge(outcome, text, nullptr);
            return outcome;
        }
        const QByteArray pieceText = text.text.sliced(piece.from, piece.to - piece.from);
        outcome.found = piece.from == 0
            ? numbersInLines(file, PageWalker(TextToLines(pieceText)), text.parts, target, *cancelled)
            : numbersInPages(file, pieceText, piece.pagesBefore, text.parts, target, *cancelled);
        placeInParts(outcome.found, text.containerParts.starts);
        return outcome;
    };
    const auto gather = [](ScanOutcome& outcome, const ScanOutcome& piece) {
        outcome.found += piece.found;
        outcome.noText = outcome.noText || piece.noText;
        outcome.unreadableParts += piece.unreadableParts;
    };
    return QtConcurrent::mappedReduced<ScanOutcome>(std::move(pieces), scan, gather,
                                                    QtConcurrent::OrderedReduce | QtConcurrent::SequentialReduce);
}

ScanOutcome scanOnPool(const QString& file, const ReadResult& text, const ScanTarget& target, bool keepText,
                       const std::shared_ptr<const std::atomic<bool>>& cancelled)
{
    return scanExtractedText(file, text, target, keepText, *cancelled);
}

} // namespace

QList<FoundNumber> numbersInPages(const QString& file, const QByteArray& pages, int pagesBefore, const PageParts& parts,
                                  const ScanTarget& target, const std::atomic<bool>& cancelled)
{
    return numbersInLines(file, PageWalker(TextToLines(pages), pagesBefore + 1), parts, target, cancelled);
}

ScanOutcome scanExtractedText(const QString& file, const ReadResult& text, const ScanTarget& target, bool keepText,
                              const std::atomic<bool>& cancelled)
{
    ScanOutcome outcome;
    RecordingReporter reporter;
    QStringList lines;
    if (keepText && text.file) {
        QFile textFile;
        if (openByNameBytes(textFile, text.file->path()) == 0) {
            outcome.text = textFile.readAll();
            if (textFile.error() == QFileDevice::NoError)
                lines = TextToLines(outcome.text);
            else
                outcome.text.clear();
        }
    }
    if (outcome.text.isEmpty())
        lines = text.lines(reporter);
    judge(outcome, text, &lines);
    outcome.found = numbersInLines(file, PageWalker(std::move(lines)), text.parts, target, cancelled);
    placeInParts(outcome.found, text.containerParts.starts);
    outcome.reports = std::move(reporter.reports);
    return outcome;
}

QFuture<ScanOutcome> scanExtractedTextOnPool(const QString& file, const ReadResult& text, const ScanTarget& target,
                                             bool keepText, std::shared_ptr<const std::atomic<bool>> cancelled)
{
    if (!text.file && text.text.size() * target.costPerByte() > PieceScanCost)
        return scanInPieces(file, text, target, std::move(cancelled));
    // Handed over as arguments, which the pool lets go of as soon as the scan returns, before the future reports:
    // pdftotext's file is then removed as the run lets go of it. A lambda's copy would live on with its task.
    return QtConcurrent::run(scanOnPool, file, text, target, keepText, std::move(cancelled));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containerparts.h"
#include "documentreader.h"
#include "numberscan.h"
#include "numbersource.h"
#include "pageparts.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// What the scan of one document's whole text gives.
struct ScanOutcome
{
    QByteArray text; // the document's text, when it is to be kept and was read from a file
    QList<FoundNumber> found;
    bool noText = false; // the text holds no readable text: the document is unreadable
    QList<UnreadablePart> unreadableParts; // of a container: the documents inside that could not be read
    QStringList reports; // failures to read the text, for the error reporter
};

// Returns the numbers target keeps in whole pages of one document, read apart from the pagesBefore pages before
// them, each with its source: pages are counted in the whole document, as parts name them. May run on any thread:
// it touches nothing but its arguments.
QList<FoundNumber> numbersInPages(const QString& file, const QByteArray& pages, int pagesBefore, const PageParts& parts,
                                  const ScanTarget& target, const std::atomic<bool>& cancelled);

// Judges and scans one document's whole text: whether it holds readable text (a container's documents each on its
// own), and the numbers target keeps, each number inside a container named and paged as the document that holds it.
// May run on any thread. keepText: hand back the text of a file too, so that it can be kept.
ScanOutcome scanExtractedText(const QString& file, const ReadResult& text, const ScanTarget& target, bool keepText,
                              const std::atomic<bool>& cancelled);

// Gives scanExtractedText()'s outcome from Qt's thread pool: a long text read into memory is scanned in pieces that
// end where pages do, on every pool thread at once.
QFuture<ScanOutcome> scanExtractedTextOnPool(const QString& file, const ReadResult& text, const ScanTarget& target,
                                             bool keepText, std::shared_ptr<const std::atomic<bool>> cancelled);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "filepreview.h"

#include "numberscan.h"
#include "textcache.h"
#include "textreading.h"

using namespace Qt::StringLiterals;

namespace {

// page is 0 for the first lines of the first pages.
QStringList rowsOfText(const QString& filePath, const QStringList& lines, int page)
{
    if (NoTextInLines(lines))
        return {previewReasonRow({filePath, UnreadableReason::TextUnreadable, {}})};
    if (page > 0)
        return linesOfPage(lines, page);
    // Lines go in unchanged: the form feed that starts a page shows the user where pages break.
    return lines.mid(0, FilePreview::MaxLines);
}

QStringList rowsOf(const QString& filePath, int page, const ReadResult& result, ErrorReporter& reporter)
{
    switch (result.status) {
        case ReadResult::Status::Text:
            return rowsOfText(filePath, result.lines(reporter), page);
        case ReadResult::Status::Unreadable:
            return {previewReasonRow({filePath, result.reason, result.detail})};
        case ReadResult::Status::Cancelled:
            break;
    }
    return {};
}

} // namespace

FilePreview::FilePreview(ReaderSetup setup, ErrorReporter& reporter, QObject* parent)
    : QObject(parent)
    , m_reader(new DocumentReader(std::move(setup), this))
    , m_reporter(reporter)
{ }

FilePreview::~FilePreview()
{
    // Ends the reader or converter and removes its output.
    delete m_job.data();
}

void FilePreview::start(const QString& filePath, const QString& password, bool recogniseImagePages)
{
    read(filePath, password, recogniseImagePages, 0);
}

void FilePreview::startPage(const QString& filePath, int page, const QString& password, bool recogniseImagePages,
                            const QString& part)
{
    read(filePath, password, recogniseImagePages, qMax(page, 1), part);
}

void FilePreview::read(const QString& filePath, const QString& password, bool recogniseImagePages, int page,
                       const QString& part)
{
    // The older document may be slow to read: its worker is ended rather than waited for.
    delete m_job.data();
    const quint64 request = ++m_request;
    m_running = true;
    if (page > 0 && m_cache) {
        // A scanned document would be recognised all over again; the run's text is also the one its numbers
        // were found in.
        const std::optional<TextCache::Key> key = TextCache::keyOf(filePath, password);
        const std::optional<TextCache::Text> kept = key ? m_cache->find(*key) : std::nullopt;
        const QList<PartStart>& starts = kept ? kept->containerParts.starts : QList<PartStart>();
        const auto start =
            std::find_if(starts.cbegin(), starts.cend(), [&part](const PartStart& each) { return each.name == part; });
        if (kept && (part.isEmpty() || start != starts.cend())) {
            const int pageInText = part.isEmpty() ? page : pageOfWhole(start->page, page);
            answer(request, filePath, rowsOfText(filePath, TextToLines(kept->text), pageInText));
            return;
        }
    }
    const PageRange pages = page > FirstHundredPagesCount ? PageRange::WholeDocument : PageRange::FirstHundredPages;
    ReadRequest readRequest{filePath, password, pages, recogniseImagePages, m_languages};
    readRequest.part = part;
    m_job = m_reader->start(readRequest, this);
    connect(m_job, &ReadJob::finished, this, [this, filePath, request, page](const ReadResult& result) {
        readFinished(request, filePath, page, result);
    });
}

void FilePreview::readFinished(quint64 request, const QString& filePath, int page, const ReadResult& result)
{
    if (request != m_request || result.status == ReadResult::Status::Cancelled)
        return;
    m_job.clear();
    // The job's copy of the result still holds pdftotext's file until this returns, so the rows are handed over
    // from the event loop.
    answer(request, filePath, rowsOf(filePath, page, result, m_reporter));
}

// Hands the rows over from the event loop, as a reader answers, unless a newer request came in meanwhile.
void FilePreview::answer(quint64 request, const QString& filePath, QStringList rows)
{
    QMetaObject::invokeMethod(
        this,
        [this, request, filePath, rows = std::move(rows)] {
            if (request != m_request)
                return;
            m_running = false;
            Q_EMIT finished(filePath, rows);
        },
        Qt::QueuedConnection);
}

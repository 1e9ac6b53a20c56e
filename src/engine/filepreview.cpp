#include "filepreview.h"

#include "pathutils.h"
#include "textreading.h"

using namespace Qt::StringLiterals;

namespace {

QStringList rowsOf(const QString& filePath, const ReadResult& result, ErrorReporter& reporter)
{
    switch (result.status) {
        case ReadResult::Status::Text: {
            const QStringList lines = result.lines(reporter);
            if (NoTextInLines(lines))
                return {previewReasonRow({filePath, UnreadableReason::TextUnreadable, {}})};
            // Lines go in unchanged: the form feed that starts a page shows the user where pages break.
            return lines.mid(0, FilePreview::MaxLines);
        }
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

QString FilePreview::displayName(const QString& filePath)
{
    return StripExtension(FileNameOf(filePath));
}

void FilePreview::start(const QString& filePath, const QString& password, bool recogniseImagePages)
{
    // The older document may be slow to read: its worker is ended rather than waited for.
    delete m_job.data();
    const quint64 request = ++m_request;
    m_running = true;
    m_job = m_reader->start({filePath, password, PageRange::FirstHundredPages, recogniseImagePages}, this);
    connect(m_job, &ReadJob::finished, this,
            [this, filePath, request](const ReadResult& result) { readFinished(request, filePath, result); });
}

void FilePreview::readFinished(quint64 request, const QString& filePath, const ReadResult& result)
{
    if (request != m_request || result.status == ReadResult::Status::Cancelled)
        return;
    m_job.clear();
    QStringList rows = rowsOf(filePath, result, m_reporter);
    // The job's copy of the result still holds pdftotext's file until this returns, so the rows are handed over
    // from the event loop, unless a newer request came in meanwhile.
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

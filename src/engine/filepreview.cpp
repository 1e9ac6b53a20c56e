#include "filepreview.h"

#include "filenames.h"
#include "pathutils.h"
#include "textreading.h"

using namespace Qt::StringLiterals;

namespace {

QString cannotBeRead(const QString& filePath, const QString& reason)
{
    return u"The file "_s + FilePreview::displayName(filePath) + u" can not be read by this software - "_s + reason;
}

// The converter's own words, as the tail of a sentence.
QString asReason(QString message)
{
    if (!message.isEmpty())
        message[0] = message[0].toLower();
    return message;
}

QStringList rowsOf(const QString& filePath, const ConversionResult& result, ErrorReporter& reporter)
{
    switch (result.outcome) {
        case ConversionOutcome::TextWritten: {
            const QStringList lines = ReadFileToStringFSOLine(result.text->path(), reporter);
            if (NoTextInLines(lines))
                return {cannotBeRead(filePath,
                                     u"text unreadable. Please view the file yourself to see if it is really a "
                                     "scanned image of text and not proper PDF text."_s)};
            // Lines go in unchanged: the form feed that starts a page shows the user where pages break.
            return lines.mid(0, FilePreview::MaxLines);
        }
        case ConversionOutcome::NoTextWritten:
            return {cannotBeRead(filePath, u"password protected."_s)};
        case ConversionOutcome::NotARegularFile:
        case ConversionOutcome::NameNotCarried:
        case ConversionOutcome::FailedToStart:
        case ConversionOutcome::Crashed:
            // Calling a missing file or a missing converter "password protected" would send the user the wrong way.
            return {cannotBeRead(filePath, asReason(result.message))};
        case ConversionOutcome::Cancelled:
            break;
    }
    return {};
}

} // namespace

FilePreview::FilePreview(Converter converter, ErrorReporter& reporter, QObject* parent)
    : QObject(parent)
    , m_converter(std::move(converter))
    , m_reporter(reporter)
{ }

FilePreview::~FilePreview()
{
    // Stops the converter and removes its output.
    delete m_job.data();
}

QString FilePreview::displayName(const QString& filePath)
{
    return displayFileName(StripExtension(FileNameOf(filePath)));
}

void FilePreview::start(const QString& filePath, const QString& password)
{
    delete m_job.data();
    const quint64 request = ++m_request;
    m_running = true;
    m_job = m_converter.start({filePath, password, PageRange::FirstHundredPages}, this);
    connect(m_job, &ConversionJob::finished, this, [this, filePath, request](const ConversionResult& result) {
        conversionFinished(request, filePath, result);
    });
}

void FilePreview::conversionFinished(quint64 request, const QString& filePath, const ConversionResult& result)
{
    if (request != m_request || result.outcome == ConversionOutcome::Cancelled)
        return;
    m_job.clear();
    QStringList rows = rowsOf(filePath, result, m_reporter);
    // The job's copy of the result still holds the text file until this returns, so the rows are handed over from
    // the event loop, unless a newer request came in meanwhile.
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorreport.h"

#include "buildconfig.h"

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

void StderrErrorReporter::showErrorReport(const QString& text)
{
    QString line = text;
    // CRLF is replaced before lone CR so that it gives one line break, not two; the report's CR
    // and CRLF separators then print as separate lines on a terminal.
    line.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

Failure::Failure(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{ }

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString errorReportTitle()
{
    return u"Application Error"_s;
}

QString errorReportText(const QString& description, const QString& location, int line)
{
    return errorReportText(description, location, line, QStringLiteral(DIALGLEANER_SUPPORT_EMAIL));
}

QString errorReportText(const QString& description, const QString& location, int line, const QString& supportAddress)
{
    // Nothing is put between location and "at line ", so location carries its own separator.
    const QString where = description + u"\r\n"_s + location + u"at line "_s + QString::number(line);
    // With an empty address the text ends at the description and where it happened.
    if (supportAddress.isEmpty())
        return where;
    return where + u"\r\rPlease email screenshot of this message to "_s + supportAddress;
}

ErrorTrap::ErrorTrap(QString location, ErrorReporter& reporter)
    : m_location(std::move(location))
    , m_reporter(reporter)
{ }

void ErrorTrap::report(const QString& description)
{
    m_reporter.showErrorReport(errorReportText(description, m_location, m_line));
}

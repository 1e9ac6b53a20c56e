// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <utility>

// Receives finished error reports. The window shows each in a warning box; the command line prints it.
class ErrorReporter
{
public:
    virtual ~ErrorReporter() = default;
    virtual void showErrorReport(const QString& text) = 0;
};

// Writes each report to standard error, for programs without a window.
class StderrErrorReporter final : public ErrorReporter
{
public:
    void showErrorReport(const QString& text) override;
};

// Keeps every report instead of showing it. Work on a worker thread reports here, and the thread that owns the
// window or the output passes the reports on once the work is over; tests read them back.
class RecordingReporter final : public ErrorReporter
{
public:
    void showErrorReport(const QString& text) override { reports.append(text); }
    QStringList reports;
};

// An unexpected failure of one numbered statement, thrown inside a trapped handler.
class Failure : public std::exception
{
public:
    explicit Failure(QString description);
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// Returns the system's words for an errno value, as a reason shown to the user.
QString systemErrorText(int error);

// Title of the error report box.
QString errorReportTitle();

// Returns the text of the error report box for a failure of statement `line` in the handler at `location`. It asks
// for an e-mail to supportAddress (the build's support address when not given); without an address it asks for none.
QString errorReportText(const QString& description, const QString& location, int line);
QString errorReportText(const QString& description, const QString& location, int line, const QString& supportAddress);

// The error trap of one handler invocation. The handler numbers its statements with at() or step(); a failure is
// reported with the number of the statement that was running, and the handler goes on with the next statement.
class ErrorTrap final
{
public:
    ErrorTrap(QString location, ErrorReporter& reporter);

    // Marks statement `line` as the one now running.
    void at(int line) { m_line = line; }
    int line() const { return m_line; }
    const QString& location() const { return m_location; }

    // Reports a failure of the running statement.
    void report(const QString& description);

    // Runs statement `line`. A Failure or std::exception it throws is reported; returns whether it succeeded.
    template <typename F>
    bool step(int line, F&& statement)
    {
        at(line);
        try {
            std::forward<F>(statement)();
            return true;
        } catch (const Failure& failure) {
            report(failure.description());
        } catch (const std::exception& e) {
            report(QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

    // Evaluates the condition of statement `line`. A failure while evaluating it is reported and counts as true,
    // because execution resumes with the first statement of the "then" part.
    template <typename F>
    bool condition(int line, F&& test)
    {
        bool result = true;
        step(line, [&] { result = std::forward<F>(test)(); });
        return result;
    }

private:
    QString m_location;
    ErrorReporter& m_reporter;
    int m_line = 0;
};

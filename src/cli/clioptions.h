#pragma once

#include "outputformat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What one command line asks for.
struct CliOptions
{
    enum class Action {
        Run,
        Help,
        Version,
        UsageError, // error says what is wrong
    };

    Action action = Action::Run;
    QString error;
    QStringList paths;
    std::optional<QList<int>> lengths; // unset: the lengths ticked in the window
    bool unique = false;
    OutputFormat format = OutputFormat::Lines;
    QString outputFile; // empty: standard output
    QString passwordFile; // empty: no password
    int jobs = 0; // 0: one per core
    bool usePdftotext = false; // --converter pdftotext: every document through pdftotext
    int pageTimeoutSeconds = 60;
    bool recogniseImagePages = true; // --no-ocr turns text recognition of scanned pages off
    QString region; // the region numbers are read for, a code isSupportedPhoneRegion() accepts
    bool validOnly = false; // only numbers libphonenumber calls valid
    bool countByE164 = false; // counts tell numbers apart by their E.164 form

    // Parses arguments, the program name first.
    static CliOptions parse(const QStringList& arguments);

    // Returns the help text, ending with a line feed.
    static QString usage();
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outputformat.h"
#include "phonelengthrange.h"
#include "readlimits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// How long --password-file waits for the first line of a pipe: time for `pass` to ask for its key's passphrase.
inline constexpr std::chrono::seconds DefaultPasswordWaitLimit{60};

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
    QStringList paths; // as given; "-" is a document on standard input
    QString filesFrom; // --files-from: a list of further paths ("-": standard input); empty for none
    bool nullSeparated = false; // that list's paths, and those --list-files prints, end in NUL characters
    bool listFiles = false; // print the files a run would read, and read none
    QString reportFile; // --report: a JSON line for each file as it finishes; empty for none
    QStringList skipDone; // --skip-done: reports whose files read whole are left out
    // Never the window's: the same command gives the same output everywhere.
    QList<int> lengths =
        QList<int>(PhoneLengthRange::FirstStartLengths.begin(), PhoneLengthRange::FirstStartLengths.end());
    bool unique = false;
    bool quiet = false; // print nothing; the exit status says whether a number was found
    bool countOnly = false; // print only how many numbers were found
    // How folders are walked: which files they give (globs, matched as fnmatch(3) does; "!" excludes), whether
    // dot-files and dot-folders count, whether symbolic links to folders are entered, and how deep (-1: no limit).
    QStringList globs;
    bool hidden = false;
    bool followLinks = false;
    int maxDepth = -1;
    OutputFormat format = OutputFormat::Lines;
    QString outputFile; // empty: standard output
    QString passwordFile; // empty: no password
    int jobs = 0; // 0: one per core
    bool usePdftotext = false; // --converter pdftotext: every PDF through pdftotext
    int pageTimeoutSeconds = DefaultPageTimeoutSeconds;
    bool recogniseImagePages = true; // --no-ocr turns text recognition of scanned pages off
    bool useCache = true; // --no-cache turns the texts kept on disk off
    QString recognitionLanguages; // --ocr-lang: tesseract's codes joined by "+"; empty: English
    QString region; // the region numbers are read for, a code isSupportedPhoneRegion() accepts
    bool validOnly = false; // only numbers libphonenumber calls valid
    FindBy findBy = FindBy::Lengths; // --match: tokens of the lengths, or phone numbers for the region
    bool countByE164 = false; // counts tell numbers apart by their E.164 form

    // Parses arguments, the program name first.
    static CliOptions parse(const QStringList& arguments);

    // Returns the help text, ending with a line feed.
    static QString usage();
};

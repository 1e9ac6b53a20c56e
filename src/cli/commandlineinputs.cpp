// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandlineinputs.h"

#include "errorreport.h"
#include "filenames.h"
#include "pathexpansion.h"
#include "pathutils.h"
#include "walkrules.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the paths of the list at path ("-": standard input), one a line or each ended by NUL; empty entries are
// left out, and so is the line break at a line's end (also CR LF).
std::optional<QStringList> readPathList(const QString& path, bool nullSeparated, QString& errorString)
{
    QFile file;
    bool opened = false;
    if (path == StandardInputPath) {
        opened = file.open(STDIN_FILENO, QIODevice::ReadOnly);
    } else {
        if (const int error = openByNameBytes(file, path)) {
            errorString = systemErrorText(error);
            return std::nullopt;
        }
        opened = true;
    }
    if (!opened) {
        errorString = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorString = file.errorString();
        return std::nullopt;
    }
    QStringList paths;
    for (QByteArray entry : bytes.split(nullSeparated ? '\0' : '\n')) {
        if (!nullSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            paths.append(decodeFileName(entry));
    }
    return paths;
}

// Returns the identity of the regular file that device writes to (standard output redirected into a file), or
// nullopt for a terminal, a pipe or a device that is no file at all.
std::optional<FileIdentity> regularFileBehind(QIODevice& device)
{
    const auto* file = qobject_cast<QFileDevice*>(&device);
    struct stat st;
    if (!file || file->handle() < 0 || ::fstat(file->handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

// Returns true when the file at output is one of files: the same path, or the same file reached another way (a
// link, a hard link, a path through a linked folder).
bool isOneOf(const QString& output, const QStringList& files)
{
    const QString outputPath = absoluteCleanPath(output);
    struct stat target;
    const bool exists = ::stat(encodeFileName(output).constData(), &target) == 0;
    for (const QString& file : files) {
        if (absoluteCleanPath(file) == outputPath)
            return true;
        struct stat st;
        if (exists && ::stat(encodeFileName(file).constData(), &st) == 0 && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino)
            return true;
    }
    return false;
}

CommandLineInputs refused(CommandLineInputs::Problem kind, const QString& message = QString())
{
    CommandLineInputs inputs;
    inputs.problem = kind;
    inputs.message = message;
    return inputs;
}

} // namespace

CommandLineInputs CommandLineInputs::gather(const CliOptions& options, QIODevice& out, const std::atomic_bool* cancel)
{
    QStringList paths = options.paths;
    if (!options.filesFrom.isEmpty()) {
        QString reason;
        const std::optional<QStringList> listed = readPathList(options.filesFrom, options.nullSeparated, reason);
        if (!listed)
            return refused(Problem::ListUnreadable, u"Cannot read the list "_s + options.filesFrom + u": "_s + reason);
        paths += *listed;
    }

    // A walk leaves out the output itself, which would otherwise be read again on every run over its folder.
    const std::optional<FileIdentity> standardOutput = regularFileBehind(out);
    WalkRules rules{.globs = options.globs,
                    .hidden = options.hidden,
                    .followLinks = options.followLinks,
                    .maxDepth = options.maxDepth,
                    .skipped = {}};
    if (standardOutput)
        rules.skipped.append(*standardOutput);
    if (const std::optional<FileIdentity> output = identityOf(options.outputFile); output && !options.quiet)
        rules.skipped.append(*output);
    // So are the run's reports, which are written, or read, as the run goes.
    const QStringList reports = options.skipDone + QStringList{options.reportFile};
    for (const QString& report : reports) {
        if (const std::optional<FileIdentity> identity = identityOf(report))
            rules.skipped.append(*identity);
    }
    CommandLineInputs inputs;
    inputs.files = FilesOfNamedPaths(paths, rules, cancel);
    // A file that is not one of the paths named came out of a folder: one of another kind is counted, not listed.
    const QSet<QString> named(paths.begin(), paths.end());
    for (const QString& file : std::as_const(inputs.files)) {
        if (!named.contains(file))
            inputs.walkedFiles.insert(file);
    }
    if (cancel && cancel->load())
        return refused(Problem::Interrupted);

    if (options.quiet)
        return inputs;
    for (const QString& path : std::as_const(paths)) {
        if (standardOutput && path != StandardInputPath && identityOf(path) == standardOutput)
            return refused(Problem::StandardOutputIsInput,
                           u"The file "_s + path +
                               u" is the standard output, which would be read as it is written; nothing was read."_s);
    }
    if (!options.reportFile.isEmpty() && isOneOf(options.reportFile, inputs.files))
        return refused(Problem::OutputFileIsInput,
                       u"The report "_s + options.reportFile + u" is one of the files to read; nothing was read."_s);
    if (!options.outputFile.isEmpty()) {
        QStringList read = inputs.files;
        if (!options.passwordFile.isEmpty())
            read.append(options.passwordFile);
        if (isOneOf(options.outputFile, read))
            return refused(Problem::OutputFileIsInput,
                           u"The output file "_s + options.outputFile +
                               u" is one of the files to read; nothing was read or written."_s);
    }
    return inputs;
}

bool copyStandardInput(const QString& path, QString& errorString)
{
    QFile in;
    QFile copy(path);
    if (!in.open(STDIN_FILENO, QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        errorString = in.isOpen() ? copy.errorString() : in.errorString();
        return false;
    }
    char buffer[65536];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            errorString = in.errorString();
            return false;
        }
        if (got == 0)
            break;
        if (copy.write(buffer, got) != got) {
            errorString = copy.errorString();
            return false;
        }
    }
    return copy.flush();
}

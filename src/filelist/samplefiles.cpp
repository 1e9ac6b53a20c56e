// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplefiles.h"

#include "folderwalk.h"
#include "pathutils.h"
#include "settings.h"
#include "textlistmodel.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {
// Paths are stored joined by this character, and recordedSamples splits on it again, so the value
// holds one entry per recorded path.
const QChar Separator = u'|';

QString snapshotKey()
{
    return QString::fromUtf16(SnapshotScrambleKey);
}

// Shifts every byte by the key's byte at the same position, the key repeating; bytes stay within 1 to 255.
QByteArray shift(const QByteArray& bytes, const QByteArray& key, bool forward)
{
    if (key.isEmpty())
        return bytes;
    QByteArray result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int a = static_cast<uchar>(bytes[i]);
        const int b = static_cast<uchar>(key[i % key.size()]);
        int v = forward ? a + b : a - b;
        if (forward && v >= 256)
            v -= 255;
        else if (!forward && v <= 0)
            v += 255;
        result[i] = static_cast<char>(v);
    }
    return result;
}
} // namespace

QString ScrambleText(const QString& text, const QString& key)
{
    // fromLatin1 turns each shifted byte into one character, so the toLatin1 in UnscrambleText
    // gets back exactly the same bytes.
    return QString::fromLatin1(shift(text.toUtf8(), key.toUtf8(), true));
}

QString UnscrambleText(const QString& text, const QString& key)
{
    return QString::fromUtf8(shift(text.toLatin1(), key.toUtf8(), false));
}

void RecordSampleSnapshot(Settings& settings, const QString& samplesFolder)
{
    QStringList paths;
    for (const QString& name : ListFilesInFolder(samplesFolder, u"*.*"_s))
        paths.append(samplesFolder + u'/' + name);
    settings.setSnapshot(ScrambleText(paths.join(Separator), snapshotKey()));
}

namespace {

// SkipEmptyParts turns an empty or blank snapshot into no paths, not into one empty path.
QStringList recordedSamples(const Settings& settings)
{
    const QString snapshot = settings.snapshot();
    if (snapshot.isEmpty())
        return {};
    return UnscrambleText(snapshot, snapshotKey()).split(Separator, Qt::SkipEmptyParts);
}

} // namespace

QStringList LoadSampleFiles(const Settings& settings, const TextListModel& list)
{
    QStringList chosen;
    QSet<QString> seen;
    for (const QString& path : recordedSamples(settings)) {
        // seen drops a path recorded twice, and ListContainsText leaves out a file the list
        // already shows.
        if (FileExists(path) && !seen.contains(path) && !ListContainsText(list, path)) {
            chosen.append(path);
            seen.insert(path);
        }
    }
    return chosen;
}

void DeleteSampleTextFiles(const Settings& settings, const QString& samplesFolder)
{
    QSet<QString> sampleNames;
    for (const QString& path : recordedSamples(settings))
        sampleNames.insert(FileNameOf(path));
    for (const QString& name : std::as_const(sampleNames)) {
        // A shipped text sample is read as it is and leaves nothing beside it.
        if (name.endsWith(u".txt"_s, Qt::CaseInsensitive))
            continue;
        const QString leftOver = StripExtension(name) + u".txt"_s;
        if (sampleNames.contains(leftOver))
            continue;
        const QString path = samplesFolder + u'/' + leftOver;
        if (IsRegularFile(path))
            DeleteFileQuietly(path);
    }
}

bool ListContainsText(const TextListModel& list, const QString& text)
{
    return list.rows().contains(text);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class Settings;
class TextListModel;

// The sample documents shipped in the "Samples" folder. Which files count as samples is recorded once, in the
// setting "Snapshot", so files the user later drops into that folder are never loaded as samples.

// Key of the keyed shift that "Snapshot" is stored with. The shift only keeps the paths from being read at a
// glance in the settings file; it protects nothing, so the key is no secret.
inline constexpr char16_t SnapshotScrambleKey[] = u"quillmot";

// Records the files of samplesFolder in "Snapshot", "|"-separated full paths in listing order. An empty or
// missing folder records an empty value, so the next start tries again.
void RecordSampleSnapshot(Settings& settings, const QString& samplesFolder);

// Returns the recorded sample files that still exist and are not yet rows of list, in recorded order.
QStringList LoadSampleFiles(const Settings& settings, const TextListModel& list);

// Deletes from samplesFolder the text files that converting a recorded sample beside itself could have left there:
// the sample's name with ".txt" in place of its extension. Any other file, a user's own text files among them, is
// never touched; a file that cannot be deleted is quietly left.
void DeleteSampleTextFiles(const Settings& settings, const QString& samplesFolder);

// Returns true when a row of list holds exactly text (case-sensitive).
bool ListContainsText(const TextListModel& list, const QString& text);

// A keyed shift of the bytes of the text's UTF-8 form; every result character lies in 1 to 255, so the stored text
// never holds a NUL. UnscrambleText(ScrambleText(t, k), k) == t for every text without a NUL character.
QString ScrambleText(const QString& text, const QString& key);
QString UnscrambleText(const QString& text, const QString& key);

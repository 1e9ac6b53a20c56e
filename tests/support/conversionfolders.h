// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "foldersnapshot.h"
#include "testfiles.h"

#include <QString>
#include <QTemporaryDir>

// The folders around a conversion: an input folder that must come out unchanged and a private work folder that must
// be empty once every result is released. Take the snapshot when the inputs are made, then VERIFY_LEFT_CLEAN.
class ConversionFolders
{
public:
    QString input(const QString& name) const { return inputs.filePath(name); }
    void takeSnapshot() { before = FolderSnapshot::take(inputs.path()); }

    QTemporaryDir inputs;
    QTemporaryDir work;
    FolderSnapshot before;
};

// Checks that the input folder is as it was and the work folder is empty.
#define VERIFY_LEFT_CLEAN(folders)                                                                \
    do {                                                                                          \
        const FolderSnapshot after = FolderSnapshot::take((folders).inputs.path());               \
        QVERIFY2(after == (folders).before, qPrintable(after.differencesFrom((folders).before))); \
        QCOMPARE(folderEntries((folders).work.path()), QStringList());                            \
    } while (false)

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentreader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ErrorReporter;
class TextCache;

// Shows how one listed file reads to the program: the first lines of the text of its first pages, or one row that
// says why it cannot be read. The document is read in the background, so a slow one never freezes the window,
// and only the newest request is ever answered.
class FilePreview final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilePreview)

public:
    static constexpr int MaxLines = 100;

    // setup: how documents are read (the preview keeps a reader worker of its own); reporter receives the reports
    // of a text file that cannot be read.
    FilePreview(ReaderSetup setup, ErrorReporter& reporter, QObject* parent = nullptr);
    ~FilePreview() override;

    // Starts previewing filePath; password is empty when none was given; recogniseImagePages shows a scanned
    // page's recognised text, as a run would read it. A preview still reading is stopped and never answered.
    void start(const QString& filePath, const QString& password = QString(), bool recogniseImagePages = false);
    // Starts showing every line of one page (counted from 1) of filePath, numbered as a run numbers a number's
    // line, so that row N - 1 is line N. The text a run kept is used when the file is unchanged since. part: a
    // document inside filePath, by its name below it, whose page it is (read again from the file); "" for none.
    void startPage(const QString& filePath, int page, const QString& password = QString(),
                   bool recogniseImagePages = false, const QString& part = QString());

    // The languages a scanned page is recognised in, as ExtractionRun::setRecognitionLanguages() takes them.
    void setRecognitionLanguages(const QString& languages) { m_languages = languages; }

    // The texts of the window's runs, looked up by startPage(); null for none. Never filled from here: a preview
    // may read only the first pages.
    void setTextCache(TextCache* cache) { m_cache = cache; }

    // Returns true from start() until finished() is emitted.
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // Emitted once per request that was not superseded, after its temporary text is gone.
    void finished(const QString& filePath, const QStringList& rows);

private:
    void read(const QString& filePath, const QString& password, bool recogniseImagePages, int page,
              const QString& part = QString());
    void readFinished(quint64 request, const QString& filePath, int page, const ReadResult& result);
    void answer(quint64 request, const QString& filePath, QStringList rows);

    DocumentReader* m_reader;
    ErrorReporter& m_reporter;
    TextCache* m_cache = nullptr;
    QString m_languages;
    QPointer<ReadJob> m_job;
    quint64 m_request = 0; // the newest request; answers to older ones are dropped
    bool m_running = false;
};

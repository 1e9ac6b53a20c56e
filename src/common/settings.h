#pragma once

#include <QList>
#include <QSettings>
#include <QString>

#include <memory>

// The values Dialgleaner keeps between runs: string values under the application "Marrowfen", section
// "Dialgleaner". Every setter writes through at once, so a crash later never loses a choice.
class Settings final
{
public:
    // The per-user store.
    Settings();
    // A store in the given INI file; for tests.
    explicit Settings(const QString& fileName);
    ~Settings();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Raw access; `defaultValue` is returned for an absent key, an empty stored string is returned as it is.
    QString value(const QString& key, const QString& defaultValue = {}) const;
    void setValue(const QString& key, const QString& value);
    bool contains(const QString& key) const;

    // "Phone Length0" to "Phone Length15": the state of the box with that index as decimal text.
    static QString phoneLengthKey(int index);
    QString phoneLength(int index) const;
    void setPhoneLength(int index, int state);

    QString extension() const;
    void setExtension(const QString& extension);
    QString lastFolder() const;
    void setLastFolder(const QString& folder);
    QString loads() const;
    void setLoads(const QString& loads);
    QString snapshot() const;
    void setSnapshot(const QString& snapshot);
    // "Converter": "pdftotext" sends every document through pdftotext; anything else, or nothing, means the
    // program's own reader.
    QString converter() const;
    bool usePdftotext() const;
    // "ReadScannedPages": "1" or "0". Absent (a first start) reads as ticked; so does any value but "0".
    bool readScannedPages() const;
    void setReadScannedPages(bool read);

    // Returns the digit counts ticked in the window (state 1), or 10 and 11 when the window never ran.
    QList<int> tickedPhoneLengths() const;

    // Returns the leading number of text, rounded, or 0 when it has none: how stored box states are read.
    static int lenientNumber(const QString& text);

private:
    std::unique_ptr<QSettings> m_store;
};

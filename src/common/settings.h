// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numbersource.h"
#include "phonelengthrange.h"

#include <QList>
#include <QSettings>
#include <QString>

#include <array>
#include <memory>
#include <optional>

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
    // "Converter": "pdftotext" sends every PDF through pdftotext; anything else, or nothing, means the
    // program's own reader.
    QString converter() const;
    bool usePdftotext() const;
    // "ReadScannedPages": "1" or "0". Absent (a first start) reads as ticked; so does any value but "0".
    bool readScannedPages() const;
    void setReadScannedPages(bool read);
    // "KeepOnlyValid": "1" drops the numbers that are not valid phone numbers from a run's results; absent or
    // anything else keeps them all.
    bool keepOnlyValid() const;
    void setKeepOnlyValid(bool keep);
    // "Region": the two-letter code of the region numbers are read for, as stored; empty on a first start. The
    // window decides what an empty or unknown code stands for.
    QString region() const;
    void setRegion(const QString& region);
    // "FindBy": "phone" finds phone numbers for the region; "lengths", absent or anything else finds the numbers of
    // the ticked lengths.
    FindBy findBy() const;
    void setFindBy(FindBy by);
    // "RecognitionLanguages": the languages scanned pages are recognised in, tesseract's codes joined by "+"
    // ("eng+deu"). Absent or blank reads as "eng"; any other value is returned as stored, for the reader to judge.
    QString recognitionLanguages() const;
    void setRecognitionLanguages(const QString& languages);

    // The phone-length boxes as a start of the window sets them. The command line never reads them: its lengths are
    // its own.
    struct PhoneLengthStates
    {
        bool firstStart = false; // PhoneLengthRange::FirstStartLengths are ticked and the stored boxes are not read
        // 0 unticked, 1 ticked, 2 greyed; nullopt when the stored value is no state a box can take.
        std::array<std::optional<int>, PhoneLengthRange::Count> boxes{};
    };

    // Returns the boxes as the start whose counter (after counting it) is startCount sets them.
    PhoneLengthStates phoneLengthStates(qint64 startCount) const;

    // Returns the leading number of text, rounded, or 0 when it has none: how stored box states are read.
    static int lenientNumber(const QString& text);

    // Returns the number text holds, as the start counter is read, or nullopt when it is anything but a number.
    static std::optional<qint64> strictNumber(const QString& text);

private:
    std::unique_ptr<QSettings> m_store;
};

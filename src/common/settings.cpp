// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings.h"

#include "phonelengthrange.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// value(), setValue() and contains() put this section and "/" before every key, so "Extension" is
// stored as "Dialgleaner/Extension".
const QString Section = u"Dialgleaner"_s;
const QString ExtensionKey = u"Extension"_s;
const QString LastFolderKey = u"LastFolder"_s;
const QString LoadsKey = u"Loads"_s;
const QString SnapshotKey = u"Snapshot"_s;
const QString ConverterKey = u"Converter"_s;
const QString ReadScannedPagesKey = u"ReadScannedPages"_s;
const QString KeepOnlyValidKey = u"KeepOnlyValid"_s;
const QString RegionKey = u"Region"_s;
const QString FindByKey = u"FindBy"_s;
const QString RecognitionLanguagesKey = u"RecognitionLanguages"_s;
} // namespace

// QSettings picks the platform's per-user store for this organisation and application pair.
Settings::Settings()
    : m_store(std::make_unique<QSettings>(u"Marrowfen"_s, u"Dialgleaner"_s))
{ }

Settings::Settings(const QString& fileName)
    : m_store(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{ }

Settings::~Settings() = default;

QString Settings::value(const QString& key, const QString& defaultValue) const
{
    return m_store->value(Section + u'/' + key, defaultValue).toString();
}

void Settings::setValue(const QString& key, const QString& value)
{
    m_store->setValue(Section + u'/' + key, value);
    m_store->sync();
}

bool Settings::contains(const QString& key) const
{
    return m_store->contains(Section + u'/' + key);
}

QString Settings::phoneLengthKey(int index)
{
    // The index is appended with no separator: 0 gives "Phone Length0".
    return u"Phone Length"_s + QString::number(index);
}

QString Settings::phoneLength(int index) const
{
    return value(phoneLengthKey(index));
}

void Settings::setPhoneLength(int index, int state)
{
    setValue(phoneLengthKey(index), QString::number(state));
}

QString Settings::extension() const
{
    return value(ExtensionKey, u"pdf"_s);
}

void Settings::setExtension(const QString& extension)
{
    setValue(ExtensionKey, extension);
}

QString Settings::lastFolder() const
{
    return value(LastFolderKey);
}

void Settings::setLastFolder(const QString& folder)
{
    setValue(LastFolderKey, folder);
}

bool Settings::readScannedPages() const
{
    // The defaults differ. Here only an exact "0" reads as false, so an empty or unexpected value
    // reads as true; keepOnlyValid() needs an exact "1".
    return value(ReadScannedPagesKey, u"1"_s) != u"0"_s;
}

void Settings::setReadScannedPages(bool read)
{
    setValue(ReadScannedPagesKey, read ? u"1"_s : u"0"_s);
}

bool Settings::keepOnlyValid() const
{
    return value(KeepOnlyValidKey, u"0"_s) == u"1"_s;
}

void Settings::setKeepOnlyValid(bool keep)
{
    setValue(KeepOnlyValidKey, keep ? u"1"_s : u"0"_s);
}

QString Settings::region() const
{
    return value(RegionKey);
}

void Settings::setRegion(const QString& region)
{
    setValue(RegionKey, region);
}

FindBy Settings::findBy() const
{
    return value(FindByKey) == u"phone"_s ? FindBy::Phone : FindBy::Lengths;
}

void Settings::setFindBy(FindBy by)
{
    setValue(FindByKey, by == FindBy::Phone ? u"phone"_s : u"lengths"_s);
}

QString Settings::recognitionLanguages() const
{
    const QString languages = value(RecognitionLanguagesKey).trimmed();
    // The trimmed text is what is returned, so "  eng+deu " comes back as "eng+deu".
    return languages.isEmpty() ? u"eng"_s : languages;
}

void Settings::setRecognitionLanguages(const QString& languages)
{
    setValue(RecognitionLanguagesKey, languages);
}

QString Settings::loads() const
{
    return value(LoadsKey, u"0"_s);
}

void Settings::setLoads(const QString& loads)
{
    setValue(LoadsKey, loads);
}

QString Settings::snapshot() const
{
    return value(SnapshotKey);
}

void Settings::setSnapshot(const QString& snapshot)
{
    setValue(SnapshotKey, snapshot);
}

Settings::PhoneLengthStates Settings::phoneLengthStates(qint64 startCount) const
{
    PhoneLengthStates states;
    // Only a counter of exactly 1 marks a first start; 0 or a later start does not.
    states.firstStart = startCount == 1;
    for (int i = 0; i < PhoneLengthRange::Count; ++i) {
        // An absent key or non-numeric text reads as 0, which is unticked. Only a number outside
        // 0..2, such as "7", leaves the box nullopt. "1.6" rounds to 2, which is greyed.
        const int state = lenientNumber(phoneLength(i));
        if (state >= 0 && state <= 2)
            states.boxes[static_cast<size_t>(i)] = state;
    }
    return states;
}

std::optional<qint64> Settings::strictNumber(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The whole-number parse comes first, so large counters keep full precision past what a double
    // holds exactly. " 42 " gives 42; "4.6" fails here and goes on to the double path.
    const qint64 whole = trimmed.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = trimmed.toDouble(&ok);
    // The bound keeps llround within qint64. "4.6" gives 5; "1e16", "inf" and "nan" give nullopt.
    if (!ok || !std::isfinite(number) || std::abs(number) > 1e15)
        return std::nullopt;
    return std::llround(number);
}

int Settings::lenientNumber(const QString& text)
{
    // The pattern allows leading blanks, an optional sign, then digits with an optional fraction,
    // or a fraction alone. "  -2.5x" matches "  -2.5", which rounds away from zero to -3. "abc"
    // and "." do not match and give 0.
    static const QRegularExpression leadingNumber(u"^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"_s);
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch())
        return 0;
    const double number = match.captured(0).trimmed().toDouble();
    // A magnitude above 1e9 would not fit in an int after rounding, so it reads as 0.
    if (!std::isfinite(number) || std::abs(number) > 1e9)
        return 0;
    return static_cast<int>(std::lround(number));
}

QString Settings::converter() const
{
    return value(ConverterKey);
}

bool Settings::usePdftotext() const
{
    // The comparison is exact and case-sensitive, so "PDFtoText" selects the program's own reader.
    return converter() == u"pdftotext"_s;
}

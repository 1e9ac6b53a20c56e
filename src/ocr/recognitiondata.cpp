// SPDX-License-Identifier: GPL-3.0-or-later
#include "recognitiondata.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// An empty folder, which findFolder gives when it finds none, is never looked in, so a data name
// is never tried relative to the root or the working directory; access asks whether this process
// may read the file, not merely whether it exists.
bool holds(const std::string& folder, const char* data)
{
    return !folder.empty() && ::access((folder + '/' + data).c_str(), R_OK) == 0;
}

bool holdsEnglish(const std::string& folder)
{
    return holds(folder, "eng.traineddata");
}

} // namespace

bool RecognitionData::holdsOrientation(const std::string& folder)
{
    return holds(folder, "osd.traineddata");
}

std::vector<std::string> RecognitionData::installedLanguages(const std::string& folder)
{
    constexpr std::string_view suffix = ".traineddata";
    std::vector<std::string> languages;
    std::error_code error;
    // The error_code form makes a missing or unreadable folder give an empty list instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A file named only ".traineddata" would give an empty code, so it is skipped along with
        // every other file.
        if (name.size() <= suffix.size() || !name.ends_with(suffix))
            continue;
        const std::string code = name.substr(0, name.size() - suffix.size());
        // Running splitLanguages on a lone code drops file names with characters it refuses, such
        // as a dot or a blank; holds then drops data this process cannot read.
        if (code != "osd" && code != "equ" && splitLanguages(code) && holds(folder, name.c_str()))
            languages.push_back(code);
    }
    // Directory order is unspecified, so the list is sorted to come out alphabetical.
    std::sort(languages.begin(), languages.end());
    return languages;
}

std::optional<std::vector<std::string>> RecognitionData::splitLanguages(std::string_view languages)
{
    std::vector<std::string> codes;
    for (;;) {
        // find gives npos when no "+" is left, and min clamps that to the end. For "eng+deu": plus
        // is 3 and the code is "eng"; after remove_prefix(4) only "deu" is left, plus equals its
        // size, and {eng, deu} is returned.
        const std::size_t plus = std::min(languages.find('+'), languages.size());
        const std::string_view code = languages.substr(0, plus);
        const bool plain = std::all_of(code.begin(), code.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        });
        // This rejects "", "eng+", "+deu" and "eng++deu", each of which gives an empty code
        // somewhere.
        if (code.empty() || !plain)
            return std::nullopt;
        codes.emplace_back(code);
        if (plus == languages.size())
            return codes;
        languages.remove_prefix(plus + 1);
    }
}

std::string RecognitionData::packageOf(std::string_view language)
{
    std::string package = "tesseract-ocr-";
    // For example, "chi_sim" gives tesseract-ocr-chi-sim and "Deu" gives tesseract-ocr-deu.
    for (const char c : language)
        package += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return package;
}

std::string RecognitionData::languagesProblem(const std::string& folder, std::string_view languages)
{
    const std::optional<std::vector<std::string>> codes = splitLanguages(languages);
    if (!codes)
        return "\"" + std::string(languages) +
            "\" is not a list of recognition languages: give codes such as eng or deu, joined by +";
    std::vector<std::string> missing;
    for (const std::string& code : *codes) {
        // A language listed twice, as in "deu+deu", is named only once.
        if (!holds(folder, (code + ".traineddata").c_str()) &&
            std::find(missing.begin(), missing.end(), code) == missing.end())
            missing.push_back(code);
    }
    if (missing.empty())
        return {};
    std::string names;
    std::string packages;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        // Three missing languages read "a, b and c"; two read "a and b".
        const char* joint = i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ";
        names += joint + missing[i];
        packages += joint + packageOf(missing[i]);
    }
    return missing.size() == 1
        ? "the recognition language " + names + " is not installed (install the package " + packages + ")"
        : "the recognition languages " + names + " are not installed (install the packages " + packages + ")";
}

std::string RecognitionData::findFolder()
{
    // A prefix that is set but empty counts as unset; a non-empty one that lacks English data
    // gives "" without trying the known folders.
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) {
        for (const std::string& folder : {std::string(prefix), std::string(prefix) + "/tessdata"}) {
            if (holdsEnglish(folder))
                return folder;
        }
        return {};
    }
    static const std::array<const char*, 4> known{
        "/usr/share/tesseract-ocr/5/tessdata",
        "/usr/share/tesseract-ocr/4.00/tessdata",
        "/usr/local/share/tessdata",
        "/usr/share/tessdata",
    };
    // The first folder in this order that holds English wins.
    for (const char* folder : known) {
        if (holdsEnglish(folder))
            return folder;
    }
    return {};
}

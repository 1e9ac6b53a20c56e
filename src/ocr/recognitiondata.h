// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where tesseract's recognition data lives and which languages it holds. Apart from the recogniser itself, so a
// program can tell whether recognition is possible without loading tesseract.
namespace RecognitionData {

// The Debian package that holds the English data, for messages that tell the user what to install.
inline constexpr const char* Package = "tesseract-ocr-eng";

// The languages recognition reads in unless told otherwise, as tesseract names them.
inline constexpr const char* DefaultLanguages = "eng";

// Returns the folder that holds "eng.traineddata", or "" when none does. $TESSDATA_PREFIX, when set, is the only
// place looked at (itself or its "tessdata" folder), as tesseract itself does; otherwise the folders that Debian's
// packages and a build from source install to.
std::string findFolder();

// Returns true when folder holds tesseract's orientation data ("osd.traineddata", Debian package tesseract-ocr-osd).
bool holdsOrientation(const std::string& folder);

// Returns the codes of the languages whose data lies in folder ("deu", "chi_sim"), in alphabetical order; the
// orientation and equation data are no languages.
std::vector<std::string> installedLanguages(const std::string& folder);

// Returns the codes of a list of languages as tesseract takes it ("eng+deu"), or nullopt when it is no such list:
// one or more codes of ASCII letters, digits and "_", joined by "+". A code never names a path.
std::optional<std::vector<std::string>> splitLanguages(std::string_view languages);

// Returns the Debian package that holds a language's data: tesseract-ocr-deu, tesseract-ocr-chi-sim.
std::string packageOf(std::string_view language);

// Returns plain words for what keeps the recogniser from reading in languages (a list as splitLanguages takes it)
// with the data in folder: a list that is none, or each missing language with the package to install. "" when
// nothing does.
std::string languagesProblem(const std::string& folder, std::string_view languages);

} // namespace RecognitionData

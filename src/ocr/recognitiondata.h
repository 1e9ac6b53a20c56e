#pragma once

#include <string>

// Where tesseract's English recognition data lives. Apart from the recogniser itself, so a program can tell whether
// recognition is possible without loading tesseract.
namespace RecognitionData {

// The Debian package that holds the data, for messages that tell the user what to install.
inline constexpr const char* Package = "tesseract-ocr-eng";

// Returns the folder that holds "eng.traineddata", or "" when none does. $TESSDATA_PREFIX, when set, is the only
// place looked at (itself or its "tessdata" folder), as tesseract itself does; otherwise the folders that Debian's
// packages and a build from source install to.
std::string findFolder();

// Returns true when folder holds tesseract's orientation data ("osd.traineddata", Debian package tesseract-ocr-osd).
bool holdsOrientation(const std::string& folder);

} // namespace RecognitionData

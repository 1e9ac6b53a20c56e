#include "recognitiondata.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace {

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

std::string RecognitionData::findFolder()
{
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
    for (const char* folder : known) {
        if (holdsEnglish(folder))
            return folder;
    }
    return {};
}

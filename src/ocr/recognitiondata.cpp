#include "recognitiondata.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace {

bool holdsEnglish(const std::string& folder)
{
    return !folder.empty() && ::access((folder + "/eng.traineddata").c_str(), R_OK) == 0;
}

} // namespace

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

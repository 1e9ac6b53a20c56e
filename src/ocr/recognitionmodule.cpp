// SPDX-License-Identifier: GPL-3.0-or-later
#include "recognitionmodule.h"

#include <memory>
#include <string>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) void
dialgleaner_recognise_page(const poppler::page* page, const char* languages, PageRecogniser::Result* result)
{
    [[maybe_unused]] static const bool limited = [] {
        PageRecogniser::limitToOneThread();
        return true;
    }();
    static std::unique_ptr<PageRecogniser> recogniser;
    static std::string loaded;
    const std::string wanted = languages && *languages ? languages : RecognitionData::DefaultLanguages;
    if (!recogniser || wanted != loaded) {
        recogniser.reset();
        recogniser = std::make_unique<PageRecogniser>(RecognitionData::findFolder(), wanted);
        loaded = wanted;
    }
    *result = recogniser->recognise(*page);
}

// The reader calls through this type, so the entry must keep its shape.
static_assert(std::is_same_v<decltype(&dialgleaner_recognise_page), RecognitionModule::RecognisePage>);

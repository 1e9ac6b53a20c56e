// SPDX-License-Identifier: GPL-3.0-or-later
#include "recognitionmodule.h"

#include <memory>
#include <string>
#include <type_traits>

namespace {

// The module's own recogniser for languages, made at the first call and again when the languages change.
PageRecogniser& recogniser(const char* languages)
{
    // The static is initialised once, so the thread limit is set before any recogniser is made.
    [[maybe_unused]] static const bool limited = [] {
        PageRecogniser::limitToOneThread();
        return true;
    }();
    static std::unique_ptr<PageRecogniser> recogniser;
    static std::string loaded;
    // Null or empty means the default, so both compare equal to "eng" and keep the loaded
    // recogniser.
    const std::string wanted = languages && *languages ? languages : RecognitionData::DefaultLanguages;
    if (!recogniser || wanted != loaded) {
        // Resetting first destroys the old recogniser before the new one loads, so two sets of
        // language data never sit in memory together.
        recogniser.reset();
        recogniser = std::make_unique<PageRecogniser>(RecognitionData::findFolder(), wanted);
        loaded = wanted;
    }
    return *recogniser;
}

} // namespace

// extern "C" with default visibility exports the unmangled name that EntryName gives for lookup.
extern "C" __attribute__((visibility("default"))) void
dialgleaner_recognise_page(const poppler::page* page, const char* languages, PageRecogniser::Result* result)
{
    *result = recogniser(languages).recognise(*page);
}

// The int dpi becomes a double, and no stop check is passed, so these recognitions run to the end.
extern "C" __attribute__((visibility("default"))) void dialgleaner_recognise_picture(const unsigned char* pixels,
                                                                                     int width, int height, int stride,
                                                                                     int dpi, const char* languages,
                                                                                     PageRecogniser::Result* result)
{
    *result = recogniser(languages).recognisePicture(pixels, width, height, stride, dpi);
}

// The reader calls through this type, so the entry must keep its shape.
static_assert(std::is_same_v<decltype(&dialgleaner_recognise_page), RecognitionModule::RecognisePage>);
static_assert(std::is_same_v<decltype(&dialgleaner_recognise_picture), RecognitionModule::RecognisePicture>);

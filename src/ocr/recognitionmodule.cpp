#include "recognitionmodule.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) void dialgleaner_recognise_page(const poppler::page* page,
                                                                                  PageRecogniser::Result* result)
{
    [[maybe_unused]] static const bool limited = [] {
        PageRecogniser::limitToOneThread();
        return true;
    }();
    static PageRecogniser recogniser;
    *result = recogniser.recognise(*page);
}

// The reader calls through this type, so the entry must keep its shape.
static_assert(std::is_same_v<decltype(&dialgleaner_recognise_page), RecognitionModule::RecognisePage>);

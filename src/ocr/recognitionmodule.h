// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pagerecogniser.h"

// Text recognition as a module of its own (dialgleaner-ocr.so, beside the reader), which a reader loads at the first
// page that needs it: tesseract and the libraries it brings take longer to load than a small document takes to
// read, and most readers never meet a scan.
namespace RecognitionModule {

inline constexpr const char* FileName = "dialgleaner-ocr.so";
inline constexpr const char* EntryName = "dialgleaner_recognise_page";
inline constexpr const char* PictureEntryName = "dialgleaner_recognise_picture";

// The module's entries recognise in languages (codes joined by "+"; null or empty: English) into result, with the
// module's own recogniser, made at the first call, made again when the languages change, and held to one thread, as
// one reader per core needs. This one reads a page of a PDF.
using RecognisePage = void (*)(const poppler::page* page, const char* languages, PageRecogniser::Result* result);
// The same for a picture of an image file: grey, one byte a pixel, rows stride bytes apart, drawn at dpi.
using RecognisePicture = void (*)(const unsigned char* pixels, int width, int height, int stride, int dpi,
                                  const char* languages, PageRecogniser::Result* result);

} // namespace RecognitionModule

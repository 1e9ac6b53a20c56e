// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers.h"
#include "recogniserloader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include <leptonica/allheaders.h>
#include <unistd.h>

using namespace ReaderProtocol;

namespace {

// A JPEG above this many pixels is decoded at a half, a quarter or an eighth of its size.
constexpr double MaximumPixels = 100e6;
// Recognition reads at most this many pixels, A3 at 300 dpi; a larger picture is drawn smaller, as large PDF pages
// are.
constexpr double RecognisedPixels = 25e6;
// A picture that would take more than this once decoded is refused: with its grey copy, recognition and the reader
// itself it would not fit the reader's memory.
constexpr double DecodableBytes = 400e6;
// What a picture without a resolution of its own is taken to be drawn at: a scanner's usual.
constexpr int UsualDpi = 300;

struct PixFree
{
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<PIX, PixFree>;

// Returns a grey copy of pix, one byte a pixel, no larger than recognition reads; drawn smaller first, so a large
// picture of one bit a pixel is never held at eight.
PixPointer greyForRecognition(PIX* pix, int& dpi)
{
    const double pixels = double(pixGetWidth(pix)) * double(pixGetHeight(pix));
    PixPointer smaller;
    if (pixels > RecognisedPixels) {
        const float scale = float(std::sqrt(RecognisedPixels / pixels));
        smaller.reset(pixScale(pix, scale, scale));
        if (!smaller)
            return nullptr;
        dpi = std::max(1, int(std::lround(dpi * scale)));
    }
    return PixPointer(pixConvertTo8(smaller ? smaller.get() : pix, 0));
}

// Recognises one picture in languages and gives it to the sink as the page begun.
bool recognisePicture(PIX* pix, const std::string& languages, PageSink& sink)
{
    std::string text = "\f";
    int dpi = pixGetXRes(pix) > 0 ? pixGetXRes(pix) : UsualDpi;
    if (!sink.recognising())
        return false;
    const RecognitionModule::RecognisePicture recognise = recognisePictureEntry();
    PixPointer grey = recognise ? greyForRecognition(pix, dpi) : nullptr;
    if (grey) {
        const int width = pixGetWidth(grey.get());
        const int height = pixGetHeight(grey.get());
        // Leptonica keeps pixels in 32-bit words of its own byte order; recognition takes plain rows of bytes.
        std::vector<unsigned char> bytes(std::size_t(width) * std::size_t(height));
        const int wordsPerLine = pixGetWpl(grey.get());
        l_uint32* data = pixGetData(grey.get());
        for (int y = 0; y < height; ++y) {
            const l_uint32* line = data + std::size_t(y) * std::size_t(wordsPerLine);
            for (int x = 0; x < width; ++x)
                bytes[std::size_t(y) * std::size_t(width) + std::size_t(x)] = GET_DATA_BYTE(line, x);
        }
        PageRecogniser::Result recognised;
        recognise(bytes.data(), width, height, width, dpi, languages.c_str(), &recognised);
        if (recognised.outcome == PageRecogniser::Outcome::Recognised)
            text = std::move(recognised.text);
    }
    return sink.endPage({{}, std::move(text)});
}

bool isTiff(l_int32 format)
{
    return format == IFF_TIFF || format == IFF_TIFF_G3 || format == IFF_TIFF_G4 || format == IFF_TIFF_LZW ||
        format == IFF_TIFF_ZIP || format == IFF_TIFF_PACKBITS || format == IFF_TIFF_RLE || format == IFF_TIFF_JPEG;
}

// Returns how many pages the TIFF in source holds, 0 when it cannot be told before they are read: leptonica counts
// only through a real descriptor, which bytes in memory have not.
std::uint32_t tiffPageCount(const Source& source)
{
    if (source.fd() < 0)
        return 0;
    const int copy = dup(source.fd());
    FILE* stream = copy >= 0 ? fdopen(copy, "rb") : nullptr;
    if (!stream) {
        if (copy >= 0)
            close(copy);
        return 0;
    }
    l_int32 count = 0;
    if (fseek(stream, 0, SEEK_SET) != 0 || tiffGetCount(stream, &count) != 0)
        count = 0;
    fclose(stream);
    return static_cast<std::uint32_t>(std::max(0, count));
}

} // namespace

ReadOutcome readImage(Source& source, const Request& request, PageSink& sink)
{
    if ((request.flags & RecogniseImagePages) == 0)
        return {DocumentState::ImageNotRecognised};
    const std::optional<std::string_view> bytes = source.bytes();
    if (!bytes)
        return {DocumentState::CannotOpen, ENOMEM};
    const auto* data = reinterpret_cast<const l_uint8*>(bytes->data());
    // Its size is known before a pixel is decoded, so a hostile header costs nothing.
    l_int32 format = 0, width = 0, height = 0, bitsPerSample = 0, samples = 0, colourMap = 0;
    if (pixReadHeaderMem(data, bytes->size(), &format, &width, &height, &bitsPerSample, &samples, &colourMap) != 0 ||
        width <= 0 || height <= 0)
        return {DocumentState::Damaged};
    const double pixels = double(width) * double(height);
    // A JPEG decodes straight to a smaller size; another picture is decoded whole, colour and alpha at four bytes a
    // pixel, grey at one or less.
    int reduction = 1;
    while (format == IFF_JFIF_JPEG && pixels / (reduction * reduction) > MaximumPixels && reduction < 8)
        reduction *= 2;
    const double bitsPerPixel = samples >= 2 ? 32 : std::min(bitsPerSample, 8);
    if (pixels / (reduction * reduction) * bitsPerPixel / 8 > DecodableBytes)
        return {DocumentState::UnpackRefused};

    if (!isTiff(format)) {
        if (!sink.open(1) || !sink.beginPage())
            return {};
        PixPointer pix(reduction > 1 ? pixReadMemJpeg(data, bytes->size(), 0, reduction, nullptr, 0)
                                     : pixReadMem(data, bytes->size()));
        if (!pix)
            return {DocumentState::Damaged};
        if (!sink.pageWanted())
            sink.endPage({{}, "\f"});
        else if (!recognisePicture(pix.get(), request.languages, sink))
            return {};
        return {};
    }
    // Every page of a TIFF, one after the other: leptonica sets the offset back to 0 after the last. A page list
    // that leads back to a page already read would go on for ever, every page done at once: it ends there.
    if (!sink.open(tiffPageCount(source)))
        return {};
    size_t offset = 0;
    std::set<size_t> pagesRead;
    do {
        if (!pagesRead.insert(offset).second)
            break;
        if (!sink.beginPage())
            return {};
        PixPointer pix(pixReadMemFromMultipageTiff(data, bytes->size(), &offset));
        if (!pix)
            return {DocumentState::Damaged};
        if (!sink.pageWanted()) {
            sink.endPage({{}, "\f"});
            continue;
        }
        if (!recognisePicture(pix.get(), request.languages, sink))
            return {};
    } while (offset != 0);
    return {};
}

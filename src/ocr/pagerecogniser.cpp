// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagerecogniser.h"

#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <omp.h>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr double RenderDpi = 300;
constexpr double MaximumPixels = 25e6; // A3 still gets its full 300 dpi
constexpr double MaximumSide = 30000;
// Tesseract's mean word confidence (0 to 100) on an upright page, even a poor scan, is about 90; on a page fed upside
// down or sideways the wrong way, whose letters it still reads as some letters, it stays below 60.
constexpr int SureConfidence = 70;
// Orientation detection at half the resolution is as sure and a quarter quicker; below this certainty (about 10 on a
// clear page, 3 on a sparse table) it guesses.
constexpr float SureOrientation = 2.0F;

// Unicode hyphens and dashes that recognition returns for a printed "-", in UTF-8.
constexpr std::array<std::string_view, 8> Dashes{
    "\u2010", "\u2011", "\u2012", "\u2013", "\u2014", "\u2015", "\u2212", "\uFF0D",
};

std::string cleanLine(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const auto dash = std::find_if(Dashes.begin(), Dashes.end(),
                                       [&](std::string_view d) { return line.substr(i, d.size()) == d; });
        if (dash != Dashes.end()) {
            out += '-';
            i += dash->size();
            continue;
        }
        const auto byte = static_cast<unsigned char>(line[i]);
        out += byte < 32 || byte == 127 ? ' ' : line[i];
        ++i;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool askToStop(void* shouldStop, int /*words*/)
{
    return (*static_cast<const std::function<bool()>*>(shouldStop))();
}

} // namespace

struct PageRecogniser::Reading
{
    std::string text; // as tesseract gave it
    int confidence = 0; // mean of the words' confidences, 0 to 100
    int words = 0;
};

// A grey picture, one byte a pixel: either poppler's rendering, looked at, or a copy of its own.
class PageRecogniser::Picture
{
public:
    Picture(const unsigned char* pixels, int width, int height, int stride)
        : m_pixels(pixels)
        , m_width(width)
        , m_height(height)
        , m_stride(stride)
    { }
    // A copy would look at the pixels of the one it was made from; a move keeps the vector's own buffer.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Picture(Picture&&) = default;
    Picture& operator=(Picture&&) = default;

    const unsigned char* pixels() const { return m_pixels; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }

    // Returns this picture turned quarterTurns times a quarter turn clockwise.
    Picture turned(int quarterTurns) const
    {
        const bool across = quarterTurns % 2 == 1;
        Picture out(across ? m_height : m_width, across ? m_width : m_height);
        for (int y = 0; y < m_height; ++y) {
            const unsigned char* row = m_pixels + std::size_t(y) * std::size_t(m_stride);
            for (int x = 0; x < m_width; ++x) {
                int tx = x;
                int ty = y;
                if (quarterTurns == 1) {
                    tx = m_height - 1 - y;
                    ty = x;
                } else if (quarterTurns == 2) {
                    tx = m_width - 1 - x;
                    ty = m_height - 1 - y;
                } else if (quarterTurns == 3) {
                    tx = y;
                    ty = m_width - 1 - x;
                }
                out.m_own[std::size_t(ty) * std::size_t(out.m_width) + std::size_t(tx)] = row[x];
            }
        }
        return out;
    }

    // Returns this picture at half its size, each pixel the mean of four.
    Picture halved() const
    {
        Picture out(std::max(1, m_width / 2), std::max(1, m_height / 2));
        for (int y = 0; y < out.m_height; ++y) {
            const unsigned char* top = m_pixels + std::size_t(2 * y) * std::size_t(m_stride);
            const unsigned char* bottom = 2 * y + 1 < m_height ? top + m_stride : top;
            for (int x = 0; x < out.m_width; ++x) {
                const int right = 2 * x + 1 < m_width ? 2 * x + 1 : 2 * x;
                out.m_own[std::size_t(y) * std::size_t(out.m_width) + std::size_t(x)] =
                    static_cast<unsigned char>((top[2 * x] + top[right] + bottom[2 * x] + bottom[right] + 2) / 4);
            }
        }
        return out;
    }

private:
    Picture(int width, int height)
        : m_own(std::size_t(width) * std::size_t(height))
        , m_pixels(m_own.data())
        , m_width(width)
        , m_height(height)
        , m_stride(width)
    { }

    std::vector<unsigned char> m_own;
    const unsigned char* m_pixels;
    int m_width;
    int m_height;
    int m_stride;
};

double PageRecogniser::resolutionFor(const poppler::page& page)
{
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    const double widthInches = std::max(box.width(), 1.0) / 72;
    const double heightInches = std::max(box.height(), 1.0) / 72;
    double dpi = RenderDpi;
    dpi = std::min(dpi, std::sqrt(MaximumPixels / (widthInches * heightInches)));
    dpi = std::min(dpi, MaximumSide / std::max(widthInches, heightInches));
    return dpi;
}

std::string PageRecogniser::pageTextOf(const std::string& recognised)
{
    std::string text;
    std::string_view rest(recognised);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string line = cleanLine(rest.substr(0, end));
        if (line.find_first_not_of(' ') != std::string::npos)
            text += line + '\n';
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return text + '\f';
}

PageRecogniser::PageRecogniser(const std::string& dataFolder, const std::string& languages)
    : m_dataFolder(dataFolder)
    , m_api(std::make_unique<tesseract::TessBaseAPI>())
{
    if (dataFolder.empty()) {
        m_problem = std::string("the English text recognition data was not found (install the package ") +
            RecognitionData::Package + ")";
        return;
    }
    // Checked first: tesseract would take a code as part of a file name, and say on standard error what it missed.
    m_problem = RecognitionData::languagesProblem(dataFolder, languages);
    if (!m_problem.empty())
        return;
    // Tesseract's notes go to standard error, where a reader process has nothing to say.
    m_api->SetVariable("debug_file", "/dev/null");
    if (m_api->Init(dataFolder.c_str(), languages.c_str(), tesseract::OEM_DEFAULT) != 0) {
        std::string packages;
        const std::optional<std::vector<std::string>> codes = RecognitionData::splitLanguages(languages);
        for (const std::string& code : codes.value_or(std::vector<std::string>()))
            packages += (packages.empty() ? "" : " and ") + RecognitionData::packageOf(code);
        m_problem = "the text recognition data for " + languages + " in " + dataFolder +
            " could not be loaded (reinstall " + packages + ")";
        return;
    }
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
    m_ready = true;
    m_orientationData = RecognitionData::holdsOrientation(dataFolder);
}

PageRecogniser::~PageRecogniser()
{
    m_api->End();
    if (m_orientation)
        m_orientation->End();
}

PageRecogniser::Result PageRecogniser::recognise(const poppler::page& page, const std::function<bool()>& shouldStop)
{
    if (!m_ready)
        return {Outcome::NotReady, {}};

    const double dpi = resolutionFor(page);
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    const poppler::image image = renderer.render_page(&page, dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
        return {Outcome::RenderFailed, {}};
    return recognisePicture(reinterpret_cast<const unsigned char*>(image.const_data()), image.width(), image.height(),
                            image.bytes_per_row(), dpi, shouldStop);
}

PageRecogniser::Result PageRecogniser::recognisePicture(const unsigned char* pixels, int width, int height, int stride,
                                                        double dpi, const std::function<bool()>& shouldStop)
{
    if (!m_ready)
        return {Outcome::NotReady, {}};
    const Picture fed(pixels, width, height, stride);

    bool stopped = false;
    const std::function<bool()> stopCheck = [&] {
        if (!stopped && shouldStop)
            stopped = shouldStop();
        return stopped;
    };

    // Most pages come upright, and tesseract turns sideways text of its own accord when the sheet was turned a
    // quarter clockwise. So the page is read as fed, and only a page read poorly is looked at again: detecting the
    // orientation of every page first would take as long as reading it.
    Reading asFed;
    if (!read(fed, dpi, stopCheck, asFed))
        return {Outcome::Cancelled, {}};
    if (asFed.words == 0 || asFed.confidence >= SureConfidence)
        return {Outcome::Recognised, pageTextOf(asFed.text)};

    // Without orientation data, or when it cannot tell, the upside-down reading is tried: upside down the page is
    // either upright or turned a quarter clockwise, which tesseract reads.
    int turns = m_orientationData ? quarterTurnsToUpright(fed, dpi) : -1;
    if (turns == 0)
        return {Outcome::Recognised, pageTextOf(asFed.text)};
    if (turns < 0)
        turns = 2;
    Reading turned;
    if (!read(fed.turned(turns), dpi, stopCheck, turned))
        return {Outcome::Cancelled, {}};
    return {Outcome::Recognised, pageTextOf(turned.confidence > asFed.confidence ? turned.text : asFed.text)};
}

bool PageRecogniser::read(const Picture& picture, double dpi, const std::function<bool()>& stopCheck, Reading& reading)
{
    m_api->SetImage(picture.pixels(), picture.width(), picture.height(), 1, picture.stride());
    m_api->SetSourceResolution(int(std::lround(dpi)));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &askToStop;
    monitor.cancel_this = const_cast<std::function<bool()>*>(&stopCheck);
    const int status = m_api->Recognize(&monitor);
    if (stopCheck()) {
        m_api->Clear();
        return false;
    }
    reading = Reading();
    if (status == 0) {
        const std::unique_ptr<char[]> utf8(m_api->GetUTF8Text());
        if (utf8)
            reading.text = utf8.get();
        const std::unique_ptr<int[]> confidences(m_api->AllWordConfidences());
        long sum = 0;
        for (int i = 0; confidences && confidences[i] >= 0; ++i) {
            sum += confidences[i];
            ++reading.words;
        }
        reading.confidence = reading.words > 0 ? int(sum / reading.words) : 0;
    }
    m_api->Clear();
    return true;
}

int PageRecogniser::quarterTurnsToUpright(const Picture& picture, double dpi)
{
    if (!m_orientation) {
        m_orientation = std::make_unique<tesseract::TessBaseAPI>();
        m_orientation->SetVariable("debug_file", "/dev/null");
        if (m_orientation->Init(m_dataFolder.c_str(), "osd", tesseract::OEM_DEFAULT) != 0) {
            m_orientationData = false;
            return -1;
        }
        m_orientation->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    }
    const bool halve = dpi >= 200;
    std::optional<Picture> halved;
    if (halve)
        halved.emplace(picture.halved());
    const Picture& small = halved ? *halved : picture;
    m_orientation->SetImage(small.pixels(), small.width(), small.height(), 1, small.stride());
    m_orientation->SetSourceResolution(int(std::lround(halve ? dpi / 2 : dpi)));
    int degrees = 0;
    float certainty = 0;
    const char* script = nullptr;
    float scriptCertainty = 0;
    // It fails on a page of a line or two, too few letters for it to tell.
    const bool told = m_orientation->DetectOrientationScript(&degrees, &certainty, &script, &scriptCertainty);
    m_orientation->Clear();
    if (!told || certainty < SureOrientation)
        return -1;
    // degrees is how far the sheet was turned clockwise; turning it on by the rest of a whole turn sets it upright.
    return (4 - degrees / 90 % 4) % 4;
}

void PageRecogniser::limitToOneThread()
{
    // Tesseract asks for several threads in some of its loops; with no active nesting level left, OpenMP runs every
    // parallel region on the calling thread, whatever number a loop asks for.
    omp_set_max_active_levels(0);
}

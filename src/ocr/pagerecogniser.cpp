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
#include <string_view>

namespace {

constexpr double RenderDpi = 300;
constexpr double MaximumPixels = 25e6; // A3 still gets its full 300 dpi
constexpr double MaximumSide = 30000;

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

PageRecogniser::PageRecogniser(const std::string& dataFolder)
    : m_api(std::make_unique<tesseract::TessBaseAPI>())
{
    if (dataFolder.empty()) {
        m_problem = std::string("the English text recognition data was not found (install the package ") +
            RecognitionData::Package + ")";
        return;
    }
    // Tesseract's notes go to standard error, where a reader process has nothing to say.
    m_api->SetVariable("debug_file", "/dev/null");
    if (m_api->Init(dataFolder.c_str(), "eng", tesseract::OEM_DEFAULT) != 0) {
        m_problem = "the English text recognition data in " + dataFolder +
            " could not be loaded (reinstall the package " + RecognitionData::Package + ")";
        return;
    }
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
    m_ready = true;
}

PageRecogniser::~PageRecogniser()
{
    m_api->End();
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

    m_api->SetImage(reinterpret_cast<const unsigned char*>(image.const_data()), image.width(), image.height(), 1,
                    image.bytes_per_row());
    m_api->SetSourceResolution(int(std::lround(dpi)));

    bool stopped = false;
    const std::function<bool()> stopCheck = [&] {
        if (!stopped && shouldStop)
            stopped = shouldStop();
        return stopped;
    };
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &askToStop;
    monitor.cancel_this = const_cast<std::function<bool()>*>(&stopCheck);
    const int status = m_api->Recognize(&monitor);
    if (stopped || stopCheck()) {
        m_api->Clear();
        return {Outcome::Cancelled, {}};
    }
    std::string recognised;
    if (status == 0) {
        const std::unique_ptr<char[]> utf8(m_api->GetUTF8Text());
        if (utf8)
            recognised = utf8.get();
    }
    m_api->Clear();
    return {Outcome::Recognised, pageTextOf(recognised)};
}

void PageRecogniser::limitToOneThread()
{
    // Tesseract asks for several threads in some of its loops; with no active nesting level left, OpenMP runs every
    // parallel region on the calling thread, whatever number a loop asks for.
    omp_set_max_active_levels(0);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recognitiondata.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace poppler {
class page;
}
namespace tesseract {
class TessBaseAPI;
}

// Reads the text of a page that holds only pictures (a scan, a fax, a photographed form): renders it with poppler at
// 300 dpi in grey and recognises it with tesseract's data for the chosen languages, upright whichever way the sheet was
// fed. Meant for a single-threaded reader process: one recogniser per process, one page at a time. Knows nothing of Qt,
// so a lean worker can use it.
class PageRecogniser final
{
public:
    enum class Outcome {
        Recognised, // text() holds the page's text, perhaps only its final form feed
        Cancelled, // the cancel check asked to stop
        NotReady, // no recognition data could be loaded
        RenderFailed, // poppler could not draw the page
    };

    struct Result
    {
        Outcome outcome = Outcome::NotReady;
        // UTF-8, shaped like pdftotext's text of one page: each line ends in "\n", the page ends in a form feed.
        std::string text;
    };

    // Returns the resolution page is drawn at for recognition: 300 dpi, or less for a page so big (a poster, a plan)
    // that its picture would take more memory than a reader may use.
    static double resolutionFor(const poppler::page& page);

    // Returns the text of a recognised page shaped as Result::text: blank lines and trailing blanks dropped, any
    // control character that would split lines or pages made a blank, dashes that look like "-" made "-".
    static std::string pageTextOf(const std::string& recognised);

    // Loads the data of languages (codes joined by "+", as tesseract takes them) from dataFolder; problem() tells
    // whether that worked. Tesseract may use several threads unless the process limits OpenMP first
    // (limitToOneThread()).
    explicit PageRecogniser(const std::string& dataFolder = RecognitionData::findFolder(),
                            const std::string& languages = RecognitionData::DefaultLanguages);
    ~PageRecogniser();
    PageRecogniser(const PageRecogniser&) = delete;
    PageRecogniser& operator=(const PageRecogniser&) = delete;

    // True when tesseract's orientation data (osd.traineddata) lies beside the language data; without it a page
    // read poorly is tried turned upside down instead.
    bool detectsOrientation() const { return m_orientationData; }
    // Plain words for why the recogniser is not ready, naming the package to install; "" when ready.
    const std::string& problem() const { return m_problem; }

    // Recognises page. shouldStop is asked now and then while tesseract works; when it returns true the page ends
    // soon with Outcome::Cancelled.
    Result recognise(const poppler::page& page, const std::function<bool()>& shouldStop = {});
    // Recognises a picture of an image file as recognise() does a drawn page: grey, one byte a pixel, rows stride
    // bytes apart, drawn at dpi.
    Result recognisePicture(const unsigned char* pixels, int width, int height, int stride, double dpi,
                            const std::function<bool()>& shouldStop = {});

    // Makes every later recognition in this process use one thread, so one reader process per core keeps each core
    // to one page. Call before the first recognition; a process started with OMP_THREAD_LIMIT=1 needs no call.
    static void limitToOneThread();

private:
    struct Reading;
    class Picture;

    // Recognises picture with the language data; false when asked to stop.
    bool read(const Picture& picture, double dpi, const std::function<bool()>& stopCheck, Reading& reading);
    // Returns how many quarter turns clockwise set a page read poorly upright, from tesseract's orientation
    // detection; -1 when that cannot tell (too few letters, or no sure answer).
    int quarterTurnsToUpright(const Picture& picture, double dpi);

    std::string m_dataFolder;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::unique_ptr<tesseract::TessBaseAPI> m_orientation; // loaded at the first page read poorly
    bool m_ready = false;
    bool m_orientationData = false;
    std::string m_problem;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "scannedpages.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

void drawLines(QPainter& painter, const QStringList& lines, int left, int top, int leading)
{
    // top is the baseline of the first line, and each next one lies leading pixels lower. Nothing
    // wraps or stops at the page's foot.
    int baseline = top;
    for (const QString& line : lines) {
        painter.drawText(left, baseline, line);
        baseline += leading;
    }
}

// Draws each line as a table row of equal cells, split at "|", with a ruled line around every cell.
void drawTable(QPainter& painter, const QStringList& lines, const QRect& area, int leading, int ink)
{
    // At 300 dpi and 12 points, leading is 75 pixels, so a row is 112 high, cells are padded by 25
    // and borders are 6 wide.
    const int rowHeight = leading * 3 / 2;
    const int pad = leading / 3;
    int top = area.top();
    for (const QString& line : lines) {
        const QStringList cells = line.split(u'|');
        // An empty line still splits into one cell, so the division never sees zero. The remainder
        // of the width stays unused at the right.
        const int cellWidth = area.width() / int(cells.size());
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QRect cell(area.left() + int(c) * cellWidth, top, cellWidth, rowHeight);
            painter.setPen(QPen(QColor(ink, ink, ink), std::max(2, leading / 12)));
            painter.drawRect(cell);
            painter.setPen(QColor(ink, ink, ink));
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft, cells[c].trimmed());
        }
        top += rowHeight;
    }
}

// Blurs every channel with a box of 2 * radius + 1 pixels, across and then down.
void blur(QImage& image, int radius, int channels)
{
    if (radius <= 0)
        return;
    const int width = image.width();
    const int height = image.height();
    const int span = 2 * radius + 1;
    std::vector<int> line;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int ch = 0; ch < channels; ++ch) {
            // The channel is copied out first because outputs overwrite the row that later sums
            // still read.
            line.assign(std::size_t(width), 0);
            for (int x = 0; x < width; ++x)
                line[std::size_t(x)] = row[x * channels + ch];
            // The window sum starts with the first pixel counted radius + 1 times for the clamped
            // left edge, plus the next radius pixels. With radius 1 the first output is (2·p0 +
            // p1) / 3, then p2 enters and p0 leaves.
            int sum = line[0] * (radius + 1);
            for (int x = 1; x <= radius; ++x)
                sum += line[std::size_t(std::min(x, width - 1))];
            for (int x = 0; x < width; ++x) {
                row[x * channels + ch] = uchar(sum / span);
                sum +=
                    line[std::size_t(std::min(x + radius + 1, width - 1))] - line[std::size_t(std::max(x - radius, 0))];
            }
        }
    }
    std::vector<int> column;
    // xc walks the bytes of a row with the channels interleaved, so each channel's column is
    // blurred on its own.
    for (int xc = 0; xc < width * channels; ++xc) {
        column.assign(std::size_t(height), 0);
        for (int y = 0; y < height; ++y)
            column[std::size_t(y)] = image.scanLine(y)[xc];
        int sum = column[0] * (radius + 1);
        for (int y = 1; y <= radius; ++y)
            sum += column[std::size_t(std::min(y, height - 1))];
        for (int y = 0; y < height; ++y) {
            image.scanLine(y)[xc] = uchar(sum / span);
            sum += column[std::size_t(std::min(y + radius + 1, height - 1))] -
                column[std::size_t(std::max(y - radius, 0))];
        }
    }
}

} // namespace

GreyPicture drawScan(const QStringList& lines, const ScanLook& look)
{
    // An 8.5 by 11 inch page comes to 2550 by 3300 pixels at 300 dpi.
    const int width = look.dpi * 17 / 2;
    const int height = look.dpi * 11;
    // Paper with equal red, green and blue gives a one-byte grey image, and any other gives three
    // bytes a pixel; channels follows the same choice.
    const bool colour = look.paper.red() != look.paper.green() || look.paper.green() != look.paper.blue();
    const int channels = colour ? 3 : 1;
    QImage image(width, height, colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    image.fill(look.paper);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::Antialiasing);
        // Skew turns the drawing about the page's centre, not its corner.
        painter.translate(width / 2.0, height / 2.0);
        painter.rotate(look.skewDegrees);
        painter.translate(-width / 2.0, -height / 2.0);

        QFont font(u"Liberation Sans"_s);
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(look.pointSize * look.dpi / 72);
        painter.setFont(font);
        painter.setPen(QColor(look.ink, look.ink, look.ink));
        const int leading = font.pixelSize() * 3 / 2;
        // The first baseline sits one text height below the inch margin.
        const int top = look.dpi + font.pixelSize();
        const QRect area(look.dpi, look.dpi, width - 2 * look.dpi, height - 2 * look.dpi);
        switch (look.layout) {
            case ScanLayout::Lines:
                drawLines(painter, lines, area.left(), top, leading);
                break;
            case ScanLayout::TwoColumns: {
                // With an odd count the left column takes the extra line, so 5 lines split 3 and
                // 2. The right column starts an eighth of an inch past the middle.
                const qsizetype half = (lines.size() + 1) / 2;
                drawLines(painter, lines.mid(0, half), area.left(), top, leading);
                drawLines(painter, lines.mid(half), area.left() + area.width() / 2 + look.dpi / 8, top, leading);
                break;
            }
            case ScanLayout::RuledTable:
                drawTable(painter, lines, area, leading, look.ink);
                break;
        }
    }

    if (look.shadow > 0) {
        const double farthest = std::hypot(width, height);
        for (int y = 0; y < height; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // Light falls linearly with distance from the top-left corner. Shadow 0.3 leaves
                // that corner unchanged and darkens the opposite one to 0.7.
                const double light = 1 - look.shadow * std::hypot(x, y) / farthest;
                for (int ch = 0; ch < channels; ++ch)
                    row[x * channels + ch] = uchar(std::lround(row[x * channels + ch] * light));
            }
        }
    }
    // Blur comes before the specks, so they stay sharp.
    blur(image, look.blur, channels);

    QRandomGenerator random(look.seed);
    // noise is a share of the pixel count: 0.01 on 2550 by 3300 gives 84150 specks, at positions
    // that may repeat.
    const auto specks = qint64(look.noise * width * height);
    for (qint64 i = 0; i < specks; ++i) {
        const int x = random.bounded(width);
        const int y = random.bounded(height);
        // Half the specks are dark (0 to 95) and half light (160 to 255), with one level for all
        // channels.
        const auto level = uchar(random.bounded(2) == 0 ? random.bounded(96) : 160 + random.bounded(96));
        for (int ch = 0; ch < channels; ++ch)
            image.scanLine(y)[x * channels + ch] = level;
    }

    // An odd number of turns swaps width and height, so the picture's sizes are read from the
    // image afterwards.
    if (look.quarterTurns % 4 != 0)
        image = image.transformed(QTransform().rotate(90.0 * (look.quarterTurns % 4)));

    GreyPicture picture{image.width(), image.height(), look.dpi, {}, colour};
    // Only width × channels bytes are taken from each row, dropping the padding QImage adds to
    // align its rows, so pixels come out tightly packed.
    const qsizetype rowBytes = qsizetype(image.width()) * channels;
    picture.pixels.reserve(rowBytes * image.height());
    for (int y = 0; y < image.height(); ++y)
        picture.pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    return picture;
}

#include "scannedpages.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

GreyPicture drawScan(const QStringList& lines, const ScanLook& look)
{
    const int width = look.dpi * 17 / 2;
    const int height = look.dpi * 11;
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(width / 2.0, height / 2.0);
        painter.rotate(look.skewDegrees);
        painter.translate(-width / 2.0, -height / 2.0);

        QFont font(u"Liberation Sans"_s);
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(look.pointSize * look.dpi / 72);
        painter.setFont(font);
        painter.setPen(QColor(look.ink, look.ink, look.ink));
        const int leading = font.pixelSize() * 3 / 2;
        int baseline = look.dpi + font.pixelSize();
        for (const QString& line : lines) {
            painter.drawText(look.dpi, baseline, line);
            baseline += leading;
        }
    }

    QRandomGenerator random(look.seed);
    const auto specks = qint64(look.noise * width * height);
    for (qint64 i = 0; i < specks; ++i) {
        const int x = random.bounded(width);
        const int y = random.bounded(height);
        image.scanLine(y)[x] = uchar(random.bounded(2) == 0 ? random.bounded(96) : 160 + random.bounded(96));
    }

    GreyPicture picture{width, height, look.dpi, {}};
    picture.pixels.reserve(qsizetype(width) * height);
    for (int y = 0; y < height; ++y)
        picture.pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), width);
    return picture;
}

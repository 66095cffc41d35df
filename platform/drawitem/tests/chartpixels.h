// What the chart tests count in an image.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QImage>

#include <cstdlib>

namespace chartpixels {

// The pixels inside the rectangle within 60 of the colour in each channel (antialiased edges
// blend with the background).
inline int countColour(const QImage& image, const QRect& inside, QRgb colour)
{
    int n = 0;
    const QRect r = inside & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 60;
        }
    }
    return n;
}

} // namespace chartpixels

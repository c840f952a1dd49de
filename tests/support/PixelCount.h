#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

// How many pixels of the region (clipped to the image) have the colour.
inline int CountPixels(const QImage& image, QRgb colour, const QRect& region)
{
    int count = 0;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

inline int CountPixels(const QImage& image, QRgb colour)
{
    return CountPixels(image, colour, image.rect());
}

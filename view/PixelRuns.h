#pragma once

#include <QRgb>

// The first pixel of the line from x on that is not c. The view's pictures
// are mostly one black, so runs are long, and blocks of them are compared at
// once.
inline int EndOfRun(const QRgb* line, int x, int width, QRgb c)
{
    constexpr int Block = 16;
    while (x + Block <= width) {
        QRgb differ = 0;
        for (int i = 0; i < Block; ++i)
            differ |= line[x + i] ^ c;
        if (differ != 0) break;
        x += Block;
    }
    while (x < width && line[x] == c)
        ++x;
    return x;
}

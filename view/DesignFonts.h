#pragma once

#include <QFont>

// The design's fonts are Windows fonts; where they are missing, fonts of
// about their widths stand in, so that captions fit their controls and the
// view's labels look alike in the window and in the runner's frames.
void UseDesignFonts();

// The window's font, "MS Sans Serif" at 8 points; the view's labels use it
// too. Some controls use it at another size or bold.
QFont WindowFont(int points = 8, bool bold = false);

// The font at a size in pixels, which the design gives for some captions.
QFont PixelFont(const QFont& base, int pixels, bool bold = false);
QFont PixelFont(const QString& family, int pixels, bool bold = false);

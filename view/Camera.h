#pragma once

#include "World.h"

#include <array>
#include <cstdint>

// A point p becomes r = M * p; entries by rows.
struct TRotationMatrix {
    long double m11 = 1.0L, m12 = 0.0L, m13 = 0.0L;
    long double m21 = 0.0L, m22 = 1.0L, m23 = 0.0L;
    long double m31 = 0.0L, m32 = 0.0L, m33 = 1.0L;
};

using TSlotPixels = std::array<std::int32_t, MaxGravonCount + 1>;

// How the point set is turned, scaled and placed in the view area. Zero at
// program start; the main window's start-up gives it its defaults.
struct TCamera {
    // Pending increments: what the next figure drawing turns by.
    long double DeltaTeta = 0.0L, DeltaPsi = 0.0L, DeltaPhi = 0.0L;
    // Accumulated view angles of gravon mode; never reduced modulo 2 pi.
    long double Teta = 0.0L, Psi = 0.0L, Phi = 0.0L;
    TRotationMatrix RotationMatrix {};
    long double Zoom = 0.0L;
    std::int32_t ViewCenterX = 0, ViewCenterY = 0;
    long double PanOffsetX = 0.0L, PanOffsetY = 0.0L;
    long double AngleStep = 0.0L, ZoomStep = 0.0L, PanStep = 0.0L;
    TSlotPixels ScreenX {}, ScreenY {};
};

// R(a, b, c) = Rx(a) * Ry(b) * Rz(c), from the increments or from the angles.
TRotationMatrix RotationFromAngles(long double a, long double b, long double c);
void BuildDeltaRotation(TCamera& camera);
void BuildViewRotation(TCamera& camera);

// Far beyond any screen, yet small enough that a label offset or a line's
// arithmetic on it cannot overflow 32 bits.
constexpr std::int32_t PixelLimit = 1 << 30;
// Where a coordinate that is not a number ends up: fixed, and off-screen.
constexpr std::int32_t NotANumberPixel = -PixelLimit;

// A real coordinate as a pixel: nearest integer, halves to even. Values
// beyond +-PixelLimit (infinities included) are clamped to it, and
// not-a-number becomes NotANumberPixel, so nothing downstream overflows.
std::int32_t RoundToPixel(long double value);

struct TProjectedPoint {
    long double rx, ry, rz;
    std::int32_t Column, Row;
};

// The parallel projection: rotated x becomes the column, rotated z the row.
TProjectedPoint ProjectPoint(const TCamera& camera, long double x, long double y, long double z);

// The view area of the window in its designed size: the outer width by the
// bottom panel's top.
constexpr int DesignedViewWidth = 604;
constexpr int DesignedViewHeight = 203;

// The centre follows the window: half its outer width (frame included) and
// half the view area's height (the bottom panel's top).
void UpdateViewCenter(TCamera& camera, int outerWidth, int panTop);

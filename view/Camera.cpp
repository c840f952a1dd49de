#include "Camera.h"

#include "ExtendedMath.h"

#include <cmath>

TRotationMatrix RotationFromAngles(long double a, long double b, long double c)
{
    const long double ca = CosExt(a), sa = SinExt(a);
    const long double cb = CosExt(b), sb = SinExt(b);
    const long double cc = CosExt(c), sc = SinExt(c);
    TRotationMatrix m;
    m.m11 = cb * cc;
    m.m12 = -cb * sc;
    m.m13 = sb;
    m.m21 = sa * sb * cc + ca * sc;
    m.m22 = -sa * sb * sc + ca * cc;
    m.m23 = -sa * cb;
    m.m31 = -ca * sb * cc + sa * sc;
    m.m32 = ca * sb * sc + sa * cc;
    m.m33 = ca * cb;
    return m;
}

void BuildDeltaRotation(TCamera& camera)
{
    camera.RotationMatrix = RotationFromAngles(camera.DeltaTeta, camera.DeltaPsi, camera.DeltaPhi);
}

void BuildViewRotation(TCamera& camera)
{
    camera.RotationMatrix = RotationFromAngles(camera.Teta, camera.Psi, camera.Phi);
}

std::int32_t RoundToPixel(long double value)
{
    // isnan and the comparisons below raise no floating-point flag, so a
    // stray coordinate never shows up later as a fault of the run.
    if (std::isnan(value)) return NotANumberPixel;
    if (value >= PixelLimit) return PixelLimit;
    if (value <= -PixelLimit) return -PixelLimit;
    // The program never leaves round-to-nearest, which breaks ties to even.
    // rint rather than nearbyint: the same result, without saving and
    // restoring the floating-point environment for every point. The whole
    // number goes through double, which holds it exactly: the conversion of
    // a double is one instruction, that of an extended real switches the
    // FPU's rounding mode twice.
    return static_cast<std::int32_t>(static_cast<double>(std::rint(value)));
}

TProjectedPoint ProjectPoint(const TCamera& camera, long double x, long double y, long double z)
{
    const TRotationMatrix& m = camera.RotationMatrix;
    TProjectedPoint p;
    p.rx = m.m11 * x + m.m12 * y + m.m13 * z;
    p.ry = m.m21 * x + m.m22 * y + m.m23 * z;
    p.rz = m.m31 * x + m.m32 * y + m.m33 * z;
    const long double column
        = static_cast<long double>(camera.ViewCenterX) + p.rx * camera.Zoom / 2 + camera.PanOffsetX;
    const long double row
        = static_cast<long double>(camera.ViewCenterY) + p.rz * camera.Zoom / 2 + camera.PanOffsetY;
    p.Column = RoundToPixel(column);
    p.Row = RoundToPixel(row);
    return p;
}

void UpdateViewCenter(TCamera& camera, int outerWidth, int panTop)
{
    camera.ViewCenterX = RoundToPixel(static_cast<long double>(outerWidth) / 2);
    camera.ViewCenterY = RoundToPixel(static_cast<long double>(panTop) / 2);
}

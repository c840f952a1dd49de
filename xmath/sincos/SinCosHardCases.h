#pragma once

#include "MathTesting.h"

// The hardest arguments of SinCosExt found by the searches behind the bands
// of SinCosTest.cpp and by larger runs of them: the largest errors, and the
// extended reals nearest a multiple of pi/2 (|cos x| = 3.5E-20 at the first
// of those, far below its ulp).
inline constexpr MathTesting::THardCase SinHardCases[] = {
    { "Near30", 0xe.d62e718b974f521p+1L },
    { "Far", 0xf.7e396ba579e8caep+45L },
    { "NearestZeroFarOut", 0xe.7bea1373f7dbab8p+59L },
    // 0.5028 ulp, the largest of the far reduction's band.
    { "FarReduction", -0x9.5427a67a0fcc5ccp+27L },
};

inline constexpr MathTesting::THardCase CosHardCases[] = {
    { "NearestZeroInTheKernel", 0xf.689068ea8831991p+12L },
    { "NextNearestZeroInTheKernel", 0xd.34a5f1b7ce7dc86p+12L },
    { "Near37", 0x9.5ea1f4b7b6c9819p+2L },
    { "Far", 0xa.9f23b8bff515792p+32L },
    { "NearestZeroFarOut", 0x8.29803c46127e699p+57L },
    // 0.5014 ulp, the largest of the far reduction's band.
    { "FarReduction", -0x9.1762a0fa0a9d75p+45L },
};

#pragma once

#include "MathTesting.h"

// The hardest arguments of ExpExt found by the searches behind the bands of
// ExpTest.cpp: the largest error of each band, in the lanes' kernel and in
// the extended one beyond the lanes' range, and denormal results that lie on
// a midpoint of their steps once rounded to 64 bits.
inline constexpr MathTesting::THardCase ExpHardCases[] = {
    // 0.5082 ulp, where the nearest step changes.
    { "LanesNearAHalfStep", 0x8.9ab1c9980c1a173p+8L },
    // 0.5026 ulp, where the lanes' entries meet.
    { "LanesWhereTheEntriesMeet", 0xa.ceea91ce093bcc4p+6L },
    // 0.5017 ulp, among the arguments the laws take.
    { "LanesLawArgument", 0x8.8435b71c31bb11ep+1L },
    // 0.5080 ulp, in the extended kernel.
    { "BeyondTheLanes", 0x8.e68abe4afcd7018p+10L },
    // 0.5035 ulp, where the extended kernel once ended.
    { "NearTheKernelLimit", -0xb.08f463c9fddb634p+10L },
    // 0.5084 ulp, where the extended kernel's nearest step changes.
    { "KernelNearAHalfStep", 0x9.a6b6b1aac4f9fb7p+9L },
    // 0.5030 ulp, among the largest finite results.
    { "NearOverflow", 0xb.04897d8a721a43p+10L },
    // 0.5013 ulp, a denormal result.
    { "DenormalResult", -0xb.16dbffe9edf65e7p+10L },
    // 0.2501 ulp; rounded a second time to its 63 bits, 0.7499 ulp.
    { "DenormalOnAMidpoint", -0xb.16f35ab54d237e7p+10L },
    // 0.3571 ulp; rounded a second time, 0.6429 ulp.
    { "DenormalOnAMidpointNearAHalfStep", -0xb.16d8e40dce50812p+10L },
};

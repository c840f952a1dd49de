#pragma once

#include "MathTesting.h"

// The hardest arguments of ExpExt found by the searches behind the bands of
// ExpTest.cpp: the largest error of each band, in the lanes' kernel and in
// the extended one beyond the lanes' range.
inline constexpr MathTesting::THardCase ExpHardCases[] = {
    // 0.5082 ulp, where the nearest step changes.
    { "LanesNearAHalfStep", 0x8.9ab1c9980c1a173p+8L },
    // 0.5026 ulp, where the lanes' entries meet.
    { "LanesWhereTheEntriesMeet", 0xa.ceea91ce093bcc4p+6L },
    // 0.5017 ulp, among the arguments the laws take.
    { "LanesLawArgument", 0x8.8435b71c31bb11ep+1L },
    // 0.5080 ulp, in the extended kernel.
    { "BeyondTheLanes", 0x8.e68abe4afcd7018p+10L },
    // 0.5035 ulp, just above the extended kernel's low end.
    { "NearTheKernelLimit", -0xb.08f463c9fddb634p+10L },
};

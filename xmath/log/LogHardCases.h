#pragma once

#include "MathTesting.h"

// The hardest arguments of LogExt found by the searches behind the bands of
// LogTest.cpp and by larger runs of them: the largest errors.
inline constexpr MathTesting::THardCase LogHardCases[] = {
    { "JustBelowOne", 0xf.f57354ad05b64e8p-4L },
    { "BelowOne", 0xf.f7961fc0b0fde06p-4L },
    // Where ln x is r alone and r is largest: in the lanes' entry next below
    // 1, and in the one at 1.
    { "LanesBelowOne", 0xf.fa4c068c16ba36ep-4L },
    { "LanesFurtherBelowOne", 0xf.fa23bf907c9484ep-4L },
    { "LanesAboveOne", 0x8.01fb08472c0e01bp-3L },
};

#pragma once

#include "CaseNames.h"

namespace LaneCases {

using CasePrinting::PrintTo;

// A named argument and whether a kernel's lanes take it, for the tables of
// the lanes' ranges.
struct TInLanesCase {
    const char* Name;
    long double x;
    bool inLanes;
};

} // namespace LaneCases

using LaneCases::TInLanesCase;

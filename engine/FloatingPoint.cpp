#include "FloatingPoint.h"

#include "Errors.h"

#include <cfenv>

namespace {
constexpr int FaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
}

void ClearFloatingPointFaults()
{
    std::feclearexcept(FaultFlags);
}

bool FloatingPointFaultRaised()
{
    return std::fetestexcept(FaultFlags) != 0;
}

void RaiseIfFloatingPointFault()
{
    const int raised = std::fetestexcept(FaultFlags);
    if (raised == 0)
        return;
    ClearFloatingPointFaults();
    if (raised & FE_INVALID)
        throw TFloatingPointError("Invalid floating point operation");
    if (raised & FE_DIVBYZERO)
        throw TFloatingPointError("Floating point division by zero");
    throw TFloatingPointError("Floating point overflow");
}

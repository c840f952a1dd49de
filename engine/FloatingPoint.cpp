/*
 * Keeps the sticky floating-point status flags as the record of faults, clearing, testing or
 * turning them into exceptions, and rewrites pseudo-denormals in their normal encoding.
 */
#include "FloatingPoint.h"

#include "Errors.h"
#include "ExtendedReal.h"

#include <cfenv>
#include <cstdint>

namespace {
constexpr int FaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
} // namespace

void ClearFloatingPointFaults()
{
    std::feclearexcept(FaultFlags);
}

void ClearFloatingPointFaultsAndUnderflow()
{
    std::feclearexcept(FaultFlags | FE_UNDERFLOW);
}

bool FloatingPointFaultRaised()
{
    return std::fetestexcept(FaultFlags) != 0;
}

void RaiseIfFloatingPointFault()
{
    const int raised = std::fetestexcept(FaultFlags);
    if (raised == 0) return;
    // The saved copy decides the message; without this clear, the next check would throw again for
    // the same fault.
    ClearFloatingPointFaults();
    // With several flags raised, invalid operation is reported before division by zero, and
    // overflow last.
    if (raised & FE_INVALID) throw TFloatingPointError("Invalid floating point operation");
    if (raised & FE_DIVBYZERO) throw TFloatingPointError("Floating point division by zero");
    throw TFloatingPointError("Floating point overflow");
}

void RaiseInvalidOperation()
{
    std::feraiseexcept(FE_INVALID);
}

long double ArithmeticValue(long double x)
{
    TExtendedFields f = Fields(x);
    // Zero and true denormals return here too, their integer bit being clear.
    if ((f.SignAndExponent & ExtendedExponentBits) != 0
        || (f.Significand & ExtendedIntegerBit) == 0)
        return x;
    // Exponent 1 is worth what the unit reads exponent 0 as, 2^-16382.
    f.SignAndExponent |= 1u;
    return FromFields(f);
}

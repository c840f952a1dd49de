#pragma once

#include "ExtendedReal.h"

#include <cmath>

// Faults are found by testing the flags, never by traps: the x87 and SSE
// status words are both covered by glibc's fetestexcept.

// Clears division by zero, overflow and invalid operation.
void ClearFloatingPointFaults();

// The same and underflow, in one step: the pass looks at underflow too, to
// see whether a value left the range it keeps values in.
void ClearFloatingPointFaultsAndUnderflow();

// True when one of the three faults has been raised since the last clear.
bool FloatingPointFaultRaised();

// Throws TFloatingPointError with the platform text of a raised fault, after
// clearing the flags; does nothing when none is raised. Underflow is silent.
void RaiseIfFloatingPointFault();

// Raises the invalid-operation flag.
[[gnu::cold]] void RaiseInvalidOperation();

// The x87 compare instruction raises an invalid operation for a quiet NaN;
// the compiler's comparisons, sqrt, log and our exponential pass it on
// without a flag. Where the model compares, these give it that rule.
inline bool SignallingLess(long double a, long double b)
{
    if (std::isunordered(a, b)) [[unlikely]]
        RaiseInvalidOperation();
    return a < b;
}

inline bool SignallingEqual(long double a, long double b)
{
    if (std::isunordered(a, b)) [[unlikely]]
        RaiseInvalidOperation();
    return a == b;
}

// True for every encoding with the largest exponent but infinity's: quiet and
// signalling NaNs, and the pseudo-NaNs and pseudo-infinities the unit
// rejects. Read from the bits, so that no flag is raised: the x87 compare
// behind std::isnan raises invalid operation for all but a quiet NaN.
// Inline and by reference, so that the bits are read where x lies: a pass
// looks at every position.
inline bool IsNaNEncoding(const long double& x)
{
    const TExtendedFields f = FieldsAt(x);
    return (f.SignAndExponent & ExtendedExponentBits) == ExtendedExponentBits
        && f.Significand != ExtendedIntegerBit;
}

// A distance that is NaN is an invalid operation, whatever law it enters.
inline long double CheckedDistance(long double q)
{
    if (std::isnan(q)) [[unlikely]]
        RaiseInvalidOperation();
    return q;
}

// The value the arithmetic uses. A pseudo-denormal (exponent 0 with the
// integer bit set) is read by the x87 unit as if its exponent were 1, while
// the C library's printing drops the integer bit; this returns the same
// value in its normal encoding, and every other value unchanged.
long double ArithmeticValue(long double x);

/*
 * Uses the sticky floating point status flags as the record of faults, and reads extended reals by
 * their bits. A caller clears the flags, computes, then tests or throws; without the clear, an
 * earlier fault would count as new. The two encoding functions copy bytes instead of calculating.
 */
#include "FloatingPoint.h"

#include "Errors.h"

#include <cfenv>
#include <cstdint>
#include <cstring>

namespace {
constexpr int FaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// The 80 bits of an extended real: the significand with its explicit
// integer bit, then sign and exponent.
constexpr std::uint64_t IntegerBit = std::uint64_t { 1 } << 63;
constexpr std::uint16_t ExponentBits = 0x7fff;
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
    // Read before the clear, since the choice of message below still needs the flags.
    const int raised = std::fetestexcept(FaultFlags);
    if (raised == 0) return;
    ClearFloatingPointFaults();
    // Of several raised flags one is reported: invalid first, overflow last.
    if (raised & FE_INVALID) throw TFloatingPointError("Invalid floating point operation");
    if (raised & FE_DIVBYZERO) throw TFloatingPointError("Floating point division by zero");
    throw TFloatingPointError("Floating point overflow");
}

void RaiseInvalidOperation()
{
    std::feraiseexcept(FE_INVALID);
}

bool IsNaNEncoding(long double x)
{
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&x) + 8, sizeof signAndExponent);
    // Infinity's significand is the integer bit alone, whatever the sign.
    return (signAndExponent & ExponentBits) == ExponentBits && significand != IntegerBit;
}

long double ArithmeticValue(long double x)
{
    static_assert(sizeof(long double) >= 10, "an extended real takes 10 bytes");
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&x) + 8, sizeof signAndExponent);
    // Zeros and true denormals have the integer bit clear and return here.
    if ((signAndExponent & ExponentBits) != 0 || (significand & IntegerBit) == 0) return x;
    // Exponent 1 is worth what the unit reads exponent 0 as, 2^-16382.
    long double normal = x;
    // The exponent is 0 here, so this makes it 1 and keeps the sign: 0x8000 becomes 0x8001.
    const std::uint16_t raised = signAndExponent | 1u;
    std::memcpy(reinterpret_cast<char*>(&normal) + 8, &raised, sizeof raised);
    return normal;
}

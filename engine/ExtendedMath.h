#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// e^x in extended precision, within 0.55 ulp of the exact value (the tests
// measure it against MPFR), without the slow x87 transcendental instructions
// that glibc's expl takes. Near the ends of the range, and for infinities and
// NaN, it is expl: overflow raises the overflow fault as before, underflow
// stays silent. Defined below, so that the loops of the laws keep their
// values in the x87 registers instead of storing them around a call.
inline long double ExpExt(long double x);

// e^x = 2^m * 2^(j/128) * e^r, with x = (128m + j) * ln 2 / 128 + r and
// |r| <= ln 2 / 256: a table gives 2^(j/128) to 106 bits, a polynomial gives
// e^r - 1, and 2^m is an exact scale. Every constant is a double: the x87
// unit loads a double far faster than an extended real, and a pair of
// doubles carries more bits than one extended real would.

// Up to here e^x is a normal number and n = 128m + j stays below 2^21.
inline constexpr long double ExpKernelLimit = 11300.0L;

// Added to x * 128 / ln 2, it leaves the nearest integer n: its last place is
// worth 1, and the significand reads 0xC000000000000000 + n.
inline constexpr long double ExpShifter = 0x1.8p63L;
inline constexpr std::uint64_t ExpShifterSignificand = 0xC000000000000000u;

// From make-exp-table (engine/tests/MakeExpTable.cpp): 128 / ln 2, and
// ln 2 / 128 in two parts. The first has 42 bits, so its product with n is
// exact, and so is x less the product, the two being within a factor of 2.
inline constexpr double ExpInvStep = 0x1.71547652b82fep+7;
inline constexpr double ExpStepHi = 0x1.62e42fefa38p-8;
inline constexpr double ExpStepLo = 0x1.ef35793c7673p-52;

// 1/k! for e^r - 1 up to r^6: on |r| <= ln 2 / 256 the first term left out,
// r^7/7!, is below 2^-71, and 1/k! rounded to a double costs less still.
inline constexpr double ExpC3 = 1.0 / 6.0;
inline constexpr double ExpC4 = 1.0 / 24.0;
inline constexpr double ExpC5 = 1.0 / 120.0;
inline constexpr double ExpC6 = 1.0 / 720.0;

// A double's exponent reaches far enough for the m of every argument but the
// largest; scaling by a power of 2 is exact either way.
inline constexpr std::int64_t ExpDoubleScaleLimit = 1000;

struct TExpSplit {
    double Hi;
    double Lo;
};

// 2^(j/128) rounded to a double, and the rest, rounded.
extern const TExpSplit ExpPowersOfTwo[128];

// The rare ends: expl itself, and y * 2^m beyond a double's exponents.
[[gnu::cold]] long double ExpFar(long double x);
[[gnu::cold]] long double ExpFarScale(long double y, std::int64_t m);

inline long double ExpExt(long double x)
{
    // Quiet for NaN, which goes to expl with the infinities.
    if (!std::isless(std::fabs(x), ExpKernelLimit)) [[unlikely]]
        return ExpFar(x);
    const long double shifted = x * ExpInvStep + ExpShifter;
    std::uint64_t significand;
    std::memcpy(&significand, &shifted, sizeof significand);
    const auto n = static_cast<std::int64_t>(significand - ExpShifterSignificand);
    const long double nr = shifted - ExpShifter;
    const long double r = (x - nr * ExpStepHi) - nr * ExpStepLo;
    const long double r2 = r * r;
    const long double p = r + r2 * ((0.5L + r * ExpC3) + r2 * ((ExpC4 + r * ExpC5) + r2 * ExpC6));
    const TExpSplit& t = ExpPowersOfTwo[n & 127];
    const long double hi = t.Hi;
    // 2^(j/128) * (1 + p), with hi added last so that only the sum rounds.
    const long double y = hi + ((hi + t.Lo) * p + t.Lo);
    const std::int64_t m = n >> 7;
    if (m < -ExpDoubleScaleLimit || m > ExpDoubleScaleLimit) [[unlikely]]
        return ExpFarScale(y, m);
    const std::uint64_t scaleBits = static_cast<std::uint64_t>(m + 1023) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return y * scale;
}

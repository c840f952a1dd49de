#pragma once

#include "ExpConstants.h"
#include "ExtendedReal.h"
#include "Lanes.h"

#include <cmath>
#include <cstdint>

// e^x: ExpExt for one extended real, and below it ExpLanes, its kernel in
// pairs of doubles for one argument or four lanes, with ExpBatch.

// e^x of x = Hi + Lo as a pair of doubles, within about 2^-71 of the exact
// value relative to it, so that one rounding to an extended real is within
// 0.51 ulp. e^x = 2^m * 2^(j/512) * e^r with x = (512m + j) * ln 2 / 512 + r
// and |r| <= ln 2 / 1024: a table gives 2^(j/512), a short polynomial e^r,
// and 2^m is an exact scale built in the exponent's bits.

// The lanes' range. At its low end e^x is about 2^-938, so the pair's lower
// part, some 2^-54 of it, is still a normal double, and so is 2^m; at its
// high end e^x is about 2^1010, and n = 512m + j stays below 2^19. Below
// 2^-500 in magnitude, where e^x rounds to 1 or to the extended real just
// below it, the kernel takes nothing but zero (exactly 1): so r^2 stays
// normal, and ToDoublePair, which fails below 2^-959, exact.
inline constexpr long double ExpLanesLow = -650.0L;
inline constexpr long double ExpLanesHigh = 700.0L;
inline constexpr long double ExpLanesTiny = 0x1p-500L;

// True where ExpLanes applies: there ToDoublePair(x) is exact and raises no
// flag, and both parts of the result are normal doubles (or 0). False for NaN.
inline bool ExpInLanes(long double x)
{
    return std::isgreater(x, ExpLanesLow) && std::isless(x, ExpLanesHigh)
        && (std::isgreaterequal(std::fabs(x), ExpLanesTiny) || x == 0.0L);
}

// ExpLanesInvStep, ExpLanesStepHi and ExpLanesStepLo (ExpConstants.h): 512 /
// ln 2, and ln 2 / 512 in two parts; the first has 34 bits, so that n times
// it is exact.

inline constexpr int ExpLanesTableSize = 512;

// Added to x * 512 / ln 2, it leaves n, the nearest integer, in the last
// bits of the sum's significand, offset so that they read j in the lowest 9
// and m + 1023, a double's biased exponent, in the next 11.
inline constexpr double ExpLanesShifter = 0x1.8p52 + 1023.0 * ExpLanesTableSize;
inline constexpr std::int64_t ExpLanesIndexBits = ExpLanesTableSize - 1;
inline constexpr std::int64_t ExpLanesScaleBits = std::int64_t { 0x7ff } << 9;
inline constexpr int ExpLanesScaleShift = 52 - 9;

// Added to a below 2^-9 in magnitude and taken away again, it leaves a
// rounded to a multiple of 2^-26, with at most 17 significant bits.
inline constexpr double ExpLanesSplitter = 0x1.8p26;

// 1/k! for e^r - 1 - r up to r^5: on |r| <= ln 2 / 1024 the first term left
// out, r^6/6!, is below 2^-72.
inline constexpr double ExpLanesC3 = 1.0 / 6.0;
inline constexpr double ExpLanesC4 = 1.0 / 24.0;
inline constexpr double ExpLanesC5 = 1.0 / 120.0;

struct TExpLanesEntry {
    // 2^(j/512) rounded to 27 bits, and the rest rounded to a double.
    double Hi;
    double Lo;
};

extern const TExpLanesEntry ExpLanesPowersOfTwo[ExpLanesTableSize];

// Always inline: in ExpExt a call would store and reload every x87 register.
template <class V> [[gnu::always_inline]] inline TDoublePair<V> ExpLanes(TDoublePair<V> x)
{
    using TW = TWords<V>;
    const V shifted = x.Hi * ExpLanesInvStep + ExpLanesShifter;
    const TW bits = Words(shifted);
    const V n = shifted - ExpLanesShifter;
    // r = a + t. n * StepHi is exact, and so is a: x.Hi and n * StepHi are
    // within a factor of 2 (or n is 0). t is a rounded sum far below a.
    const V a = x.Hi - n * ExpLanesStepHi;
    const V t = x.Lo - n * ExpLanesStepLo;
    // e^r - 1 - r = r2 (1/2 + r/6) + r2^2 (1/24 + r/120), from r rounded:
    // that rounding moves it by some 2^-75.
    const V r = a + t;
    const V r2 = r * r;
    // a to a multiple of 2^-26: its product with the table's 27-bit part,
    // a multiple of 2^-26 in [1, 2), is exact, and so is their sum.
    const V aHi = (a + ExpLanesSplitter) - ExpLanesSplitter;
    // The table's 2^(j/512) times 2^m, exactly: scaled before the sums
    // rather than after, for the result waits on the last operation.
    const TW j = bits & ExpLanesIndexBits;
    const V scale = FromWords((bits & ExpLanesScaleBits) << ExpLanesScaleShift);
    const V tHi = Lookup(ExpLanesPowersOfTwo, j, &TExpLanesEntry::Hi) * scale;
    const V tLo = Lookup(ExpLanesPowersOfTwo, j, &TExpLanesEntry::Lo) * scale;
    // 2^m 2^(j/512) e^r = tHi (1 + aHi) + tHi (a - aHi + t) + tLo (1 + r)
    // + (tHi + tLo)(e^r - 1 - r): the first exactly, the rest some 2^-21 of
    // it at most, summed in the order that waits least on the polynomial.
    const V tq2 = (tHi + tLo) * r2;
    const V tq = tq2 * (0.5 + r * ExpLanesC3);
    const V tq4 = (tq2 * r2) * (ExpLanesC4 + r * ExpLanesC5);
    const V tail = (tLo * (1.0 + r) + tq) + (tHi * ((a - aHi) + t) + tq4);
    return FastTwoSum(tHi + tHi * aHi, tail);
}

// Below the lanes' tiny end, also on a pair's high part, e^x rounds to 1,
// exactly what ExpLanes gives for 0: a batch may take such an argument as 0
// rather than leave it to ExpExt one by one. Far partners' weights have
// such arguments.
inline constexpr double ExpRoundsToOneBelow = static_cast<double>(ExpLanesTiny);

// e^x of every argument i in [0, n), each of which has ExpInLanes: lane for
// lane what ExpLanes<double> gives. It raises no underflow: every result is a
// normal double.
void ExpBatch(const double* hi, const double* lo, double* outHi, double* outLo, int n);

// e^x in extended precision, within 0.51 ulp of the exact value (the tests
// measure it against MPFR), without the slow x87 transcendental instructions
// that glibc's expl takes. Where ExpInLanes holds it is the lane kernel, as
// in the pass's batches, so that the two agree bit for bit. Elsewhere the
// extended kernel below takes every finite result, the denormal ones too,
// rounded once; it overflows to infinity with the overflow fault, and
// underflow stays silent. Only the arguments beyond both ends, the
// infinities and NaN go to expl, whose results there are exact. Defined
// below, so that the loops of the laws keep their values in the x87
// registers instead of storing them around a call.
inline long double ExpExt(long double x);

// e^x = 2^m * 2^(j/128) * e^r, with x = (128m + j) * ln 2 / 128 + r and
// |r| <= ln 2 / 256: a table gives 2^(j/128) to 106 bits, a polynomial gives
// e^r - 1, and 2^m is an exact scale. Every constant is a double: the x87
// unit loads a double far faster than an extended real, and a pair of
// doubles carries more bits than one extended real would.

// The kernel's range: from where e^x is below half the smallest denormal
// (-11399.5) to beyond where it overflows (11356.5). n = 128m + j stays
// below 2^21 + 2^16, so that n times the step's 42-bit first part is exact.
inline constexpr long double ExpKernelLimit = 11400.0L;

// Added to x * 128 / ln 2, it leaves the nearest integer n: its last place is
// worth 1, and the significand reads 0xC000000000000000 + n.
inline constexpr long double ExpShifter = 0x1.8p63L;
inline constexpr std::uint64_t ExpShifterSignificand = 0xC000000000000000u;

// ExpInvStep, ExpStepHi and ExpStepLo (ExpConstants.h): 128 / ln 2, and
// ln 2 / 128 in two parts. The first has 42 bits, so its product with n is
// exact, and so is x less the product, the two being within a factor of 2.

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

// The rare ends: expl itself, and (hi + tail) * 2^m beyond a double's
// exponents, rounded once also where the result is denormal.
[[gnu::cold]] long double ExpFar(long double x);
[[gnu::cold]] long double ExpFarScale(long double hi, long double tail, std::int64_t m);

inline long double ExpExt(long double x)
{
    if (ExpInLanes(x)) return FromDoublePair(ExpLanes(ToDoublePair(x)));
    // Quiet for NaN, which goes to expl with the infinities.
    if (!std::isless(std::fabs(x), ExpKernelLimit)) [[unlikely]]
        return ExpFar(x);
    const long double shifted = x * ExpInvStep + ExpShifter;
    const auto n = static_cast<std::int64_t>(Fields(shifted).Significand - ExpShifterSignificand);
    const long double nr = shifted - ExpShifter;
    const long double r = (x - nr * ExpStepHi) - nr * ExpStepLo;
    const long double r2 = r * r;
    const long double p = r + r2 * ((0.5L + r * ExpC3) + r2 * ((ExpC4 + r * ExpC5) + r2 * ExpC6));
    const TExpSplit& t = ExpPowersOfTwo[n & 127];
    const long double hi = t.Hi;
    // 2^(j/128) * (1 + p), with hi added last so that only the sum rounds.
    const long double tail = (hi + t.Lo) * p + t.Lo;
    const std::int64_t m = n >> 7;
    if (m < -ExpDoubleScaleLimit || m > ExpDoubleScaleLimit) [[unlikely]] {
        // Two exact scales by doubles reach twice as far, and the results
        // there are normal; only the rest needs the call.
        if (m < -2 * ExpDoubleScaleLimit || m > 2 * ExpDoubleScaleLimit)
            return ExpFarScale(hi, tail, m);
        const std::int64_t half = m / 2;
        return ((hi + tail) * FromWords((half + 1023) << 52)) * FromWords((m - half + 1023) << 52);
    }
    return (hi + tail) * FromWords((m + 1023) << 52);
}

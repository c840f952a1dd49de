#pragma once

#include "Lanes.h"

#include <cmath>
#include <cstdint>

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

// From make-math-tables (engine/tests/MakeMathTables.cpp): 512 / ln 2, and
// ln 2 / 512 in two parts; the first has 34 bits, so that n times it is exact.
inline constexpr double ExpLanesInvStep = 0x1.71547652b82fep+9;
inline constexpr double ExpLanesStepHi = 0x1.62e42fef8p-10;
inline constexpr double ExpLanesStepLo = 0x1.1cf79abc9e3b4p-45;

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

// e^x of every argument i in [0, n), each of which has ExpInLanes: lane for
// lane what ExpLanes<double> gives.
void ExpBatch(const double* hi, const double* lo, double* outHi, double* outLo, int n);

#pragma once

#include "ExtendedReal.h"
#include "Lanes.h"
#include "SinCosConstants.h"

#include <cmath>
#include <cstdint>

// sin x and cos x: SinCosExt for one extended real, and below it
// SinCosLanes, its kernel in pairs of doubles for one argument or four lanes,
// with SinCosBatch; SinExt and CosExt as the program uses them.

// Sine and cosine of x = Hi + Lo together, each as a pair of doubles within
// about 2^-69 of the exact value relative to it, near the zeros too, so that
// one rounding to an extended real is within 0.51 ulp (as the tests measure
// it). x = n pi/64 + r with
// |r| <= pi/128: a table gives sin and cos of (n mod 128) pi/64, polynomials
// sin r and cos r - 1, and the sums of angles join them.

// The lanes' range. Below it sin x rounds to x and cos x to 1; within it n
// has at most 21 bits; beyond it the far reduction takes over.
inline constexpr long double SinCosLanesLow = 0x1p-32L;
inline constexpr long double SinCosLanesHigh = 0x1p16L;

// True where SinCosLanes applies: there ToDoublePair(x) is exact and raises
// no flag, and every part of the results is a normal double (or 0). False
// for NaN and the infinities.
inline bool SinCosInLanes(long double x)
{
    const long double size = std::fabs(x);
    return std::isless(size, SinCosLanesHigh) && std::isgreaterequal(size, SinCosLanesLow);
}

// SinCosLanesInvStep and SinCosLanesStep1 to 4 (SinCosConstants.h): 64/pi,
// and pi/64 in three parts of 31 bits and the rest.

inline constexpr int SinCosLanesTableSize = 128;

// Added to x * 64/pi, it leaves n, the nearest integer, in the last bits of
// the sum's significand, as two's complement: the lowest 7 are n mod 128.
inline constexpr double SinCosLanesShifter = 0x1.8p52;
inline constexpr std::int64_t SinCosLanesIndexBits = SinCosLanesTableSize - 1;

// Clear a double's lowest bits, leaving 26, 16 and 8 significant bits.
inline constexpr std::int64_t SinCosLanesKeep26 = -(std::int64_t { 1 } << 27);
inline constexpr std::int64_t SinCosLanesKeep16 = -(std::int64_t { 1 } << 37);
inline constexpr std::int64_t SinCosLanesKeep8 = -(std::int64_t { 1 } << 45);

// sin r - r and cos r - 1 up to r^9 and r^8: on |r| <= pi/128 the first
// terms left out are below 2^-75 relative. -1/6 is split after 8 bits, so
// that its product with the cube of 8 bits of r, and that product times the
// table's 21 bits, are exact.
inline constexpr double SinCosLanesS3Hi = -0x1.56p-3;
inline constexpr double SinCosLanesS3Lo = static_cast<double>(-1.0L / 6.0L - SinCosLanesS3Hi);
inline constexpr double SinCosLanesS5 = 1.0 / 120.0;
inline constexpr double SinCosLanesS7 = -1.0 / 5040.0;
inline constexpr double SinCosLanesS9 = 1.0 / 362880.0;
inline constexpr double SinCosLanesC4 = 1.0 / 24.0;
inline constexpr double SinCosLanesC6 = -1.0 / 720.0;
inline constexpr double SinCosLanesC8 = 1.0 / 40320.0;

struct TSinCosLanesEntry {
    // sin(j pi/64) rounded to 21 bits, and the rest rounded to a double; the
    // same for the cosine. Exactly 0 where they vanish.
    double Sin1;
    double SinRest;
    double Cos1;
    double CosRest;
};

// Hidden, so that code built for the Python module reaches it directly
// rather than through the global offset table.
[[gnu::visibility("hidden")]] extern const TSinCosLanesEntry SinCosLanesTable[SinCosLanesTableSize];

template <class V> struct TSinCosPairs {
    TDoublePair<V> Sin;
    TDoublePair<V> Cos;
};

template <class V> [[gnu::always_inline]] inline V SinCosLanesCut(V v, std::int64_t mask)
{
    return FromWords(Words(v) & mask);
}

template <class V> [[gnu::always_inline]] inline TSinCosPairs<V> SinCosLanes(TDoublePair<V> x)
{
    const V shifted = x.Hi * SinCosLanesInvStep + SinCosLanesShifter;
    const auto j = Words(shifted) & SinCosLanesIndexBits;
    const V n = shifted - SinCosLanesShifter;
    // r = x - n pi/64. n times each 31-bit part is exact, and so is a: x.Hi
    // and n * Step1 are within a factor of 2, or n is 0. So is t: where n is
    // not 0, x.Lo and n * Step2 are multiples of 2^-69 below 2^-18. Each
    // further term is a multiple of a power of 2 that the sum so far is a
    // multiple of too, and below 2^52 of it: where a sum is not exact, the
    // sum so far is the larger, so that FastTwoSum holds. Near the zeros of
    // sin and cos the sums are exact up to the last term.
    const V a = x.Hi - n * SinCosLanesStep1;
    const V t = x.Lo - n * SinCosLanesStep2;
    const TDoublePair<V> s2 = FastTwoSum(a, t);
    const TDoublePair<V> s3 = FastTwoSum(s2.Hi, n * -SinCosLanesStep3);
    // r = s3.Hi + its rest: that is at most some 2^-51 of s3.Hi, small
    // enough for all that follows without being brought below half an ulp.
    const TDoublePair<V> r { s3.Hi, (s2.Lo + s3.Lo) + n * -SinCosLanesStep4 };

    // Short parts of r, cut from its significand, whose products below are
    // exact: rA times the table's 21 bits, rQ^2 times them, and rC^3 times
    // the 8 bits of -1/6 and the table's 21 bits.
    const V rA = SinCosLanesCut(r.Hi, SinCosLanesKeep26);
    const V rQ = SinCosLanesCut(r.Hi, SinCosLanesKeep16);
    const V rC = SinCosLanesCut(r.Hi, SinCosLanesKeep8);
    const V rT = (r.Hi - rA) + r.Lo;
    const V r2 = r.Hi * r.Hi;
    // cos r - 1 = q + cRest, q = -rQ^2/2 exactly; r^2 - rQ^2 = (r - rQ)(r + rQ).
    const V q = (rQ * rQ) * -0.5;
    const V cRest = (((r.Hi - rQ) + r.Lo) * (r.Hi + rQ)) * -0.5
        + (r2 * r2) * (SinCosLanesC4 + r2 * (SinCosLanesC6 + r2 * SinCosLanesC8));
    // sin r - r = k + sRest, k = S3Hi rC^3 exactly; r^3 - rC^3 = d (3 r rC + d^2), d = r - rC.
    const V k = ((rC * rC) * rC) * SinCosLanesS3Hi;
    const V rD = (r.Hi - rC) + r.Lo;
    const V sRest = (rD * ((rC * r.Hi) * 3.0 + rD * rD)) * SinCosLanesS3Hi
        + (r2 * r.Hi)
            * (SinCosLanesS3Lo + r2 * (SinCosLanesS5 + r2 * (SinCosLanesS7 + r2 * SinCosLanesS9)));
    // sin r - rA - k, and cos r and sin r to a double, for the table's rests.
    const V rTail = rT + sRest;
    const V cosR = 1.0 + (q + cRest);
    const V sinR = r.Hi + (k + sRest);

    const V s1 = Lookup(SinCosLanesTable, j, &TSinCosLanesEntry::Sin1);
    const V sRestT = Lookup(SinCosLanesTable, j, &TSinCosLanesEntry::SinRest);
    const V c1 = Lookup(SinCosLanesTable, j, &TSinCosLanesEntry::Cos1);
    const V cRestT = Lookup(SinCosLanesTable, j, &TSinCosLanesEntry::CosRest);

    // sin x = S cos r + C sin r. The first four terms exactly: h, their sum
    // rounded, and e, what rounding left out. Each difference and sum in e is
    // exact: S1 - h by Sterbenz's lemma (or S1 is 0), and each further one a
    // multiple of the smallest step of its terms, and far below 2^53 of it.
    // The rest is some 2^-18 of the result, its largest terms last.
    const V sinP1 = c1 * rA;
    const V sinP2 = s1 * q;
    const V sinP3 = c1 * k;
    const V sinH = ((s1 + sinP1) + sinP2) + sinP3;
    const V sinE = (((s1 - sinH) + sinP1) + sinP2) + sinP3;
    const V sinRest = ((sRestT * cosR + cRestT * sinR) + s1 * cRest) + c1 * rTail;
    // cos x = C cos r - S sin r, the same way.
    const V cosP1 = s1 * rA;
    const V cosP2 = c1 * q;
    const V cosP3 = s1 * k;
    const V cosH = ((c1 - cosP1) + cosP2) - cosP3;
    const V cosE = (((c1 - cosH) - cosP1) + cosP2) - cosP3;
    const V cosRest = ((cRestT * cosR - sRestT * sinR) + c1 * cRest) - s1 * rTail;
    return { FastTwoSum(sinH, sinE + sinRest), FastTwoSum(cosH, cosE + cosRest) };
}

// sin x and cos x of every argument i in [0, n), each of which has
// SinCosInLanes: lane for lane what SinCosLanes<double> gives.
void SinCosBatch(const double* hi, const double* lo, double* sinHi, double* sinLo, double* cosHi,
    double* cosLo, int n);

struct TSinCos {
    long double Sin;
    long double Cos;
};

// Sine and cosine of one argument together, each within 0.51 ulp of the
// exact value (as the tests measure it), without the slow x87 instructions. The argument is reduced
// correctly up to 2^63; from there on, and for infinities and NaN, the
// results are glibc's sinl and cosl, with their faults.
inline TSinCos SinCosExt(long double x);

// Arguments from SinCosLanesLow to SinCosLanesHigh in magnitude go to the
// lanes' kernel (above), the others to the far reduction below. Its
// kernel takes x = n pi/64 + r, |r| <= pi/128 or a little more: a table gives sin and cos of (n mod
// 128) pi/64, polynomials sin r and cos r, and the sums of angles join them. r is carried in two
// parts, and the products of its larger part with the table are made exact, for where the result is
// near a small r the last bit depends on every bit of r.

inline constexpr long double TrigFarLimit = 0x1p63L;
// Below this, sin x rounds to x and cos x to 1, and zero keeps its sign.
inline constexpr long double TrigTinyLimit = SinCosLanesLow;

// TrigFarStep1 to 3 (SinCosConstants.h): pi/64 for the far reduction, two
// parts of 32 bits and the rest.

// Splits a significand into halves of 32 bits (Veltkamp).
inline constexpr double TrigSplitter = 0x1p32 + 1.0;

// sin r - r and cos r - 1 with the lanes' coefficients, but for -1/6: a sum
// of two doubles, for a double's rounding of it would show in r^3/6.
inline constexpr double TrigS3Hi = -1.0 / 6.0;
inline constexpr double TrigS3Lo = static_cast<double>(-1.0L / 6.0L - TrigS3Hi);

struct TTrigEntry {
    // sin(j pi/64) rounded to 32 bits, so that its product with a 32-bit
    // part of r is exact, and the rest; the same for the cosine.
    double Sin1;
    double SinRest;
    double Cos1;
    double CosRest;
};

extern const TTrigEntry TrigTable[128];

// 64/pi * 2^315, cut to an integer, in five words from the highest.
extern const std::uint64_t TrigInvStepBits[5];

// The far reduction, and glibc beyond it.
[[gnu::cold]] TSinCos SinCosFar(long double x);

// sin and cos of j pi/64 + rHi + rLo, with |rLo| far below an ulp of rHi.
// Written in the order that keeps fewest values alive: the x87 unit has 8
// registers, and every value spilled to memory costs more than reloading a
// table entry.
inline TSinCos SinCosKernel(std::uint64_t j, long double rHi, long double rLo)
{
    const TTrigEntry& t = TrigTable[j & 127];
    const long double split = rHi * TrigSplitter;
    const long double rA = split - (split - rHi);
    const long double r2 = rHi * rHi;
    // cos r - 1, and sin r - rA.
    const long double cosPart
        = r2 * (-0.5L + r2 * (SinCosLanesC4 + r2 * (SinCosLanesC6 + r2 * SinCosLanesC8)))
        - rHi * rLo;
    const long double tail = ((rHi - rA) + rLo)
        + (rHi * r2)
            * (TrigS3Hi
                + (TrigS3Lo + r2 * (SinCosLanesS5 + r2 * (SinCosLanesS7 + r2 * SinCosLanesS9))));
    // sin x = S cos r + C sin r: S + C rA exactly, as a sum and its error.
    // The rests are 2^-32 of the values: too large to leave out of the
    // products with the small terms.
    const long double sinA = static_cast<long double>(t.Sin1) + t.SinRest;
    const long double cosA = static_cast<long double>(t.Cos1) + t.CosRest;
    const long double sinHead = t.Cos1 * rA;
    const long double sinHi = t.Sin1 + sinHead;
    const long double sinLo = ((t.Sin1 - sinHi) + sinHead)
        + ((t.SinRest + sinA * cosPart) + (cosA * tail + t.CosRest * rA));
    const long double sinX = sinHi + sinLo;
    // cos x = C cos r - S sin r.
    const long double cosHead = t.Sin1 * rA;
    const long double cosHi = t.Cos1 - cosHead;
    const long double cosLo = ((t.Cos1 - cosHi) - cosHead)
        + ((t.CosRest + cosA * cosPart) - (sinA * tail + t.SinRest * rA));
    return { sinX, cosHi + cosLo };
}

inline TSinCos SinCosExt(long double x)
{
    if (SinCosInLanes(x)) [[likely]] {
        const TSinCosPairs<double> y = SinCosLanes(ToDoublePair(x));
        return { FromDoublePair(y.Sin), FromDoublePair(y.Cos) };
    }
    // Quiet for NaN, which goes to sinl and cosl with the infinities.
    return SinCosFar(x);
}

// Arguments of this magnitude or more have a sine and a cosine of 0.
inline constexpr long double TrigZeroLimit = 0x1p63L;

// Sine and cosine in extended precision as the program uses them: arguments
// of magnitude 2^63 or more count as 0.
inline TSinCos SinCosOrZero(long double x)
{
    if (std::fabs(x) >= TrigZeroLimit) return { 0.0L, 0.0L };
    return SinCosExt(x);
}

inline long double SinExt(long double x)
{
    return SinCosOrZero(x).Sin;
}

inline long double CosExt(long double x)
{
    return SinCosOrZero(x).Cos;
}

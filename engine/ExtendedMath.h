#pragma once

#include "ExpLanes.h"
#include "Lanes.h"
#include "LogLanes.h"
#include "SinCosLanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// e^x in extended precision, within 0.55 ulp of the exact value (the tests
// measure it against MPFR), without the slow x87 transcendental instructions
// that glibc's expl takes. Where ExpInLanes holds it is the lane kernel, as
// in the pass's batches, so that the two agree bit for bit. Near the ends of
// the range, and for infinities and NaN, it is expl: overflow raises the
// overflow fault as before, underflow stays silent. Defined below, so that
// the loops of the laws keep their values in the x87 registers instead of
// storing them around a call.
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

// From make-math-tables (engine/tests/MakeMathTables.cpp): 128 / ln 2, and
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
    if (ExpInLanes(x)) return FromDoublePair(ExpLanes(ToDoublePair(x)));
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

// ln x in extended precision, within 0.55 ulp of the exact value, without
// the slow x87 logarithm instruction: in pairs of doubles where the lanes
// take x, as the shared pass does, else in extended reals (below). Zero,
// negative numbers, infinities and NaN go to logl, so that they give its
// results and raise its faults: division by zero for ln 0, invalid
// operation for ln of a negative number.
inline long double LogExt(long double x);

// ln x = e ln 2 + ln m, m = x / 2^e in [1, 2), and ln m = ln(1 + r) - ln c,
// r = m c - 1, where the table's c is close to 1 / m and has only 9 bits:
// then r is exact, and the only rounding that matters is the last one.

struct TLogEntry {
    // c * 2^-63: scales the significand's distance from F, the entry's
    // centre, in units of 2^-63.
    double Scale;
    // F c - 1, exact.
    double Offset;
    // -ln c, less ln 2 from F = sqrt 2 on: a multiple of 2^-50, so that its
    // sum with e ln 2 is exact, and the rest.
    double LnHi;
    double LnLo;
};

// Entry j for m near F = 1 + j/128.
extern const TLogEntry LogTable[129];

// From this entry on, m stands for m/2 and e for e + 1, so that ln x near 1
// is the small r alone and never a difference of nearly equal terms.
inline constexpr unsigned LogFirstHalved = 54;

// ln 2 as a multiple of 2^-50, so that e times it is exact, and the rest.
inline constexpr double LogLn2Hi = 0x1.62e42fefa39fp-1;
inline constexpr double LogLn2Lo = -0x1.950d871319ffp-54;

// (-1)^(k+1)/k for ln(1 + r) - r up to r^10: on |r| < 2^-7.4 the first term
// left out, r^11/11, is below 2^-84. 1/3 carries more bits than a double, for
// r^3/3 is large enough that a double's rounding of 1/3 would show.
inline constexpr long double LogC3 = 1.0L / 3.0L;
inline constexpr double LogC4 = -1.0 / 4.0;
inline constexpr double LogC5 = 1.0 / 5.0;
inline constexpr double LogC6 = -1.0 / 6.0;
inline constexpr double LogC7 = 1.0 / 7.0;
inline constexpr double LogC8 = -1.0 / 8.0;
inline constexpr double LogC9 = 1.0 / 9.0;
inline constexpr double LogC10 = -1.0 / 10.0;

inline constexpr std::uint64_t LogIntegerBit = 0x8000000000000000u;

// Denormals, scaled into the kernel; every other argument outside it to logl.
[[gnu::cold]] long double LogFar(long double x);

// ln(significand * 2^(exponent - 63)) for a significand with its top bit set.
inline long double LogKernel(std::uint64_t significand, std::int64_t exponent)
{
    const std::uint64_t fraction = significand - LogIntegerBit;
    const auto j = static_cast<unsigned>((fraction + (std::uint64_t { 1 } << 55)) >> 56);
    const TLogEntry& t = LogTable[j];
    // m - F in units of 2^-63, at most 2^55 either way; taken modulo 2^64,
    // so that F = 2 needs no case of its own.
    const auto u = static_cast<std::int64_t>(fraction - (static_cast<std::uint64_t>(j) << 56));
    const auto e = static_cast<long double>(exponent + (j >= LogFirstHalved ? 1 : 0));
    const long double r = static_cast<long double>(u) * t.Scale + t.Offset;
    const long double hi = e * LogLn2Hi + t.LnHi;
    // hi + r and its rounding error: |hi| > |r| unless hi is 0.
    const long double s = hi + r;
    const long double sError = (hi - s) + r;
    const long double r2 = r * r;
    const long double r4 = r2 * r2;
    const long double q = (-0.5L + r * LogC3) + r2 * (LogC4 + r * LogC5)
        + r4 * ((LogC6 + r * LogC7) + r2 * (LogC8 + r * LogC9) + r4 * LogC10);
    return s + (sError + ((e * LogLn2Lo + t.LnLo) + r2 * q));
}

inline long double LogExt(long double x)
{
    if (LogInLanes(x)) return FromDoublePair(LogLanes(ToDoublePair(x)));
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + sizeof significand,
        sizeof signAndExponent);
    // Positive normal numbers only; a set sign, a zero exponent (zero and
    // the denormals) and the largest (infinities and NaN) go elsewhere, and
    // so does a significand without its integer bit.
    if (signAndExponent - 1u >= 0x7ffeu || (significand & LogIntegerBit) == 0) [[unlikely]]
        return LogFar(x);
    return LogKernel(significand, static_cast<std::int64_t>(signAndExponent) - 16383);
}

struct TSinCos {
    long double Sin;
    long double Cos;
};

// Sine and cosine of one argument together, each within 0.6 ulp of the
// exact value, without the slow x87 instructions. The argument is reduced
// correctly up to 2^63; from there on, and for infinities and NaN, the
// results are glibc's sinl and cosl, with their faults.
inline TSinCos SinCosExt(long double x);

// Arguments from SinCosLanesLow to SinCosLanesHigh in magnitude go to the
// lanes' kernel (SinCosLanes.h), the others to the far reduction below. Its
// kernel takes x = n pi/64 + r, |r| <= pi/128 or a little more: a table gives sin and cos of (n mod
// 128) pi/64, polynomials sin r and cos r, and the sums of angles join them. r is carried in two
// parts, and the products of its larger part with the table are made exact, for where the result is
// near a small r the last bit depends on every bit of r.

inline constexpr long double TrigFarLimit = 0x1p63L;
// Below this, sin x rounds to x and cos x to 1, and zero keeps its sign.
inline constexpr long double TrigTinyLimit = SinCosLanesLow;

// pi/64 for the far reduction: two parts of 32 bits and the rest.
inline constexpr double TrigFarStep1 = 0x1.921fb544p-5;
inline constexpr double TrigFarStep2 = 0x1.0b4611a6p-39;
inline constexpr double TrigFarStep3 = 0x1.3198a2e037073p-74;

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

// x to the power y, always as exp(y * ln x), also for the exponents 1 and 2.
inline long double Power(long double x, long double y)
{
    return ExpExt(y * LogExt(x));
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

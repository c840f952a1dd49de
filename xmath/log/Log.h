#pragma once

#include "ExtendedReal.h"
#include "Lanes.h"
#include "LogConstants.h"

#include <cmath>
#include <cstdint>

// ln x: LogExt for one extended real, and below it LogLanes, its kernel in
// pairs of doubles for one argument or four lanes, with LogBatch.

// ln x for x = Hi + Lo in pairs of doubles, four lanes side by side, to
// about 2^-70 relative: enough that LogExt, which rounds the pair once to an
// extended real, stays within 0.51 ulp (as the tests measure it).
//
// ln x = e ln 2 + ln m, m = x / 2^e rounded at its 9th fraction bit to F and
// halved from sqrt 2 on, so that ln x near 1 is the small r alone and never
// a difference of nearly equal terms. ln m = ln(1 + r) - ln c with
// r = m c - 1, where the table's c is close to 1 / F and has only 10 bits:
// then (m - F) c, F c - 1 and their sum are exact, and r is that sum and a
// small exact term.

// Here the pair is exact and normal in both parts (the rest of x is at
// least 2^-1022), and so are every scaled value and the result.
inline constexpr long double LogLanesLow = 0x1p-959L;
inline constexpr long double LogLanesHigh = 0x1p1000L;

// Quiet for NaN, which fails both comparisons.
inline bool LogInLanes(long double x)
{
    return std::isgreater(x, LogLanesLow) && std::isless(x, LogLanesHigh);
}

struct TLogLanesEntry {
    double Scale; // c
    double Offset; // F c - 1, exact
    // -ln c as a multiple of 2^-43, so that its sum with e ln 2 is exact,
    // and the rest.
    double LnHi;
    double LnLo;
};

// Entry (j + 299) mod 512 for m near F = 1 + j/512, halved from j = 213 on.
extern const TLogLanesEntry LogLanesTable[512];

// LogLanesLn2Hi and LogLanesLn2Lo (LogConstants.h): ln 2 as a multiple of
// 2^-43, so that e times it is exact for |e| < 2^10, and the rest.

// Added to the word of Hi: half a step rounds the significand to its entry,
// and 299 steps more carry into the exponent from j = 213 (F > sqrt 2) on,
// which halves m. The index is then the 9 bits above the lowest 43.
inline constexpr std::int64_t LogLanesStepBits = 43;
inline constexpr std::int64_t LogLanesHalfStep = std::int64_t { 1 } << (LogLanesStepBits - 1);
inline constexpr std::int64_t LogLanesRounding
    = LogLanesHalfStep + (std::int64_t { 299 } << LogLanesStepBits);
inline constexpr std::int64_t LogLanesStepMask = ~((std::int64_t { 1 } << LogLanesStepBits) - 1);
inline constexpr std::int64_t LogLanesIndexMask = 511;
inline constexpr std::int64_t LogLanesExponentMask = 0x7ff0000000000000;
inline constexpr std::int64_t LogLanesOneBits = 0x3ff0000000000000;

// Clears the lowest 27 bits of a double: 26 are left.
inline constexpr std::int64_t LogLanesSplitMask = ~((std::int64_t { 1 } << 27) - 1);

// 2^52 + k for a biased exponent k in the low bits, less 2^52 + 1023, is e.
inline constexpr std::int64_t LogLanesShifterBits = 0x4330000000000000;
inline constexpr double LogLanesShifter = 0x1p52 + 1023.0;

// (-1)^(k+1)/k for ln(1 + r) - r + r^2/2 up to r^8. The first term left
// out, r^9/9, is below 2^-87 for |r| <= 1.5 * 2^-10, and wherever r is that
// large ln x is at least 2^-11: the table's c keeps r from being much
// larger than ln x.
inline constexpr double LogLanesC3 = 1.0 / 3.0;
inline constexpr double LogLanesC4 = -1.0 / 4.0;
inline constexpr double LogLanesC5 = 1.0 / 5.0;
inline constexpr double LogLanesC6 = -1.0 / 6.0;
inline constexpr double LogLanesC7 = 1.0 / 7.0;
inline constexpr double LogLanesC8 = -1.0 / 8.0;

// Inlined, so that lanes stay in registers and the batch needs no calls.
template <class V> [[gnu::always_inline]] inline TDoublePair<V> LogLanes(TDoublePair<V> x)
{
    const TWords<V> w = Words(x.Hi);
    const TWords<V> v = w + LogLanesRounding;
    const TWords<V> exponentBits = v & LogLanesExponentMask;
    // m = x / 2^e in two parts, exactly, and its entry's F from its bits.
    const V scale = FromWords(2 * LogLanesOneBits - exponentBits);
    const V m = x.Hi * scale;
    const V mLo = x.Lo * scale;
    const V f = FromWords((Words(m) + LogLanesHalfStep) & LogLanesStepMask);
    const TWords<V> j = ShiftRightLogical(v, LogLanesStepBits) & LogLanesIndexMask;
    const V e = FromWords(ShiftRightLogical(v, 52) | LogLanesShifterBits) - LogLanesShifter;
    const V c = Lookup(LogLanesTable, j, &TLogLanesEntry::Scale);

    // r = (m - F) c + (F c - 1) + mLo c: the first two exact and so is
    // their sum, the third of 20 bits.
    const V s = (m - f) * c + Lookup(LogLanesTable, j, &TLogLanesEntry::Offset);
    const V g = mLo * c;
    const V rHi = s + g;
    const V rLo = g - (rHi - s);

    // r^2/2 = u^2/2 + (u + w/2) w for r = u + w, u of 26 bits (rHi with
    // its lowest 27 bits cleared): the first part exact, for near x = 1 it
    // is the largest correction to r.
    const V u = FromWords(Words(rHi) & LogLanesSplitMask);
    const V wPart = (rHi - u) + rLo;
    const V halfSquareHi = (u * 0.5) * u;
    const V halfSquareLo = (u + wPart * 0.5) * wPart;
    // In Horner's form: SSE2 has no three-operand instructions, and every
    // other form costs copies of r, each as dear as an operation.
    const V q = LogLanesC3
        + rHi
            * (LogLanesC4
                + rHi * (LogLanesC5 + rHi * (LogLanesC6 + rHi * (LogLanesC7 + rHi * LogLanesC8))));

    const V hi = e * LogLanesLn2Hi + Lookup(LogLanesTable, j, &TLogLanesEntry::LnHi);
    const V lo = e * LogLanesLn2Lo + Lookup(LogLanesTable, j, &TLogLanesEntry::LnLo);
    // |hi| > |r| unless hi = 0, and then both sums matter.
    const TDoublePair<V> withR = FastTwoSum(hi, rHi);
    const V lessHalfSquare = withR.Hi - halfSquareHi;
    const V lessHalfSquareLo = (withR.Hi - lessHalfSquare) - halfSquareHi;
    // The terms that come last added last.
    const V rest
        = (((withR.Lo + lessHalfSquareLo) + (rLo + lo)) - halfSquareLo) + ((rHi * rHi) * rHi) * q;
    // Not normalized, for speed: |Lo| can reach about an ulp of Hi, and the
    // one rounding of the sum to an extended real is the same either way.
    return { lessHalfSquare, rest };
}

// ln of every pair i in [0, n) into outHi[i] + outLo[i], four at a time;
// each lane gives exactly what LogLanes<double> gives. For arguments with
// LogInLanes only.
void LogBatch(const double* hi, const double* lo, double* outHi, double* outLo, int n);

// ln x in extended precision, within 0.51 ulp of the exact value, without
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

// From entry LogFirstHalved (LogConstants.h) on, m stands for m/2 and e for
// e + 1, so that ln x near 1 is the small r alone and never a difference of
// nearly equal terms. LogLn2Hi and LogLn2Lo there: ln 2 as a multiple of
// 2^-50, so that e times it is exact, and the rest.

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

// Denormals, scaled into the kernel; every other argument outside it to logl.
[[gnu::cold]] long double LogFar(long double x);

// ln(significand * 2^(exponent - 63)) for a significand with its top bit set.
inline long double LogKernel(std::uint64_t significand, std::int64_t exponent)
{
    const std::uint64_t fraction = significand - ExtendedIntegerBit;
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

// LogExt of an extended real that lies in memory, as the pass's far
// arguments do: the kernel reads its fields from there.
inline long double LogExtAt(const long double& x)
{
    if (LogInLanes(x)) return FromDoublePair(LogLanes(ToDoublePair(x)));
    const TExtendedFields f = FieldsAt(x);
    // Positive normal numbers only; a set sign, a zero exponent (zero and
    // the denormals) and the largest (infinities and NaN) go elsewhere, and
    // so does a significand without its integer bit.
    if (f.SignAndExponent - 1u >= ExtendedExponentBits - 1u
        || (f.Significand & ExtendedIntegerBit) == 0) [[unlikely]]
        return LogFar(x);
    return LogKernel(
        f.Significand, static_cast<std::int64_t>(f.SignAndExponent) - ExtendedExponentBias);
}

inline long double LogExt(long double x)
{
    return LogExtAt(x);
}

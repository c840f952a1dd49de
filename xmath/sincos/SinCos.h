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
// it). x = n pi/64 + r with |r| <= pi/128: a table gives sin and cos of
// (n mod 128) pi/64, polynomials sin r and cos r - 1, and the sums of angles
// join them. Below 2^16, r is x less n times pi/64 in parts; from there on,
// where n has too many bits for that, x times 64/pi in integers gives n mod
// 128 and r (Payne and Hanek's reduction).

// The lanes' range. Below it sin x rounds to x and cos x to 1; from 2^63 on
// the program counts sin x and cos x as 0.
inline constexpr long double SinCosLanesLow = 0x1p-32L;
inline constexpr long double SinCosLanesHigh = 0x1p63L;
// From here on (on the pair's high part) the far reduction takes the lanes.
inline constexpr double SinCosLanesFarFrom = 0x1p16;

// True where SinCosLanes applies: there ToDoublePair(x) is exact and raises
// no flag, and every part of the results is a normal double (or 0). False
// for NaN and the infinities.
inline bool SinCosInLanes(long double x)
{
    const long double size = std::fabs(x);
    return std::isless(size, SinCosLanesHigh) && std::isgreaterequal(size, SinCosLanesLow);
}

// SinCosLanesInvStep and SinCosLanesStep1 to 4 (SinCosConstants.h): 64/pi,
// and pi/64 in three parts of 31 bits and the rest; SinCosLanesFarStepHi and
// Lo: pi/64 as a double and the rest.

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

// x reduced: n mod 128, and r = x - n pi/64 as a pair, |r.Lo| at most some
// 2^-51 of r.Hi.
template <class V> struct TSinCosReduced {
    TWords<V> j;
    TDoublePair<V> r;
};

// The near reduction, for |x| < 2^16.
template <class V> [[gnu::always_inline]] inline TSinCosReduced<V> SinCosLanesNear(TDoublePair<V> x)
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
    return { j, { s3.Hi, (s2.Lo + s3.Lo) + n * -SinCosLanesStep4 } };
}

// The far reduction, for 2^16 <= |x| < 2^63, where x = Hi + Lo is an
// extended real as ToDoublePair makes it: Lo has at most 11 bits.
// |x| = M 2^(e-63) with M an integer of 64 bits, and the table's row for e
// holds 64/pi down to 2^(-154-e): W = floor(64/pi 2^(154+e)), below 2^224.
// So x 64/pi mod 128 = (M W mod 2^224) 2^-217, within 2^64 2^-217 =
// 2^-153: the arguments nearest a multiple of pi/2 that the tests search
// out need some 2^-130. The product is
// made of 32-bit halves, which SSE2 and AVX2 multiply into 64 bits; its
// lowest two columns, worth less than 2^-151, are left out.
inline constexpr int SinCosLanesFarFirstExponent = 15;
inline constexpr int SinCosLanesFarLastExponent = 62;
inline constexpr int SinCosLanesFarWords = 7;

// Row e - 15: W's 32-bit words, the lowest first.
[[gnu::visibility("hidden")]] extern const std::uint64_t
    SinCosLanesFarBits[(SinCosLanesFarLastExponent - SinCosLanesFarFirstExponent + 1)
        * SinCosLanesFarWords];

template <class V> [[gnu::always_inline]] inline TSinCosReduced<V> SinCosLanesFar(TDoublePair<V> x)
{
    using TU = TUnsignedWords<V>;
    constexpr std::uint64_t Low32 = 0xffffffffu;
    constexpr std::uint64_t SignBit = std::uint64_t { 1 } << 63;
    const TU hiWords = Unsigned(Words(x.Hi));
    const TU sign = hiWords & SignBit;
    const TU size = hiWords ^ sign;
    const TU fraction = size & ((std::uint64_t { 1 } << 52) - 1);
    // Lo as a part of |x|. Where Hi is a power of 2 and |x| lies below it, |x|
    // has the exponent below Hi's.
    const V lo = FromWords(Signed(Unsigned(Words(x.Lo)) ^ sign));
    const TU below = MaskOf(fraction == 0u) & MaskOf(lo < Broadcast<V>(0.0));
    const TU biased = (size >> 52) + below;
    // M = Hi 2^(63-e) + Lo 2^(63-e), mod 2^64: where |x| lies below Hi, Hi
    // 2^(63-e) is 2^64. Lo 2^(63-e) is an integer of at most 11 bits, which
    // the sum with 1.5 2^52 leaves in the last bits.
    const TU hiPart = ((fraction | (std::uint64_t { 1 } << 52)) << 11) & ~below;
    const V loScaled = lo * FromWords(Signed((2109u - biased) << 52));
    const TU loPart = Unsigned(Words(loScaled + 0x1.8p52)) - Unsigned(Words(0x1.8p52));
    const TU m = hiPart + loPart;
    const TU m0 = m & Low32;
    const TU m1 = m >> 32;
    // Lanes of the near reduction take the first row.
    const TU row = MaskOf(size >= Unsigned(Words(SinCosLanesFarFrom)))
        & ((biased - (1023u + SinCosLanesFarFirstExponent)) * SinCosLanesFarWords);
    TU w[SinCosLanesFarWords];
    for (int k = 0; k < SinCosLanesFarWords; ++k)
        w[k] = LookupWords(SinCosLanesFarBits, row + static_cast<std::uint64_t>(k));
    // Column k of the product, in units of 2^(32k - 217), with the carry of
    // the one below: the low halves of m0 w[k] and m1 w[k-1], the high
    // halves of m0 w[k-1] and m1 w[k-2]. None exceeds 2^35.
    TU column[SinCosLanesFarWords];
    TU carry {};
    for (int k = 2; k < SinCosLanesFarWords; ++k) {
        const TU a = m0 * w[k];
        const TU b = m1 * w[k - 1];
        const TU c = m0 * w[k - 1];
        const TU d = m1 * w[k - 2];
        const TU sum = (a & Low32) + (b & Low32) + (c >> 32) + (d >> 32) + carry;
        column[k] = sum & Low32;
        carry = sum >> 32;
    }
    // Bits 25 to 31 of the top column are n mod 128, once a half is added
    // for the nearest n; the bits below, less the half, the fraction's
    // highest part, from -2^24 to 2^24.
    const TU top = (column[6] + (std::uint64_t { 1 } << 24)) & Low32;
    const TU jFar = top >> 25;
    const TU high = top & ((std::uint64_t { 1 } << 25) - 1);
    const TU negative = MaskOf(high < (std::uint64_t { 1 } << 24));
    // |fraction| in five non-negative parts: where it is negative, the
    // parts' two's complement.
    TU q[SinCosLanesFarWords];
    TU borrow = TU {} + 1u;
    for (int k = 2; k < 6; ++k) {
        const TU flipped = (~column[k] & Low32) + borrow;
        borrow = flipped >> 32;
        q[k] = (flipped & negative) | (column[k] & ~negative);
    }
    q[6] = ((((std::uint64_t { 1 } << 24) - 1u - high + borrow) & negative)
        | ((high - (std::uint64_t { 1 } << 24)) & ~negative));
    // Each part exactly a double (its bits under those of 2^52, less 2^52),
    // at its weight; their sum from the smallest up, the larger term first
    // in each FastTwoSum, or 0.
    V part[SinCosLanesFarWords];
    for (int k = 2; k < SinCosLanesFarWords; ++k)
        part[k] = (FromWords(Signed(q[k] | Unsigned(Words(0x1p52)))) - 0x1p52)
            * FromWords(static_cast<std::int64_t>(1023 + 32 * k - 217) << 52);
    const V low = part[3] + part[2];
    const TDoublePair<V> s4 = FastTwoSum(part[4], low);
    const TDoublePair<V> s5 = FastTwoSum(part[5], s4.Hi);
    const TDoublePair<V> s6 = FastTwoSum(part[6], s5.Hi);
    const TDoublePair<V> f = FastTwoSum(s6.Hi, s6.Lo + (s5.Lo + s4.Lo));
    // r = f pi/64, with the sign of the fraction and of x.
    const TDoublePair<V> head = TwoProduct(f.Hi, Broadcast<V>(SinCosLanesFarStepHi));
    const TDoublePair<V> r = FastTwoSum(
        head.Hi, head.Lo + (f.Hi * SinCosLanesFarStepLo + f.Lo * SinCosLanesFarStepHi));
    const TU rSign = sign ^ (negative & SignBit);
    const TU j = (jFar ^ MaskOf(sign != 0u)) - MaskOf(sign != 0u);
    return { Signed(j & static_cast<std::uint64_t>(SinCosLanesIndexBits)),
        { FromWords(Signed(Unsigned(Words(r.Hi)) ^ rSign)),
            FromWords(Signed(Unsigned(Words(r.Lo)) ^ rSign)) } };
}

// sin and cos of j pi/64 + r.
template <class V>
[[gnu::always_inline]] inline TSinCosPairs<V> SinCosLanesOfReduced(TSinCosReduced<V> reduced)
{
    const TWords<V> j = reduced.j;
    const TDoublePair<V> r = reduced.r;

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

template <class V> [[gnu::always_inline]] inline TSinCosPairs<V> SinCosLanes(TDoublePair<V> x)
{
    const auto far = Magnitude(x.Hi) >= SinCosLanesFarFrom;
    if constexpr (std::is_same_v<V, double>) {
        return SinCosLanesOfReduced(far ? SinCosLanesFar(x) : SinCosLanesNear(x));
    } else {
        TSinCosReduced<V> reduced = SinCosLanesNear(x);
        // Only a group with a far lane pays for the far reduction.
        if (AnyLane(far)) [[unlikely]] {
            const TSinCosReduced<V> farReduced = SinCosLanesFar(x);
            reduced.j = far ? farReduced.j : reduced.j;
            reduced.r.Hi = Select(far, farReduced.r.Hi, reduced.r.Hi);
            reduced.r.Lo = Select(far, farReduced.r.Lo, reduced.r.Lo);
        }
        return SinCosLanesOfReduced(reduced);
    }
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
// exact value (as the tests measure it), without the slow x87 instructions:
// the lanes' kernel, so that a batch gives the same bits. From 2^63 on, and
// for infinities and NaN, the results are glibc's sinl and cosl, with their
// faults.
inline TSinCos SinCosExt(long double x);

// Below this, sin x rounds to x and cos x to 1, and zero keeps its sign.
inline constexpr long double TrigTinyLimit = SinCosLanesLow;

// The tiny arguments, and glibc for the rest outside the lanes' range.
[[gnu::cold]] TSinCos SinCosFar(long double x);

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

#include "SinCos.h"

#include <bit>

#include "SinCosTables.inc"

namespace {

__extension__ typedef unsigned __int128 TWide;

constexpr int ProductWords = 6;

// The 64 bits of p (p[0] the lowest word) from bit b up.
std::uint64_t BitsFrom(const std::uint64_t (&p)[ProductWords], int b)
{
    const int w = b / 64;
    const int s = b % 64;
    const std::uint64_t high = w + 1 < ProductWords ? (p[w + 1] << 1) << (63 - s) : 0;
    return (p[w] >> s) | high;
}

// Inlined into each form below, the kernel with it: its lanes then stay in
// registers instead of passing through memory, and the loop runs a fifth
// faster.
[[gnu::always_inline]] inline void SinCosBatchOf(const double* hi, const double* lo, double* sinHi,
    double* sinLo, double* cosHi, double* cosLo, int n)
{
    ForEachLaneGroup(n, [=]<class V>(int i) {
        const TSinCosPairs<V> y = SinCosLanes(LoadPair<V>(hi, lo, i));
        StorePair(y.Sin, sinHi, sinLo, i);
        StorePair(y.Cos, cosHi, cosLo, i);
    });
}

} // namespace

// Payne and Hanek's reduction: |x| * 64/pi with the bits of 64/pi that
// matter, in integers, so that n mod 128 and the fraction come out exact to
// far more bits than the hardest arguments below 2^63 need.
TSinCos SinCosFar(long double x)
{
    if (!std::isless(std::fabs(x), TrigFarLimit)) return { std::sin(x), std::cos(x) };
    if (std::isless(std::fabs(x), TrigTinyLimit)) return { x, 1.0L };
    const TExtendedFields f = Fields(x);
    const std::uint64_t m = f.Significand;
    const int e = (f.SignAndExponent & ExtendedExponentBits) - ExtendedExponentBias;
    // |x| * 64/pi = m * U * 2^(e - 378), U the integer of TrigInvStepBits.
    std::uint64_t p[ProductWords];
    TWide carry = 0;
    for (int w = 0; w < 5; ++w) {
        const TWide product = static_cast<TWide>(m) * TrigInvStepBits[4 - w] + carry;
        p[w] = static_cast<std::uint64_t>(product);
        carry = product >> 64;
    }
    p[5] = static_cast<std::uint64_t>(carry);
    // Bit 378 - e is worth 1; the top 7 bits of the window are n mod 128,
    // rounded to the nearest n by adding a half.
    const int one = 378 - e;
    const std::uint64_t top = BitsFrom(p, one + 7 - 64) + (std::uint64_t { 1 } << 56);
    std::uint64_t words[3] = { BitsFrom(p, one + 7 - 192), BitsFrom(p, one + 7 - 128), 0 };
    std::uint64_t j = top >> 57;
    // The fraction, x / (pi/64) - n, as a signed 185-bit integer in units of
    // 2^-185: its highest word with the half taken off again.
    const std::int64_t high = static_cast<std::int64_t>(top & ((std::uint64_t { 1 } << 57) - 1))
        - (std::int64_t { 1 } << 56);
    words[2] = static_cast<std::uint64_t>(high);
    const bool negative = high < 0;
    if (negative) {
        // Two's complement of the three words.
        words[0] = ~words[0] + 1;
        words[1] = ~words[1] + (words[0] == 0 ? 1 : 0);
        words[2] = ~words[2] + (words[0] == 0 && words[1] == 0 ? 1 : 0);
    }
    int scale = -185 + 128;
    for (int k = 0; k < 2 && words[2] == 0; ++k) {
        words[2] = words[1];
        words[1] = words[0];
        words[0] = 0;
        scale -= 64;
    }
    if (words[2] == 0) return SinCosKernel(x < 0 ? -j : j, 0.0L, 0.0L);
    const int shift = std::countl_zero(words[2]);
    if (shift != 0) {
        words[2] = (words[2] << shift) | (words[1] >> (64 - shift));
        words[1] = (words[1] << shift) | (words[0] >> (64 - shift));
        scale -= shift;
    }
    // (t + l 2^-64) * 2^scale times pi/64, with t's halves times the 32-bit
    // parts of pi/64 exact.
    const std::uint64_t t = words[2];
    const auto tA = static_cast<long double>(t & 0xffffffff00000000u);
    const auto tB = static_cast<long double>(t & 0xffffffffu);
    const long double l = static_cast<long double>(words[1]) * 0x1p-64L;
    const long double head = tA * TrigFarStep1;
    const long double mid = tA * TrigFarStep2 + tB * TrigFarStep1;
    const long double low
        = tB * TrigFarStep2 + (static_cast<long double>(t) * TrigFarStep3 + l * TrigFarStep1);
    const long double sum = head + mid;
    const long double rest = ((head - sum) + mid) + low;
    long double factor = std::ldexp(1.0L, scale);
    if (negative != (x < 0)) factor = -factor;
    if (x < 0) j = -j;
    const long double rHi = sum + rest;
    return SinCosKernel(j, rHi * factor, ((sum - rHi) + rest) * factor);
}

void SinCosBatch(const double* hi, const double* lo, double* sinHi, double* sinLo, double* cosHi,
    double* cosLo, int n)
{
    RunLaneLoop([=] { SinCosBatchOf(hi, lo, sinHi, sinLo, cosHi, cosLo, n); });
}

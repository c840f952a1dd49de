#include "SinCos.h"

#include "SinCosTables.inc"

namespace {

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

TSinCos SinCosFar(long double x)
{
    if (std::isless(std::fabs(x), TrigTinyLimit)) return { x, 1.0L };
    return { std::sin(x), std::cos(x) };
}

void SinCosBatch(const double* hi, const double* lo, double* sinHi, double* sinLo, double* cosHi,
    double* cosLo, int n)
{
    RunLaneLoop([=] { SinCosBatchOf(hi, lo, sinHi, sinLo, cosHi, cosLo, n); });
}

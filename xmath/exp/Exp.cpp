#include "Exp.h"

#include "ExpTables.inc"

#include <cfenv>

long double ExpFar(long double x)
{
    return std::exp(x);
}

long double ExpFarScale(long double y, std::int64_t m)
{
    return std::ldexp(y, static_cast<int>(m));
}

namespace {

[[gnu::always_inline]] inline void ExpBatchOf(
    const double* hi, const double* lo, double* outHi, double* outLo, int n)
{
    ForEachLaneGroup(
        n, [=]<class V>(int i) { StorePair(ExpLanes(LoadPair<V>(hi, lo, i)), outHi, outLo, i); });
}

} // namespace

void ExpBatch(const double* hi, const double* lo, double* outHi, double* outLo, int n)
{
    // Where r is tiny, near 0 or on an entry, and more so where the table's
    // scale is small, terms of the polynomial far below the result's last
    // bit fall below a double's normal range and raise underflow, though
    // every result here is a normal double. The flag is left as it was found.
    const bool underflowBefore = std::fetestexcept(FE_UNDERFLOW) != 0;
    RunLaneLoop([=] { ExpBatchOf(hi, lo, outHi, outLo, n); });
    if (!underflowBefore && std::fetestexcept(FE_UNDERFLOW)) std::feclearexcept(FE_UNDERFLOW);
}

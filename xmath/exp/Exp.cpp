#include "Exp.h"

#include "ExpTables.inc"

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
    RunLaneLoop([=] { ExpBatchOf(hi, lo, outHi, outLo, n); });
}

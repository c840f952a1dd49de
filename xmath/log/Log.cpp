#include "Log.h"

#include <bit>

#include "LogTables.inc"

long double LogFar(long double x)
{
    const TExtendedFields f = Fields(x);
    // A positive denormal: its exponent is that of the smallest normals, and
    // its significand lacks the integer bit.
    if (f.SignAndExponent == 0 && f.Significand != 0) {
        const int shift = std::countl_zero(f.Significand);
        return LogKernel(f.Significand << shift, 1 - ExtendedExponentBias - shift);
    }
    return std::log(x);
}

namespace {

[[gnu::always_inline]] inline void LogOfLanes(
    const double* hi, const double* lo, double* outHi, double* outLo)
{
    StorePair(LogLanes(LoadPair<TLanes>(hi, lo, 0)), outHi, outLo, 0);
}

[[gnu::always_inline]] inline void LogBatchOf(
    const double* hi, const double* lo, double* outHi, double* outLo, int n)
{
    int i = 0;
    // Two groups of lanes a round: the second one's work fills the first
    // one's waits on its long chain of dependent operations.
    for (; i + 2 * LaneCount <= n; i += 2 * LaneCount) {
        LogOfLanes(hi + i, lo + i, outHi + i, outLo + i);
        const int k = i + LaneCount;
        LogOfLanes(hi + k, lo + k, outHi + k, outLo + k);
    }
    for (; i + LaneCount <= n; i += LaneCount)
        LogOfLanes(hi + i, lo + i, outHi + i, outLo + i);
    for (; i < n; ++i) {
        const TDoublePair<double> y = LogLanes(TDoublePair<double> { hi[i], lo[i] });
        outHi[i] = y.Hi;
        outLo[i] = y.Lo;
    }
}

} // namespace

void LogBatch(const double* hi, const double* lo, double* outHi, double* outLo, int n)
{
    RunLaneLoop([=] { LogBatchOf(hi, lo, outHi, outLo, n); });
}

#include "Exp.h"

#include "ExpTables.inc"

#include <cfenv>
#include <limits>

long double ExpFar(long double x)
{
    return std::exp(x);
}

long double ExpFarScale(long double hi, long double tail, std::int64_t m)
{
    const long double y = hi + tail;
    // A normal result that cannot overflow, as y lies in [0.99, 2.01]: y times
    // 2^m exactly, by an extended power of 2, which costs far less than
    // ldexp.
    if (m >= 2 - ExtendedExponentBias && m <= ExtendedExponentBias - 1)
        return y
            * FromFields(
                { ExtendedIntegerBit, static_cast<std::uint16_t>(m + ExtendedExponentBias) });
    const long double scaled = std::ldexp(y, static_cast<int>(m));
    // A denormal result has fewer bits than y, so scaling rounds y a second
    // time. That differs from rounding hi + tail once only where y lies on a
    // midpoint of the denormals' steps and the rest of the sum, which y's
    // rounding left out, is not 0: then the exact sum lies on the side of the
    // midpoint that the rest points to.
    if (!(std::fabs(scaled) <= std::numeric_limits<long double>::min())) return scaled;
    const long double rest = (hi - y) + tail;
    const long double below = y - std::ldexp(scaled, static_cast<int>(-m));
    const long double half = std::ldexp(1.0L, static_cast<int>(-16446 - m));
    if (rest == 0.0L || std::fabs(below) != half || (rest > 0.0L) != (below > 0.0L)) return scaled;
    return std::nextafter(scaled, below > 0.0L ? 1.0L : -1.0L);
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

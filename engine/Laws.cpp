#include "Laws.h"

#include "ExtendedMath.h"
#include "FloatingPoint.h"

#include <cmath>

namespace {

constexpr long double LawCD = LawC * LawD;

enum class TAxis { X, Y, Z };

// The two ways of evaluating the laws share every grouping of terms below;
// they differ only in what follows each operation. The shared pass looks at
// the flags once, at its end.
struct TUnchecked {
    long double operator()(long double value) const { return value; }
};

// The evaluation behind AccelX/Y/Z: the flags are tested after every
// operation, so a fault is reported by the operation that raised it.
struct TChecked {
    long double operator()(long double value) const
    {
        RaiseIfFloatingPointFault();
        return value;
    }
};

// Power(x, y) with the check after each of its operations.
template <class TCheck> long double PowerWith(long double x, long double y, const TCheck& c)
{
    const long double lnx = c(LogExt(x));
    return c(ExpExt(c(y * lnx)));
}

template <class TCheck>
long double SquaredDistance(long double dx, long double dy, long double dz, const TCheck& c)
{
    return c(c(c(dx * dx) + c(dy * dy)) + c(dz * dz));
}

// What the three axis terms of one partner share. Which fields hold
// anything depends on the law.
struct TPartnerTerms {
    // exp(-B / d), Power(d, B / d), exp(-B / s) or Power(d, B / s), with the
    // partner's B.
    long double weight = 0.0L;
    // 1 / Power(q, 1.5) under E and P, 1 / Power(q, 1) under SE and SP.
    long double invQ = 0.0L;
    // 1 / Power(s, 2) under SE and SP.
    long double invS = 0.0L;
    // 1 - ln d under P, s' under SE, s - s' * (ln d * d) under SP.
    long double factor = 0.0L;
};

// What both gravons of a pair share: everything but the weight, and what
// the weight is made of.
struct TPairTerms {
    TPartnerTerms partner;
    // d under E and P, s under SE and SP: what B is divided by.
    long double base = 0.0L;
    long double lnd = 0.0L;
};

template <TGravonLaw L, class TCheck> TPairTerms PairTerms(long double q, const TCheck& c)
{
    TPairTerms t;
    const long double d = c(std::sqrt(q));
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::PGravons) {
        t.partner.invQ = c(1.0L / PowerWith(q, 1.5L, c));
        t.base = d;
    }
    if constexpr (L == TGravonLaw::PGravons) {
        t.lnd = c(LogExt(d));
        t.partner.factor = c(1.0L - t.lnd);
    }
    if constexpr (L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons) {
        const long double dd = c(LawD * d);
        const TSinCos sc = SinCosOrZero(dd);
        const long double s = c(c(sc.Sin * LawC) + d);
        const long double sp = c(c(sc.Cos * LawCD) + 1.0L);
        t.partner.invQ = c(1.0L / PowerWith(q, 1.0L, c));
        t.partner.invS = c(1.0L / PowerWith(s, 2.0L, c));
        t.partner.factor = sp;
        t.base = s;
        if constexpr (L == TGravonLaw::SPGravons) {
            t.lnd = c(LogExt(d));
            t.partner.factor = c(s - c(sp * c(t.lnd * d)));
        }
    }
    return t;
}

// Power(d, y) is exp(y * ln d) with the pair's ln d.
template <TGravonLaw L, class TCheck>
long double Weight(const TPairTerms& t, long double b, const TCheck& c)
{
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::SEGravons)
        return c(ExpExt(c(-b / t.base)));
    else
        return c(ExpExt(c(c(b / t.base) * t.lnd)));
}

// What the weight of one partner multiplies along one axis.
template <TGravonLaw L, class TCheck>
long double AxisPart(
    const TPartnerTerms& t, long double delta, long double a, long double b, const TCheck& c)
{
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::PGravons)
        return c(c(c(delta * t.invQ) * a) * b);
    else
        return c(c(c(t.factor * c(t.invS * c(delta * t.invQ))) * a) * b);
}

// The sum after one partner's term along one axis. The part comes before
// the weight among the parameters: GCC evaluates arguments from the right,
// and in this order the shared pass compiles to the same x87 code as when
// the whole term was one expression.
template <TGravonLaw L, class TCheck>
long double AddTerm(
    long double sum, long double part, long double weight, long double factor, const TCheck& c)
{
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::SEGravons)
        return c(sum - c(weight * part));
    else if constexpr (L == TGravonLaw::PGravons)
        return c(c(factor * c(weight * part)) + sum);
    else
        return c(c(weight * part) + sum);
}

// Every term of every partner, recomputed for each axis. The axis part is
// formed before the weight, as the term is written: of two faults in one
// term, the one in the axis part is reported.
template <TGravonLaw L> long double CheckedAxisAccel(const TGravonWorld& w, int k, TAxis axis)
{
    const TChecked c;
    long double sum = 0.0L;
    for (int i = 1; i <= w.GravonCount; ++i) {
        if (!w.Present[i] || i == k) continue;
        const long double dx = c(w.X[k] - w.X[i]);
        const long double dy = c(w.Y[k] - w.Y[i]);
        const long double dz = c(w.Z[k] - w.Z[i]);
        const long double q = c(CheckedDistance(SquaredDistance(dx, dy, dz, c)));
        const TPairTerms pair = PairTerms<L>(q, c);
        const long double delta = axis == TAxis::X ? dx : axis == TAxis::Y ? dy : dz;
        const long double part = AxisPart<L>(pair.partner, delta, w.A[i], w.B[i], c);
        const long double weight = Weight<L>(pair, w.B[i], c);
        sum = AddTerm<L>(sum, part, weight, pair.partner.factor, c);
    }
    return sum;
}

long double AxisAccel(const TGravonWorld& w, int k, TAxis axis)
{
    ClearFloatingPointFaults();
    switch (w.Law) {
    case TGravonLaw::EGravons:
        return CheckedAxisAccel<TGravonLaw::EGravons>(w, k, axis);
    case TGravonLaw::PGravons:
        return CheckedAxisAccel<TGravonLaw::PGravons>(w, k, axis);
    case TGravonLaw::SEGravons:
        return CheckedAxisAccel<TGravonLaw::SEGravons>(w, k, axis);
    case TGravonLaw::SPGravons:
        return CheckedAxisAccel<TGravonLaw::SPGravons>(w, k, axis);
    case TGravonLaw::AcceleratZero:
        // No term is formed, so no distance either: nothing here can fault.
        break;
    }
    return 0.0L;
}

// Only the fields the law uses, one by one: a copy of the whole record would
// read back through other registers what the x87 unit has just stored, and
// stall.
template <TGravonLaw L>
void StoreTerms(TPartnerTerms& to, const TPartnerTerms& from, long double weight)
{
    to.weight = weight;
    to.invQ = from.invQ;
    if constexpr (L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons) to.invS = from.invS;
    if constexpr (L != TGravonLaw::EGravons) to.factor = from.factor;
}

using TPartnerTable = TPartnerTerms[MaxGravonCount + 1][MaxGravonCount + 1];

// Every transcendental function of a pass is evaluated here, once per pair
// and once per partner's B, so that the sums need no calls. Two fixed
// gravons are never a pair.
template <TGravonLaw L> void FillPartnerTable(const TGravonWorld& w, TPartnerTable& table)
{
    const TUnchecked u;
    const int n = w.GravonCount;
    for (int k = 1; k <= n; ++k) {
        if (!w.Present[k]) continue;
        const long double bk = w.B[k];
        for (int i = k < FirstMovingSlot ? FirstMovingSlot : k + 1; i <= n; ++i) {
            if (!w.Present[i]) continue;
            const long double dx = w.X[k] - w.X[i];
            const long double dy = w.Y[k] - w.Y[i];
            const long double dz = w.Z[k] - w.Z[i];
            const TPairTerms pair = PairTerms<L>(SquaredDistance(dx, dy, dz, u), u);
            const long double onI = Weight<L>(pair, bk, u);
            StoreTerms<L>(table[i][k], pair.partner, onI);
            if (k >= FirstMovingSlot) {
                // Gravons of one kind share B, and with it the weight.
                const long double bi = w.B[i];
                StoreTerms<L>(table[k][i], pair.partner, bi == bk ? onI : Weight<L>(pair, bi, u));
            }
        }
    }
}

// A NaN coordinate makes a NaN distance with every partner of its gravon,
// and the checked routines raise it at the first. One look per slot finds it
// here, so that the pairs need no test of their own: a moving gravon is
// paired with every other present one, a fixed one with every moving one.
bool NaNDistanceInPass(const TGravonWorld& w)
{
    int present = 0, moving = 0;
    bool nanFixed = false, nanMoving = false;
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        const bool isMoving = k >= FirstMovingSlot;
        ++present;
        moving += isMoving;
        if (std::isnan(w.X[k]) || std::isnan(w.Y[k]) || std::isnan(w.Z[k]))
            (isMoving ? nanMoving : nanFixed) = true;
    }
    return (nanMoving && present >= 2) || (nanFixed && moving >= 1);
}

template <TGravonLaw L>
void SharedPass(const TGravonWorld& w, TSlotReals& ax, TSlotReals& ay, TSlotReals& az)
{
    static_assert(L != TGravonLaw::AcceleratZero, "AcceleratZero forms no terms");
    static thread_local TPartnerTable table;
    const TUnchecked u;
    FillPartnerTable<L>(w, table);
    const int n = w.GravonCount;
    for (int k = FirstMovingSlot; k <= n; ++k) {
        if (!w.Present[k]) continue;
        long double sx = 0.0L, sy = 0.0L, sz = 0.0L;
        for (int i = 1; i <= n; ++i) {
            if (!w.Present[i] || i == k) continue;
            const TPartnerTerms& t = table[k][i];
            const long double a = w.A[i];
            const long double b = w.B[i];
            sx = AddTerm<L>(sx, AxisPart<L>(t, w.X[k] - w.X[i], a, b, u), t.weight, t.factor, u);
            sy = AddTerm<L>(sy, AxisPart<L>(t, w.Y[k] - w.Y[i], a, b, u), t.weight, t.factor, u);
            sz = AddTerm<L>(sz, AxisPart<L>(t, w.Z[k] - w.Z[i], a, b, u), t.weight, t.factor, u);
        }
        ax[k] = sx;
        ay[k] = sy;
        az[k] = sz;
    }
}

} // namespace

long double AccelX(const TGravonWorld& w, int k)
{
    return AxisAccel(w, k, TAxis::X);
}

long double AccelY(const TGravonWorld& w, int k)
{
    return AxisAccel(w, k, TAxis::Y);
}

long double AccelZ(const TGravonWorld& w, int k)
{
    return AxisAccel(w, k, TAxis::Z);
}

bool PassAccelerations(const TGravonWorld& w, TSlotReals& ax, TSlotReals& ay, TSlotReals& az)
{
    ClearFloatingPointFaults();
    ax.fill(0.0L);
    ay.fill(0.0L);
    az.fill(0.0L);
    switch (w.Law) {
    case TGravonLaw::EGravons:
        SharedPass<TGravonLaw::EGravons>(w, ax, ay, az);
        break;
    case TGravonLaw::PGravons:
        SharedPass<TGravonLaw::PGravons>(w, ax, ay, az);
        break;
    case TGravonLaw::SEGravons:
        SharedPass<TGravonLaw::SEGravons>(w, ax, ay, az);
        break;
    case TGravonLaw::SPGravons:
        SharedPass<TGravonLaw::SPGravons>(w, ax, ay, az);
        break;
    case TGravonLaw::AcceleratZero:
        return true;
    }
    return !FloatingPointFaultRaised() && !NaNDistanceInPass(w);
}

#include "Laws.h"

#include "ExtendedMath.h"
#include "FloatingPoint.h"

#include <cmath>

namespace {

constexpr long double LawCD = LawC * LawD;
constexpr long double TrigLimit = 0x1p63L;

enum class TAxis { X, Y, Z };

TSinCos LawSinCos(long double x)
{
    if (std::fabs(x) >= TrigLimit)
        return { 0.0L, 0.0L };
    return SinCosExt(x);
}

// The checked evaluation behind AccelX/Y/Z: the flags are tested after every
// operation, so a fault is reported by the operation that raised it.
struct TChecked {
    long double operator()(long double value) const
    {
        RaiseIfFloatingPointFault();
        return value;
    }
    long double Power(long double x, long double y) const
    {
        const long double lnx = (*this)(LogExt(x));
        return (*this)(ExpExt((*this)(y * lnx)));
    }
};

long double AxisAccel(const TGravonWorld& w, int k, TAxis axis)
{
    ClearFloatingPointFaults();
    // No term is formed, so no distance either: nothing here can fault.
    if (w.Law == TGravonLaw::AcceleratZero)
        return 0.0L;
    const TChecked c;
    long double sum = 0.0L;
    for (int i = 1; i <= w.GravonCount; ++i) {
        if (!w.Present[i] || i == k)
            continue;
        const long double dx = c(w.X[k] - w.X[i]);
        const long double dy = c(w.Y[k] - w.Y[i]);
        const long double dz = c(w.Z[k] - w.Z[i]);
        const long double q = c(CheckedDistance(c(c(c(dx * dx) + c(dy * dy)) + c(dz * dz))));
        const long double d = c(std::sqrt(q));
        const long double delta = axis == TAxis::X ? dx : axis == TAxis::Y ? dy : dz;
        const long double ai = w.A[i];
        const long double bi = w.B[i];
        switch (w.Law) {
        case TGravonLaw::EGravons: {
            const long double inv = c(1.0L / c.Power(q, 1.5L));
            const long double t = c(c(c(delta * inv) * ai) * bi);
            const long double e = c(ExpExt(c(-bi / d)));
            sum = c(sum - c(e * t));
            break;
        }
        case TGravonLaw::PGravons: {
            const long double lnd = c(LogExt(d));
            const long double inv = c(1.0L / c.Power(q, 1.5L));
            const long double t = c(c(c(delta * inv) * ai) * bi);
            const long double p = c.Power(d, c(bi / d));
            sum = c(c(c(1.0L - lnd) * c(p * t)) + sum);
            break;
        }
        case TGravonLaw::SEGravons:
        case TGravonLaw::SPGravons: {
            const long double dd = c(LawD * d);
            const long double s = c(c(SinExt(dd) * LawC) + d);
            const long double sp = c(c(CosExt(dd) * LawCD) + 1.0L);
            const long double invQ = c(1.0L / c.Power(q, 1.0L));
            const long double invS = c(1.0L / c.Power(s, 2.0L));
            const long double dist = c(invS * c(delta * invQ));
            if (w.Law == TGravonLaw::SEGravons) {
                const long double t = c(c(c(sp * dist) * ai) * bi);
                const long double e = c(ExpExt(c(-bi / s)));
                sum = c(sum - c(e * t));
            } else {
                const long double lnd = c(LogExt(d));
                const long double g = c(s - c(sp * c(lnd * d)));
                const long double t = c(c(c(g * dist) * ai) * bi);
                const long double p = c.Power(d, c(bi / s));
                sum = c(c(p * t) + sum);
            }
            break;
        }
        case TGravonLaw::AcceleratZero:
            break;
        }
    }
    return sum;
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

template <TGravonLaw L> TPairTerms PairTerms(long double q)
{
    TPairTerms t;
    const long double d = std::sqrt(q);
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::PGravons) {
        t.partner.invQ = 1.0L / Power(q, 1.5L);
        t.base = d;
    }
    if constexpr (L == TGravonLaw::PGravons) {
        t.lnd = LogExt(d);
        t.partner.factor = 1.0L - t.lnd;
    }
    if constexpr (L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons) {
        const long double dd = LawD * d;
        const TSinCos sc = LawSinCos(dd);
        const long double s = sc.Sin * LawC + d;
        const long double sp = sc.Cos * LawCD + 1.0L;
        t.partner.invQ = 1.0L / Power(q, 1.0L);
        t.partner.invS = 1.0L / Power(s, 2.0L);
        t.partner.factor = sp;
        t.base = s;
        if constexpr (L == TGravonLaw::SPGravons) {
            t.lnd = LogExt(d);
            t.partner.factor = s - sp * (t.lnd * d);
        }
    }
    return t;
}

// Power(d, y) is exp(y * ln d) with the pair's ln d.
template <TGravonLaw L> long double Weight(const TPairTerms& t, long double b)
{
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::SEGravons)
        return ExpExt(-b / t.base);
    else
        return ExpExt((b / t.base) * t.lnd);
}

// The sum after one partner's term along one axis, grouped as AxisAccel
// groups it.
template <TGravonLaw L>
long double AddTerm(
    long double sum, const TPartnerTerms& t, long double delta, long double a, long double b)
{
    if constexpr (L == TGravonLaw::EGravons)
        return sum - t.weight * (((delta * t.invQ) * a) * b);
    else if constexpr (L == TGravonLaw::PGravons)
        return t.factor * (t.weight * (((delta * t.invQ) * a) * b)) + sum;
    else if constexpr (L == TGravonLaw::SEGravons)
        return sum - t.weight * (((t.factor * (t.invS * (delta * t.invQ))) * a) * b);
    else
        return t.weight * (((t.factor * (t.invS * (delta * t.invQ))) * a) * b) + sum;
}

// Only the fields the law uses, one by one: a copy of the whole record would
// read back through other registers what the x87 unit has just stored, and
// stall.
template <TGravonLaw L>
void StoreTerms(TPartnerTerms& to, const TPartnerTerms& from, long double weight)
{
    to.weight = weight;
    to.invQ = from.invQ;
    if constexpr (L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons)
        to.invS = from.invS;
    if constexpr (L != TGravonLaw::EGravons)
        to.factor = from.factor;
}

using TPartnerTable = TPartnerTerms[MaxGravonCount + 1][MaxGravonCount + 1];

// Every transcendental function of a pass is evaluated here, once per pair
// and once per partner's B, so that the sums need no calls. Two fixed
// gravons are never a pair.
template <TGravonLaw L> void FillPartnerTable(const TGravonWorld& w, TPartnerTable& table)
{
    const int n = w.GravonCount;
    for (int k = 1; k <= n; ++k) {
        if (!w.Present[k])
            continue;
        const long double bk = w.B[k];
        for (int i = k < FirstMovingSlot ? FirstMovingSlot : k + 1; i <= n; ++i) {
            if (!w.Present[i])
                continue;
            const long double dx = w.X[k] - w.X[i];
            const long double dy = w.Y[k] - w.Y[i];
            const long double dz = w.Z[k] - w.Z[i];
            const TPairTerms pair = PairTerms<L>((dx * dx + dy * dy) + dz * dz);
            const long double onI = Weight<L>(pair, bk);
            StoreTerms<L>(table[i][k], pair.partner, onI);
            if (k >= FirstMovingSlot) {
                // Gravons of one kind share B, and with it the weight.
                const long double bi = w.B[i];
                StoreTerms<L>(table[k][i], pair.partner, bi == bk ? onI : Weight<L>(pair, bi));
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
        if (!w.Present[k])
            continue;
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
    FillPartnerTable<L>(w, table);
    const int n = w.GravonCount;
    for (int k = FirstMovingSlot; k <= n; ++k) {
        if (!w.Present[k])
            continue;
        long double sx = 0.0L, sy = 0.0L, sz = 0.0L;
        for (int i = 1; i <= n; ++i) {
            if (!w.Present[i] || i == k)
                continue;
            const TPartnerTerms& t = table[k][i];
            const long double a = w.A[i];
            const long double b = w.B[i];
            sx = AddTerm<L>(sx, t, w.X[k] - w.X[i], a, b);
            sy = AddTerm<L>(sy, t, w.Y[k] - w.Y[i], a, b);
            sz = AddTerm<L>(sz, t, w.Z[k] - w.Z[i], a, b);
        }
        ax[k] = sx;
        ay[k] = sy;
        az[k] = sz;
    }
}

} // namespace

long double Power(long double x, long double y)
{
    return ExpExt(y * LogExt(x));
}

long double SinExt(long double x)
{
    return LawSinCos(x).Sin;
}

long double CosExt(long double x)
{
    return LawSinCos(x).Cos;
}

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

#include "Laws.h"

#include "FloatingPoint.h"

#include <cmath>

namespace {

constexpr long double LawCD = LawC * LawD;
constexpr long double TrigLimit = 0x1p63L;

enum class TAxis { X, Y, Z };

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
        const long double lnx = (*this)(std::log(x));
        return (*this)(std::exp((*this)(y * lnx)));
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
        const long double q = c(c(c(dx * dx) + c(dy * dy)) + c(dz * dz));
        const long double d = c(std::sqrt(q));
        const long double delta = axis == TAxis::X ? dx : axis == TAxis::Y ? dy : dz;
        const long double ai = w.A[i];
        const long double bi = w.B[i];
        switch (w.Law) {
        case TGravonLaw::EGravons: {
            const long double inv = c(1.0L / c.Power(q, 1.5L));
            const long double t = c(c(c(delta * inv) * ai) * bi);
            const long double e = c(std::exp(c(-bi / d)));
            sum = c(sum - c(e * t));
            break;
        }
        case TGravonLaw::PGravons: {
            const long double lnd = c(std::log(d));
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
                const long double e = c(std::exp(c(-bi / s)));
                sum = c(sum - c(e * t));
            } else {
                const long double lnd = c(std::log(d));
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

// Per-pair quantities of one pass. Which of F1..F5 holds what depends on the
// law; see PassAccelerations.
struct TPairTable {
    long double F1[MaxGravonCount + 1][MaxGravonCount + 1];
    long double F2[MaxGravonCount + 1][MaxGravonCount + 1];
    long double F3[MaxGravonCount + 1][MaxGravonCount + 1];
    long double F4[MaxGravonCount + 1][MaxGravonCount + 1];
    long double F5[MaxGravonCount + 1][MaxGravonCount + 1];
};

void FillPair(TPairTable& t, TGravonLaw law, int k, int i, long double q)
{
    const long double d = std::sqrt(q);
    long double f1 = 0.0L, f2 = 0.0L, f3 = 0.0L, f4 = 0.0L, f5 = 0.0L;
    switch (law) {
    case TGravonLaw::EGravons:
        f1 = 1.0L / Power(q, 1.5L);
        f4 = d;
        break;
    case TGravonLaw::PGravons:
        f1 = 1.0L / Power(q, 1.5L);
        f2 = std::log(d);
        f3 = 1.0L - f2;
        f4 = d;
        break;
    case TGravonLaw::SEGravons:
    case TGravonLaw::SPGravons: {
        const long double dd = LawD * d;
        const long double s = SinExt(dd) * LawC + d;
        const long double sp = CosExt(dd) * LawCD + 1.0L;
        f1 = 1.0L / Power(q, 1.0L);
        f2 = 1.0L / Power(s, 2.0L);
        f4 = s;
        if (law == TGravonLaw::SEGravons) {
            f3 = sp;
        } else {
            f5 = std::log(d);
            f3 = s - sp * (f5 * d);
        }
        break;
    }
    case TGravonLaw::AcceleratZero:
        break;
    }
    t.F1[k][i] = t.F1[i][k] = f1;
    t.F2[k][i] = t.F2[i][k] = f2;
    t.F3[k][i] = t.F3[i][k] = f3;
    t.F4[k][i] = t.F4[i][k] = f4;
    t.F5[k][i] = t.F5[i][k] = f5;
}

} // namespace

long double Power(long double x, long double y)
{
    return std::exp(y * std::log(x));
}

long double SinExt(long double x)
{
    return std::fabs(x) >= TrigLimit ? 0.0L : std::sin(x);
}

long double CosExt(long double x)
{
    return std::fabs(x) >= TrigLimit ? 0.0L : std::cos(x);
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
    const int n = w.GravonCount;
    const TGravonLaw law = w.Law;
    if (law == TGravonLaw::AcceleratZero) {
        ax.fill(0.0L);
        ay.fill(0.0L);
        az.fill(0.0L);
        return true;
    }

    // Every acceleration of a pass reads the positions at its start, so the
    // distance terms of a pair serve both of its gravons.
    static thread_local TPairTable table;
    for (int k = 1; k <= n; ++k) {
        if (!w.Present[k])
            continue;
        for (int i = k + 1; i <= n; ++i) {
            if (!w.Present[i] || i <= FixedSlotCount)
                continue;
            const long double dx = w.X[k] - w.X[i];
            const long double dy = w.Y[k] - w.Y[i];
            const long double dz = w.Z[k] - w.Z[i];
            FillPair(table, law, k, i, (dx * dx + dy * dy) + dz * dz);
        }
    }

    for (int k = FirstMovingSlot; k <= n; ++k) {
        if (!w.Present[k])
            continue;
        long double sx = 0.0L, sy = 0.0L, sz = 0.0L;
        for (int i = 1; i <= n; ++i) {
            if (!w.Present[i] || i == k)
                continue;
            const long double dx = w.X[k] - w.X[i];
            const long double dy = w.Y[k] - w.Y[i];
            const long double dz = w.Z[k] - w.Z[i];
            const long double ai = w.A[i];
            const long double bi = w.B[i];
            const long double f1 = table.F1[k][i];
            const long double f2 = table.F2[k][i];
            const long double f3 = table.F3[k][i];
            const long double f4 = table.F4[k][i];
            switch (law) {
            case TGravonLaw::EGravons: {
                const long double e = std::exp(-bi / f4);
                sx = sx - e * (((dx * f1) * ai) * bi);
                sy = sy - e * (((dy * f1) * ai) * bi);
                sz = sz - e * (((dz * f1) * ai) * bi);
                break;
            }
            case TGravonLaw::PGravons: {
                const long double p = std::exp((bi / f4) * f2);
                sx = f3 * (p * (((dx * f1) * ai) * bi)) + sx;
                sy = f3 * (p * (((dy * f1) * ai) * bi)) + sy;
                sz = f3 * (p * (((dz * f1) * ai) * bi)) + sz;
                break;
            }
            case TGravonLaw::SEGravons: {
                const long double e = std::exp(-bi / f4);
                sx = sx - e * (((f3 * (f2 * (dx * f1))) * ai) * bi);
                sy = sy - e * (((f3 * (f2 * (dy * f1))) * ai) * bi);
                sz = sz - e * (((f3 * (f2 * (dz * f1))) * ai) * bi);
                break;
            }
            case TGravonLaw::SPGravons: {
                const long double p = std::exp((bi / f4) * table.F5[k][i]);
                sx = p * (((f3 * (f2 * (dx * f1))) * ai) * bi) + sx;
                sy = p * (((f3 * (f2 * (dy * f1))) * ai) * bi) + sy;
                sz = p * (((f3 * (f2 * (dz * f1))) * ai) * bi) + sz;
                break;
            }
            case TGravonLaw::AcceleratZero:
                break;
            }
        }
        ax[k] = sx;
        ay[k] = sy;
        az[k] = sz;
    }
    return !FloatingPointFaultRaised();
}

#include "RunLoop.h"

#include "FloatingPoint.h"
#include "Laws.h"
#include "PassThreads.h"

#include "ExtendedReal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// An extended real copied as its ten bytes, as the x87 unit would copy it
// but without it: the compiler copies through an 80-bit load and store,
// which cost the copy phase of a full set a microsecond.
inline void CopyReal(long double& to, const long double& from)
{
    std::memcpy(&to, &from, 10);
}

// Integrates slot k along one axis from an acceleration already computed.
inline void Advance(long double& velocity, long double& position, long double accel, long double dt)
{
    velocity = velocity + accel * dt;
    position = position + velocity * dt;
}

// The same integration, tested after every step, for the pass in which a
// fault arose: it throws at the exact place, before the faulty value is
// stored.
void AdvanceChecked(long double& velocity, long double& position, long double accel, long double dt)
{
    const long double v = velocity + accel * dt;
    RaiseIfFloatingPointFault();
    velocity = v;
    const long double p = position + velocity * dt;
    RaiseIfFloatingPointFault();
    position = p;
}

void IntegrateChecked(TGravonWorld& w)
{
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        AdvanceChecked(w.NewV[k], w.NewX[k], AccelX(w, k), w.Dt);
        AdvanceChecked(w.NewU[k], w.NewY[k], AccelY(w, k), w.Dt);
        AdvanceChecked(w.NewW[k], w.NewZ[k], AccelZ(w, k), w.Dt);
    }
}

// The working copies of one share's gravons before the pass advanced them.
struct alignas(64) TShareCopies {
    TSlotFlags Gravons;
    TSlotReals V, U, W, X, Y, Z;
};

// Each share advances its own gravons as soon as their accelerations are in.
void Integrate(TGravonWorld& w, TPassThreads* threads)
{
    std::array<TShareCopies, MaxPassShares> copies;
    std::array<char, MaxPassShares> advanced {};
    const bool passed = PassAccelerations(w, threads,
        [&](int share, const TSlotFlags& gravons, const TSlotReals& ax, const TSlotReals& ay,
            const TSlotReals& az) {
            TShareCopies& c = copies[static_cast<std::size_t>(share)];
            c.Gravons = gravons;
            for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
                if (!gravons[k]) continue;
                CopyReal(c.V[k], w.NewV[k]);
                CopyReal(c.U[k], w.NewU[k]);
                CopyReal(c.W[k], w.NewW[k]);
                CopyReal(c.X[k], w.NewX[k]);
                CopyReal(c.Y[k], w.NewY[k]);
                CopyReal(c.Z[k], w.NewZ[k]);
                Advance(w.NewV[k], w.NewX[k], ax[k], w.Dt);
                Advance(w.NewU[k], w.NewY[k], ay[k], w.Dt);
                Advance(w.NewW[k], w.NewZ[k], az[k], w.Dt);
            }
            advanced[static_cast<std::size_t>(share)] = 1;
            return FloatingPointFaultRaised();
        });
    if (passed) return;
    // Somewhere in this pass a fault arose; start it again from the same
    // working copies, this time checking every step, to stop exactly there:
    // on one thread, in the order of slots, so that the fault is the one a
    // run on one thread meets.
    for (std::size_t share = 0; share < copies.size(); ++share) {
        if (!advanced[share]) continue;
        const TShareCopies& c = copies[share];
        for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
            if (!c.Gravons[k]) continue;
            CopyReal(w.NewV[k], c.V[k]);
            CopyReal(w.NewU[k], c.U[k]);
            CopyReal(w.NewW[k], c.W[k]);
            CopyReal(w.NewX[k], c.X[k]);
            CopyReal(w.NewY[k], c.Y[k]);
            CopyReal(w.NewZ[k], c.Z[k]);
        }
    }
    IntegrateChecked(w);
}

// A parameter whose difference with any other such one is exact or rounds
// within range, raising no fault: zero, a denormal, or a normal number below
// half the largest. Infinities, NaNs, the encodings the x87 unit refuses and
// the top binade are not.
bool OrdinaryParameter(const long double& x)
{
    const TExtendedFields f = FieldsAt(x);
    const int exponent = f.SignAndExponent & ExtendedExponentBits;
    const bool integerBit = (f.Significand & ExtendedIntegerBit) != 0;
    return exponent == 0 ? !integerBit : integerBit && exponent < ExtendedExponentBits - 1;
}

// The pairs (j, k) of the annihilation test, in its order, whose slots are
// of opposite kinds with equal A and B, each pair once: the test meets two
// moving slots a second time as (k, j), and then finds what it found the
// first time, for |x[j] - x[k]| is |x[k] - x[j]| exactly, flags included. A
// and B change only between passes, and seldom, so the list is kept until
// they do.
struct TKinPairs {
    int GravonCount = -1;
    TSlotReals A {}, B {};
    // Whether every A and B is ordinary: then a pair outside the list can
    // neither vanish nor fault in the test.
    bool Ordinary = false;
    int Count = 0;
    std::array<std::array<std::int8_t, 2>, MaxGravonCount * MaxGravonCount> Pairs {};

    static bool Same(const TSlotReals& a, const TSlotReals& b, int n)
    {
        for (int k = 1; k <= n; ++k) {
            if (std::memcmp(&a[k], &b[k], 10) != 0) return false;
        }
        return true;
    }

    void Update(const TGravonWorld& w)
    {
        const int n = w.GravonCount;
        if (n == GravonCount && Same(A, w.A, n) && Same(B, w.B, n)) return;
        GravonCount = n;
        A = w.A;
        B = w.B;
        Ordinary = true;
        for (int k = 1; k <= n; ++k)
            Ordinary = Ordinary && OrdinaryParameter(w.A[k]) && OrdinaryParameter(w.B[k]);
        Count = 0;
        if (!Ordinary) return;
        for (int j = 1; j <= n; ++j) {
            for (int k = std::max(j + 1, FirstMovingSlot); k <= n; ++k) {
                if ((j + k) % 2 == 1 && w.A[k] == w.A[j] && w.B[k] == w.B[j])
                    Pairs[static_cast<std::size_t>(Count++)]
                        = { static_cast<std::int8_t>(j), static_cast<std::int8_t>(k) };
            }
        }
    }
};

[[gnu::noinline]] TKinPairs& KinPairs()
{
    static thread_local TKinPairs pairs;
    return pairs;
}

// The positions as doubles, for a first look at the pairs that cannot be
// close: a difference of doubles far above the distance is one of extended
// reals above it too. Only where every position is ordinary and at most
// 2^1000 in size: then no difference in the test can fault, so that leaving
// one out changes no flag, and each double is within 2^-53 of its position.
struct TRoughPositions {
    std::array<double, MaxGravonCount + 1> X, Y, Z;
    // Above this, a difference of doubles is a difference of positions at
    // least the distance.
    double Far;
};

// An ordinary parameter, and at most 2^1000 in size.
bool RoughlyConvertible(const long double& x)
{
    const int exponent = FieldsAt(x).SignAndExponent & ExtendedExponentBits;
    return OrdinaryParameter(x) && exponent <= ExtendedExponentBias + 1000;
}

std::optional<TRoughPositions> RoughPositions(const TSlotReals& x, const TSlotReals& y,
    const TSlotReals& z, const TSlotFlags& present, int n, long double within)
{
    TRoughPositions r {};
    double largest = 0.0;
    for (int k = 1; k <= n; ++k) {
        if (!present[k]) continue;
        if (!RoughlyConvertible(x[k]) || !RoughlyConvertible(y[k]) || !RoughlyConvertible(z[k]))
            return std::nullopt;
        r.X[k] = static_cast<double>(x[k]);
        r.Y[k] = static_cast<double>(y[k]);
        r.Z[k] = static_cast<double>(z[k]);
        largest = std::max({ largest, std::fabs(r.X[k]), std::fabs(r.Y[k]), std::fabs(r.Z[k]) });
    }
    if (!RoughlyConvertible(within)) return std::nullopt;
    // Each double is off by at most 2^-53 of its size or 2^-1075, and the
    // difference rounds by 2^-53 of itself; the margins are wider than all
    // of that together, and the rounding of this sum.
    r.Far = static_cast<double>(within) * (1.0 + 0x1p-48) + largest * 0x1p-48 + 0x1p-1000;
    return r;
}

// Opposite kinds (odd and even slots) with equal parameters vanish when they
// are closer than AnnDistance along every axis: a cube, not a sphere. The
// test reads the positions that the copy phase is about to publish and
// returns the flags after it, so that a fault in it (infinities that cancel,
// a difference out of range, a NaN compared) leaves the saved values, the
// flags and the count of the last complete pass. With ordinary parameters
// only the listed pairs are looked at, in the same order: no other pair can
// vanish or fault.
TSlotFlags Survivors(const TGravonWorld& w)
{
    const int n = w.GravonCount;
    TSlotReals x = w.X, y = w.Y, z = w.Z;
    for (int k = FirstMovingSlot; k <= n; ++k) {
        if (!w.Present[k]) continue;
        CopyReal(x[k], w.NewX[k]);
        CopyReal(y[k], w.NewY[k]);
        CopyReal(z[k], w.NewZ[k]);
    }
    TSlotFlags present = w.Present;
    const long double within = w.AnnDistance;
    const auto close = [&](int j, int k) {
        return SignallingLess(std::fabs(x[k] - x[j]), within)
            && SignallingLess(std::fabs(y[k] - y[j]), within)
            && SignallingLess(std::fabs(z[k] - z[j]), within);
    };
    TKinPairs& kin = KinPairs();
    kin.Update(w);
    if (kin.Ordinary) {
        const std::optional<TRoughPositions> rough = RoughPositions(x, y, z, present, n, within);
        ClearFloatingPointFaults();
        for (int p = 0; p < kin.Count; ++p) {
            const int j = kin.Pairs[static_cast<std::size_t>(p)][0];
            const int k = kin.Pairs[static_cast<std::size_t>(p)][1];
            if (!present[k] || !present[j]) continue;
            if (rough
                && (std::fabs(rough->X[k] - rough->X[j]) > rough->Far
                    || std::fabs(rough->Y[k] - rough->Y[j]) > rough->Far
                    || std::fabs(rough->Z[k] - rough->Z[j]) > rough->Far))
                continue;
            if (close(j, k)) present[k] = present[j] = false;
        }
        RaiseIfFloatingPointFault();
        return present;
    }
    ClearFloatingPointFaults();
    for (int j = 1; j <= n; ++j) {
        for (int k = FirstMovingSlot; k <= n; ++k) {
            if (j == k || !present[k] || !present[j]) continue;
            if ((j + k) % 2 == 0) continue;
            if (!SignallingEqual(std::fabs(w.A[k] - w.A[j]), 0.0L)
                || !SignallingEqual(std::fabs(w.B[k] - w.B[j]), 0.0L))
                continue;
            if (close(j, k)) present[k] = present[j] = false;
        }
    }
    RaiseIfFloatingPointFault();
    return present;
}

std::int32_t NextCount(std::int32_t counter)
{
    // A 32-bit counter that wraps from 2^31-1 to -2^31, as modular
    // arithmetic on the unsigned value defines it.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

} // namespace

void CopyPhase(TGravonWorld& w)
{
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        CopyReal(w.X[k], w.NewX[k]);
        CopyReal(w.V[k], w.NewV[k]);
        CopyReal(w.Y[k], w.NewY[k]);
        CopyReal(w.U[k], w.NewU[k]);
        CopyReal(w.Z[k], w.NewZ[k]);
        CopyReal(w.W[k], w.NewW[k]);
        CopyReal(w.FigureX[k], w.NewX[k]);
        CopyReal(w.FigureY[k], w.NewY[k]);
        CopyReal(w.FigureZ[k], w.NewZ[k]);
    }
}

std::int32_t RunPass(TGravonWorld& w, std::int32_t counter, TPassThreads* threads)
{
    counter = NextCount(counter);
    Integrate(w, threads);
    const TSlotFlags present = w.AnnEnabled ? Survivors(w) : w.Present;
    CopyPhase(w);
    w.Present = present;
    w.TimeCount = counter;
    return counter;
}

void RunLoop(
    TGravonWorld& w, std::int32_t startCount, const std::function<void()>& afterPass, int threads)
{
    std::optional<TPassThreads> shared;
    const int usable = UsableThreadCount(threads);
    if (usable > 1) shared.emplace(usable);
    std::int32_t counter = startCount;
    for (;;) {
        counter = RunPass(w, counter, shared ? &*shared : nullptr);
        afterPass();
        if (w.StopFlag) return;
    }
}

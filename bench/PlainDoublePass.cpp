/*
 * Advances a copied set of gravons by one time step per call, in AVX2 double lanes. BuildPairs
 * lists each present pair with a moving member once; PairTerms fills the arrays per pair, Sums
 * reads them through each moving gravon's row of partners and integrates into the New arrays, and
 * CopyAndAnnihilate takes over those positions and removes annihilated pairs. Run keeps this order
 * because each step reads what the one before it left.
 */
#include "PlainDoublePass.h"

#include "Laws.h"

#include <immintrin.h>
#include <sleef.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using TV = double __attribute__((vector_size(32)));
using TI = long long __attribute__((vector_size(32)));
constexpr int Width = 4;

constexpr int MaxPairs = MaxGravonCount * (MaxGravonCount - 1) / 2;
// Room past the last pair and slot for the lanes of the last group.
constexpr int PairRoom = MaxPairs + 2 * Width;
constexpr int SlotRoom = MaxGravonCount + 1 + Width;
// Each moving gravon's partners, padded to a whole number of groups.
constexpr int RowLength = MaxGravonCount;

TV Broadcast(double x)
{
    return TV { x, x, x, x };
}

// The scale of 8 is the size of a double, so the indices count elements, not bytes.
TV Gather(const double* base, TI index)
{
    return reinterpret_cast<TV>(_mm256_i64gather_pd(base, reinterpret_cast<__m256i>(index), 8));
}

TV Load(const double* from)
{
    TV v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

TI LoadIndex(const long long* from)
{
    TI v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

void Store(double* to, TV v)
{
    std::memcpy(to, &v, sizeof v);
}

TV Exp(TV x)
{
    return reinterpret_cast<TV>(Sleef_expd4_u10avx2(reinterpret_cast<__m256d>(x)));
}

TV Log(TV x)
{
    return reinterpret_cast<TV>(Sleef_logd4_u10avx2(reinterpret_cast<__m256d>(x)));
}

void SinCos(TV x, TV& s, TV& c)
{
    const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(reinterpret_cast<__m256d>(x));
    s = reinterpret_cast<TV>(r.x);
    c = reinterpret_cast<TV>(r.y);
}

TV Sqrt(TV x)
{
    return reinterpret_cast<TV>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(x)));
}

} // namespace

// Slot arrays are indexed by slot number, pair arrays by pair number, and rows by RowLength * m +
// n for partner n of moving gravon m. Pair terms are computed from X, Y and Z, while the New
// arrays carry the integration.
struct TPlainDoublePass::TState {
    TGravonLaw Law = TGravonLaw::EGravons;
    double Dt = 0.0, AnnDistance = 0.0;
    bool AnnEnabled = false;
    bool Present[MaxGravonCount + 1] {};
    // Slot 0 is the partner that pads a row: A = B = 0, far from everyone.
    alignas(32) double A[SlotRoom] {}, B[SlotRoom] {};
    alignas(32) double X[SlotRoom] {}, Y[SlotRoom] {}, Z[SlotRoom] {};
    alignas(32) double NewX[SlotRoom] {}, NewY[SlotRoom] {}, NewZ[SlotRoom] {};
    alignas(32) double NewV[SlotRoom] {}, NewU[SlotRoom] {}, NewW[SlotRoom] {};
    double Ax[MaxGravonCount + 1] {}, Ay[MaxGravonCount + 1] {}, Az[MaxGravonCount + 1] {};

    // Pairs in the engine's order, k the first slot, i the second.
    int PairCount = 0, PaddedPairCount = 0;
    alignas(32) long long PairK[PairRoom] {}, PairI[PairRoom] {};
    alignas(32) double Dx[PairRoom] {}, Dy[PairRoom] {}, Dz[PairRoom] {};
    // What a pass fills depends on the law: LnD under P and SP, InvS under SE and SP, Factor under
    // P, SE and SP. Sums must gather no more than that, or it would read values this pass never
    // set.
    alignas(32) double Base[PairRoom] {}, LnD[PairRoom] {};
    alignas(32) double InvQ[PairRoom] {}, InvS[PairRoom] {}, Factor[PairRoom] {};

    // Per moving gravon a row of its partners: the pair, the partner and
    // the sign that turns the pair's difference into the gravon's.
    int MovingCount = 0;
    int Moving[MaxGravonCount] {};
    alignas(32) long long RowPair[MaxGravonCount * RowLength] {};
    alignas(32) long long RowPartner[MaxGravonCount * RowLength] {};
    alignas(32) double RowSign[MaxGravonCount * RowLength] {};

    // A and B never change in a run: only these pairs can ever annihilate,
    // in the order of the test.
    int KinCount = 0;
    int KinJ[MaxGravonCount * MaxGravonCount] {}, KinK[MaxGravonCount * MaxGravonCount] {};

    void BuildPairs();
    template <TGravonLaw L> void PairTerms();
    template <TGravonLaw L> void Sums();
    void CopyAndAnnihilate();
};

// Must run again whenever Present changes, since pair numbers and rows both follow from it.
void TPlainDoublePass::TState::BuildPairs()
{
    static int pairOf[MaxGravonCount + 1][MaxGravonCount + 1];
    PairCount = 0;
    for (int k = 1; k <= MaxGravonCount; ++k) {
        if (!Present[k]) continue;
        // Two fixed slots form no pair, as neither moves. A moving k starts at k + 1, so that no
        // pair is listed twice.
        for (int i = k < FirstMovingSlot ? FirstMovingSlot : k + 1; i <= MaxGravonCount; ++i) {
            if (!Present[i]) continue;
            PairK[PairCount] = k;
            PairI[PairCount] = i;
            pairOf[k][i] = pairOf[i][k] = PairCount++;
        }
    }
    // Rounds up to whole groups: 5 pairs give (5 + 3) / 4 * 4 = 8. The extra lanes repeat pair 0,
    // which keeps their arithmetic on real positions.
    PaddedPairCount = (PairCount + Width - 1) / Width * Width;
    for (int p = PairCount; p < PairRoom; ++p) {
        PairK[p] = PairCount > 0 ? PairK[0] : 0;
        PairI[p] = PairCount > 0 ? PairI[0] : 0;
    }
    MovingCount = 0;
    for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k) {
        if (!Present[k]) continue;
        const int m = MovingCount++;
        Moving[m] = k;
        int e = RowLength * m, first = 0;
        for (int i = 1; i <= MaxGravonCount; ++i) {
            if (!Present[i] || i == k) continue;
            const int p = pairOf[k][i];
            if (e == RowLength * m) first = p;
            RowPair[e] = p;
            RowPartner[e] = i;
            // A pair holds slot k minus slot i. With k = 6 and i = 7, row 6 takes the difference
            // as it is and row 7 negates it, so each gravon sees itself minus its partner.
            RowSign[e] = PairK[p] == k ? 1.0 : -1.0;
            ++e;
        }
        // The remaining lanes point at slot 0, whose A of 0 cancels their share of the sum. They
        // borrow the row's first pair, so that a row with partners divides by a base computed in
        // this pass.
        for (; e < RowLength * (m + 1); ++e) {
            RowPair[e] = first;
            RowPartner[e] = 0;
            RowSign[e] = 1.0;
        }
    }
}

template <TGravonLaw L> void TPlainDoublePass::TState::PairTerms()
{
    constexpr bool sine = L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons;
    constexpr bool lnD = L == TGravonLaw::PGravons || L == TGravonLaw::SPGravons;
    const TV c = Broadcast(static_cast<double>(LawC));
    const TV cd = Broadcast(static_cast<double>(LawC * LawD));
    const TV lawD = Broadcast(static_cast<double>(LawD));
    const TV one = Broadcast(1.0), two = Broadcast(2.0);
    // q is the squared distance, so q^1.5 is d cubed: at d = 2, InvQ becomes 1/8 without the sine
    // and 1/4 with it. The sine laws get their other divisor from InvS.
    const TV qExponent = Broadcast(sine ? 1.0 : 1.5);
    for (int p = 0; p < PaddedPairCount; p += Width) {
        const TI k = LoadIndex(PairK + p), i = LoadIndex(PairI + p);
        const TV dx = Gather(X, k) - Gather(X, i);
        const TV dy = Gather(Y, k) - Gather(Y, i);
        const TV dz = Gather(Z, k) - Gather(Z, i);
        const TV q = (dx * dx + dy * dy) + dz * dz;
        const TV d = Sqrt(q);
        Store(Dx + p, dx);
        Store(Dy + p, dy);
        Store(Dz + p, dz);
        Store(InvQ + p, one / Exp(qExponent * Log(q)));
        TV lnd = one;
        if constexpr (lnD) {
            lnd = Log(d);
            Store(LnD + p, lnd);
        }
        if constexpr (L == TGravonLaw::EGravons) Store(Base + p, d);
        if constexpr (L == TGravonLaw::PGravons) {
            Store(Base + p, d);
            Store(Factor + p, one - lnd);
        }
        if constexpr (sine) {
            TV sn, cs;
            SinCos(lawD * d, sn, cs);
            // sp is the derivative of s with respect to d, which the chain rule brings into the
            // force.
            const TV s = sn * c + d, sp = cs * cd + one;
            Store(Base + p, s);
            Store(InvS + p, one / Exp(two * Log(s)));
            // The SP weight is exp(B ln d / s), and the derivative of ln d / s is (s - sp d ln d)
            // / (d s^2). This is the numerator; s^2 goes into InvS, and d into InvQ with the
            // second d that scales the difference to unit length.
            Store(Factor + p, L == TGravonLaw::SEGravons ? sp : s - sp * (lnd * d));
        }
    }
}

template <TGravonLaw L> void TPlainDoublePass::TState::Sums()
{
    constexpr bool sine = L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons;
    for (int m = 0; m < MovingCount; ++m) {
        TV sum[3] = { Broadcast(0.0), Broadcast(0.0), Broadcast(0.0) };
        // Under AcceleratZero no row is read, so the sums stay zero and the gravons keep their
        // velocity. That is why Run can leave out PairTerms for it.
        const int end = L == TGravonLaw::AcceleratZero ? 0 : RowLength * (m + 1);
        for (int e = RowLength * m; e < end; e += Width) {
            const TI p = LoadIndex(RowPair + e), i = LoadIndex(RowPartner + e);
            const TV sign = Load(RowSign + e);
            const TV a = Gather(A, i), b = Gather(B, i), base = Gather(Base, p);
            // Under P and SP the weight is d to the power b / base, written as an exponential of
            // ln d.
            const TV argument = L == TGravonLaw::EGravons || L == TGravonLaw::SEGravons
                ? -b / base
                : (b / base) * Gather(LnD, p);
            const TV weight = Exp(argument);
            const TV invQ = Gather(InvQ, p);
            TV factor {}, invS {};
            if constexpr (L != TGravonLaw::EGravons) factor = Gather(Factor, p);
            if constexpr (sine) invS = Gather(InvS, p);
            const TV delta[3]
                = { Gather(Dx, p) * sign, Gather(Dy, p) * sign, Gather(Dz, p) * sign };
            for (int axis = 0; axis < 3; ++axis) {
                TV& s = sum[axis];
                // delta points from the partner to this gravon, so subtracting pulls it towards
                // the partner when a * b and the factor are positive.
                if constexpr (L == TGravonLaw::EGravons)
                    s = s - weight * (((delta[axis] * invQ) * a) * b);
                else if constexpr (L == TGravonLaw::PGravons)
                    s = factor * (weight * (((delta[axis] * invQ) * a) * b)) + s;
                else if constexpr (L == TGravonLaw::SEGravons)
                    s = s - weight * (((factor * (invS * (delta[axis] * invQ))) * a) * b);
                else
                    s = weight * (((factor * (invS * (delta[axis] * invQ))) * a) * b) + s;
            }
        }
        const int k = Moving[m];
        const auto total = [](TV v) { return (v[0] + v[1]) + (v[2] + v[3]); };
        Ax[k] = total(sum[0]);
        Ay[k] = total(sum[1]);
        Az[k] = total(sum[2]);
        // The position uses the velocity just advanced: from rest, with an acceleration of 2 and
        // Dt = 0.1, V becomes 0.2 and X moves by 0.02. Swapping the lines would change the
        // integration method.
        NewV[k] = NewV[k] + Ax[k] * Dt;
        NewX[k] = NewX[k] + NewV[k] * Dt;
        NewU[k] = NewU[k] + Ay[k] * Dt;
        NewY[k] = NewY[k] + NewU[k] * Dt;
        NewW[k] = NewW[k] + Az[k] * Dt;
        NewZ[k] = NewZ[k] + NewW[k] * Dt;
    }
}

void TPlainDoublePass::TState::CopyAndAnnihilate()
{
    for (int m = 0; m < MovingCount; ++m) {
        const int k = Moving[m];
        X[k] = NewX[k];
        Y[k] = NewY[k];
        Z[k] = NewZ[k];
    }
    if (!AnnEnabled) return;
    bool any = false;
    for (int e = 0; e < KinCount; ++e) {
        const int j = KinJ[e], k = KinK[e];
        // A gravon removed earlier in this loop is skipped, so it annihilates with at most one
        // partner, and the order of the list decides which.
        if (!Present[j] || !Present[k]) continue;
        // The test is a box, not a sphere: at AnnDistance 0.01, a pair 0.009 apart on all three
        // axes goes, although its distance is about 0.0156.
        if (std::fabs(X[k] - X[j]) < AnnDistance && std::fabs(Y[k] - Y[j]) < AnnDistance
            && std::fabs(Z[k] - Z[j]) < AnnDistance) {
            Present[j] = Present[k] = false;
            any = true;
        }
    }
    if (any) BuildPairs();
}

bool TPlainDoublePass::Available()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

TPlainDoublePass::TPlainDoublePass(const TGravonWorld& w)
    : state(std::make_unique<TState>())
{
    TState& s = *state;
    s.Law = w.Law;
    s.Dt = static_cast<double>(w.Dt);
    s.AnnDistance = static_cast<double>(w.AnnDistance);
    s.AnnEnabled = w.AnnEnabled;
    s.X[0] = s.Y[0] = s.Z[0] = 1e3;
    for (int k = 1; k <= w.GravonCount; ++k) {
        s.Present[k] = w.Present[k];
        s.A[k] = static_cast<double>(w.A[k]);
        s.B[k] = static_cast<double>(w.B[k]);
        s.X[k] = s.NewX[k] = static_cast<double>(w.X[k]);
        s.Y[k] = s.NewY[k] = static_cast<double>(w.Y[k]);
        s.Z[k] = s.NewZ[k] = static_cast<double>(w.Z[k]);
        s.NewV[k] = static_cast<double>(w.V[k]);
        s.NewU[k] = static_cast<double>(w.U[k]);
        s.NewW[k] = static_cast<double>(w.W[k]);
    }
    for (int j = 1; j <= w.GravonCount; ++j) {
        for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
            // Slots must differ in parity: 6 and 7 qualify, 6 and 8 do not. Two moving slots are
            // listed in both orders.
            if (j != k && (j + k) % 2 == 1 && w.A[k] == w.A[j] && w.B[k] == w.B[j]) {
                s.KinJ[s.KinCount] = j;
                s.KinK[s.KinCount++] = k;
            }
        }
    }
    s.BuildPairs();
}

// Defined here because unique_ptr needs the complete TState to delete it.
TPlainDoublePass::~TPlainDoublePass() = default;

void TPlainDoublePass::Run()
{
    TState& s = *state;
    switch (s.Law) {
    case TGravonLaw::EGravons:
        s.PairTerms<TGravonLaw::EGravons>();
        s.Sums<TGravonLaw::EGravons>();
        break;
    case TGravonLaw::PGravons:
        s.PairTerms<TGravonLaw::PGravons>();
        s.Sums<TGravonLaw::PGravons>();
        break;
    case TGravonLaw::SEGravons:
        s.PairTerms<TGravonLaw::SEGravons>();
        s.Sums<TGravonLaw::SEGravons>();
        break;
    case TGravonLaw::SPGravons:
        s.PairTerms<TGravonLaw::SPGravons>();
        s.Sums<TGravonLaw::SPGravons>();
        break;
    case TGravonLaw::AcceleratZero:
        s.Sums<TGravonLaw::AcceleratZero>();
        break;
    }
    s.CopyAndAnnihilate();
}

// Zero before the first pass and for fixed slots; an annihilated gravon keeps the value from its
// last pass.
long double TPlainDoublePass::AccelX(int k) const
{
    return state->Ax[k];
}

long double TPlainDoublePass::AccelY(int k) const
{
    return state->Ay[k];
}

long double TPlainDoublePass::AccelZ(int k) const
{
    return state->Az[k];
}

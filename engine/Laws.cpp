#include "Laws.h"

#include "ExtendedMath.h"
#include "FloatingPoint.h"
#include "PassBatches.h"
#include "PassThreads.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr long double LawCD = LawC * LawD;

enum class TAxis { X, Y, Z };

// A double that a multiplication reads from where it lies.
struct TInMemory {
    const double* Value;
};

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

// The exponent y of q in the law's 1 / Power(q, y), and that of s.
template <TGravonLaw L>
constexpr long double QExponent
    = L == TGravonLaw::EGravons || L == TGravonLaw::PGravons ? 1.5L : 1.0L;
constexpr long double SExponent = 2.0L;

// s and s' under SE and SP, from sin(D d) and cos(D d).
struct TSineTerms {
    long double s = 0.0L;
    long double sp = 0.0L;
};

template <class TCheck> TSineTerms SineTerms(const TSinCos& sc, long double d, const TCheck& c)
{
    const long double s = c(c(sc.Sin * LawC) + d);
    return { s, c(c(sc.Cos * LawCD) + 1.0L) };
}

// 1 - ln d under P, s' under SE, s - s' * (ln d * d) under SP.
template <TGravonLaw L, class TCheck>
long double Factor(const TSineTerms& st, long double lnd, long double d, const TCheck& c)
{
    if constexpr (L == TGravonLaw::PGravons)
        return c(1.0L - lnd);
    else if constexpr (L == TGravonLaw::SEGravons)
        return st.sp;
    else
        return c(st.s - c(st.sp * c(lnd * d)));
}

// What the weight takes the exponential of: -B / base under E and SE, and
// under P and SP the exponent of Power(d, B / base), with the pair's ln d.
template <TGravonLaw L, class TCheck>
long double WeightArgument(long double b, long double base, long double lnd, const TCheck& c)
{
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::SEGravons)
        return c(-b / base);
    else
        return c(c(b / base) * lnd);
}

template <TGravonLaw L, class TCheck> TPairTerms PairTerms(long double q, const TCheck& c)
{
    TPairTerms t;
    const long double d = c(std::sqrt(q));
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::PGravons) {
        t.partner.invQ = c(1.0L / PowerWith(q, QExponent<L>, c));
        t.base = d;
    }
    if constexpr (L == TGravonLaw::PGravons) {
        t.lnd = c(LogExt(d));
        t.partner.factor = Factor<L>({}, t.lnd, d, c);
    }
    if constexpr (L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons) {
        const long double dd = c(LawD * d);
        const TSineTerms st = SineTerms(SinCosOrZero(dd), d, c);
        t.partner.invQ = c(1.0L / PowerWith(q, QExponent<L>, c));
        t.partner.invS = c(1.0L / PowerWith(st.s, SExponent, c));
        t.base = st.s;
        if constexpr (L == TGravonLaw::SPGravons) t.lnd = c(LogExt(d));
        t.partner.factor = Factor<L>(st, t.lnd, d, c);
    }
    return t;
}

// Power(d, y) is exp(y * ln d) with the pair's ln d.
template <TGravonLaw L, class TCheck>
long double Weight(const TPairTerms& t, long double b, const TCheck& c)
{
    return c(ExpExt(WeightArgument<L>(b, t.base, t.lnd, c)));
}

// x * y for a double y in memory, in one instruction, the one the compiler
// would choose: left to itself, it loads y into a register first, and in the
// sums' loop pushes a sum out to memory to make room.
inline long double operator*(long double x, const TInMemory& y)
{
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
    asm("fmull %1" : "+t"(x) : "m"(*y.Value));
    return x;
#else
    return x * *y.Value;
#endif
}

// What the weight of one partner multiplies along one axis.
template <TGravonLaw L, class TParameter, class TCheck>
long double AxisPart(const TPartnerTerms& t, long double delta, const TParameter& a,
    const TParameter& b, const TCheck& c)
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

// Pairs with a moving member: at most all pairs of the slots.
constexpr int MaxPairCount = MaxGravonCount * (MaxGravonCount - 1) / 2;

// What the sums read of one pair.
template <class TStore> struct TPairRecord {
    using TValue = typename TStore::TValue;
    // X[k] - X[i] and so on, k the pair's first slot, i its second.
    TValue dx, dy, dz;
    TValue invQ, invS, factor;
};

// What a pass keeps between its stages: per pair its record and distance
// (which E needs only in the first stage), per present slot its position, A,
// B and kind (the first present slot with an equal B: gravons of one kind
// share their weights), and the batches. Pairs are numbered in the order
// of the first stage; the sums find a partner's pair and weight through the
// slot tables.
template <class TStore> struct TPassWork {
    using TSlotIndex = std::int16_t[MaxGravonCount + 1][MaxGravonCount + 1];
    using TValue = typename TStore::TValue;
    TSlotIndex pairOf;
    // The weight on the first slot from the second, the partner.
    TSlotIndex weightOf;
    TPairRecord<TStore> pairs[MaxPairCount];
    TValue x[MaxGravonCount + 1];
    TValue y[MaxGravonCount + 1];
    TValue z[MaxGravonCount + 1];
    TValue a[MaxGravonCount + 1];
    TValue b[MaxGravonCount + 1];
    std::int8_t kind[MaxGravonCount + 1];
    TValue distance[MaxPairCount];
    TBatch<TLogFunction, MaxPairCount> logQ, logD, logS;
    TSinCosBatch<MaxPairCount> sinCos;
    TBatch<TExpFunction, MaxPairCount> powerQ, powerS;
    TBatch<TExpFunction, 2 * MaxPairCount> weights;
};

// Each thread's own, on the heap: reached once per pass through a call, so
// that no loop computes a thread-local address. Where one did, the compiler
// moved the x87 registers out to memory around it, and a pass took
// two-thirds longer.
template <class TStore> [[gnu::noinline]] TPassWork<TStore>& ThreadWork()
{
    static thread_local std::unique_ptr<TPassWork<TStore>> work;
    if (!work) work = std::make_unique<TPassWork<TStore>>();
    return *work;
}

// Whether two extended reals have the same ten bytes.
bool SameBits(const long double& a, const long double& b)
{
    const TExtendedFields fa = FieldsAt(a), fb = FieldsAt(b);
    return fa.Significand == fb.Significand && fa.SignAndExponent == fb.SignAndExponent;
}

// The weights of one pair: on i from partner k, and, when k moves, on k from
// partner i. Gravons of one kind share B, and with it the weight.
template <class TStore, class TArgument>
void AddWeights(TPassWork<TStore>& b, int k, int i, const TArgument& argument)
{
    const int onI = b.weights.template Add<TStore>(argument(TStore::Load(b.b[k])));
    b.weightOf[i][k] = static_cast<std::int16_t>(onI);
    if (k < FirstMovingSlot) return;
    b.weightOf[k][i] = static_cast<std::int16_t>(b.kind[i] == b.kind[k]
            ? onI
            : b.weights.template Add<TStore>(argument(TStore::Load(b.b[i]))));
}

// Calls f(k, i, p) for every pair p that a gravon of the share is in, in the
// order of the first stage, and returns their number. Two fixed gravons are
// never a pair.
template <class F> int ForEachPair(const TGravonWorld& w, const TSlotFlags& share, const F& f)
{
    const int n = w.GravonCount;
    int p = 0;
    for (int k = 1; k <= n; ++k) {
        if (!w.Present[k]) continue;
        for (int i = k < FirstMovingSlot ? FirstMovingSlot : k + 1; i <= n; ++i) {
            if (w.Present[i] && (share[i] || share[k])) f(k, i, p++);
        }
    }
    return p;
}

// Every transcendental function of a pass is evaluated here, once per pair
// and once per partner's B, so that the sums need no calls. They are
// gathered stage by stage and evaluated in batches. A share of the pass
// evaluates the pairs of its own gravons; a pair of two shares is evaluated
// by both, in the same operations, so that threads share nothing but the
// world.
// Whether a value of the pass so far left what TStore keeps exactly, or an
// operation faulted: the flags are never lowered once raised, so the pass
// with pairs of doubles, which would then be done again with extended reals,
// can give up at once. Tested once a stage, not once a value.
template <class TStore> bool LeftTheStore()
{
    if constexpr (std::is_same_v<TStore, TPairStore>)
        return std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO) != 0;
    else
        return false;
}

// Returns false where it gave up, LeftTheStore being true.
template <TGravonLaw L, class TStore>
bool EvaluatePairs(const TGravonWorld& w, const TSlotFlags& share, TPassWork<TStore>& b)
{
    constexpr bool sine = L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons;
    constexpr bool lnD = L == TGravonLaw::PGravons || L == TGravonLaw::SPGravons;
    const TUnchecked u;
    b.logQ.Clear();
    b.logD.Clear();
    b.logS.Clear();
    b.sinCos.Clear();
    b.powerQ.Clear();
    b.powerS.Clear();
    b.weights.Clear();
    // Read once here: the x87 unit loads an extended real from memory at
    // twice the cost of a pair. A set has few kinds. They are told apart by
    // their bits, which raises no flag: a compare of the x87 unit faults on
    // an encoding it refuses, in a B that no term may ever read. Equal bits
    // give equal weights, and so do the few equal values of unequal bits,
    // +0 and -0 among them, for which a weight is found twice.
    int kinds[MaxGravonCount];
    int kindCount = 0;
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        TStore::Store(b.x[k], w.X[k]);
        TStore::Store(b.y[k], w.Y[k]);
        TStore::Store(b.z[k], w.Z[k]);
        TStore::Store(b.a[k], w.A[k]);
        TStore::Store(b.b[k], w.B[k]);
        int kind = 0;
        while (kind < kindCount && !SameBits(w.B[kinds[kind]], w.B[k]))
            ++kind;
        if (kind == kindCount) kinds[kindCount++] = k;
        b.kind[k] = static_cast<std::int8_t>(kind);
    }
    const int np = ForEachPair(w, share, [&](int k, int i, int p) {
        const long double dx = TStore::Load(b.x[k]) - TStore::Load(b.x[i]);
        const long double dy = TStore::Load(b.y[k]) - TStore::Load(b.y[i]);
        const long double dz = TStore::Load(b.z[k]) - TStore::Load(b.z[i]);
        TPairRecord<TStore>& pair = b.pairs[p];
        TStore::Store(pair.dx, dx);
        TStore::Store(pair.dy, dy);
        TStore::Store(pair.dz, dz);
        const long double q = SquaredDistance(dx, dy, dz, u);
        const long double d = std::sqrt(q);
        b.pairOf[k][i] = b.pairOf[i][k] = static_cast<std::int16_t>(p);
        b.logQ.template Put<TStore>(p, q);
        if constexpr (L == TGravonLaw::EGravons)
            AddWeights(
                b, k, i, [d, &u](long double bOf) { return WeightArgument<L>(bOf, d, 0.0L, u); });
        else
            TStore::Store(b.distance[p], d);
        if constexpr (lnD) b.logD.template Put<TStore>(p, d);
        if constexpr (sine) b.sinCos.template Put<TStore>(p, LawD * d);
    });
    b.logQ.SetCount(np);
    b.logD.SetCount(lnD ? np : 0);
    b.sinCos.SetCount(sine ? np : 0);
    if (LeftTheStore<TStore>()) return false;
    b.logQ.template Run<TStore>();
    if constexpr (lnD) b.logD.template Run<TStore>();
    if constexpr (sine) b.sinCos.template Run<TStore>();
    ForEachPair(w, share, [&](int k, int i, int p) {
        TPairRecord<TStore>& pair = b.pairs[p];
        long double d = 0.0L;
        if constexpr (L != TGravonLaw::EGravons) d = TStore::Load(b.distance[p]);
        b.powerQ.template Put<TStore>(p, QExponent<L> * b.logQ.template Result<TStore>(p));
        long double lnd = 0.0L;
        if constexpr (lnD) lnd = b.logD.template Result<TStore>(p);
        TSineTerms st;
        if constexpr (sine) {
            st = SineTerms(b.sinCos.template Result<TStore>(p), d, u);
            b.logS.template Put<TStore>(p, st.s);
        }
        if constexpr (L != TGravonLaw::EGravons) {
            TStore::Store(pair.factor, Factor<L>(st, lnd, d, u));
            const long double base = sine ? st.s : d;
            AddWeights(b, k, i,
                [base, lnd, &u](long double bOf) { return WeightArgument<L>(bOf, base, lnd, u); });
        }
    });
    b.powerQ.SetCount(np);
    if (LeftTheStore<TStore>()) return false;
    b.powerQ.template Run<TStore>();
    b.weights.template Run<TStore>();
    if constexpr (sine) {
        b.logS.SetCount(np);
        b.powerS.SetCount(np);
        b.logS.template Run<TStore>();
        for (int p = 0; p < np; ++p)
            b.powerS.template Put<TStore>(p, SExponent * b.logS.template Result<TStore>(p));
        b.powerS.template Run<TStore>();
    }
    return !LeftTheStore<TStore>();
}

// AddTerm with the part formed from the pair's difference, the negative of
// this gravon's: the term changes sign exactly, and so the sum is the same.
// A difference of 0 is +0 either way; then the term is a zero and the sum,
// never -0 here, is unchanged by it whatever its sign.
template <TGravonLaw L>
long double AddMirroredTerm(
    long double sum, long double part, long double weight, long double factor)
{
    if constexpr (L == TGravonLaw::EGravons || L == TGravonLaw::SEGravons)
        return sum + weight * part;
    else if constexpr (L == TGravonLaw::PGravons)
        return sum - factor * (weight * part);
    else
        return sum - weight * part;
}

// A partner's A or B as the sums read it: as kept, or, where every present A
// and B is a double, as that double in memory. The x87 unit multiplies by a
// double straight from memory, so that the two need no registers, and the
// sums then stay in them under every law.
template <class TParameter, class TStore> TParameter Parameter(const typename TStore::TValue& v)
{
    if constexpr (std::is_same_v<TParameter, TInMemory>)
        return { &v.Hi };
    else
        return TStore::Load(v);
}

// The sums of slot k over its partners i in [first, last], all on one side
// of k. Written so that the sums stay in the x87 registers: any other value
// alive across the loop would push them out to memory.
// How the sums come by a pair's 1 / Power(q, y) and 1 / Power(s, 2): the
// divisions are made where a pair is first read, for the x87 unit divides
// beside the multiplications that the sums are made of, and kept for the
// second reading only where there is one, on the same thread.
enum class TInverses { Kept, Divided, DividedAndKept };

template <TGravonLaw L, class TStore, class TParameter, bool Mirrored, TInverses Inverses>
void AddPartners(const TGravonWorld& w, TPassWork<TStore>& b, int k, int first, int last,
    long double& sx, long double& sy, long double& sz)
{
    constexpr bool sine = L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons;
    const TUnchecked u;
    long double x = sx, y = sy, z = sz;
    for (int i = first; i <= last; ++i) {
        if (!w.Present[i]) continue;
        const int p = b.pairOf[k][i];
        TPairRecord<TStore>& pair = b.pairs[p];
        TPartnerTerms t;
        if constexpr (Inverses == TInverses::Kept) {
            t.invQ = TStore::Load(pair.invQ);
            if constexpr (sine) t.invS = TStore::Load(pair.invS);
        } else {
            t.invQ = 1.0L / b.powerQ.template Result<TStore>(p);
            if constexpr (Inverses == TInverses::DividedAndKept) TStore::Store(pair.invQ, t.invQ);
            if constexpr (sine) {
                t.invS = 1.0L / b.powerS.template Result<TStore>(p);
                if constexpr (Inverses == TInverses::DividedAndKept)
                    TStore::Store(pair.invS, t.invS);
            }
        }
        t.weight = b.weights.template Result<TStore>(b.weightOf[k][i]);
        if constexpr (L != TGravonLaw::EGravons) t.factor = TStore::Load(pair.factor);
        const TParameter a = Parameter<TParameter, TStore>(b.a[i]);
        const TParameter bi = Parameter<TParameter, TStore>(b.b[i]);
        if constexpr (Mirrored) {
            x = AddMirroredTerm<L>(
                x, AxisPart<L>(t, TStore::Load(pair.dx), a, bi, u), t.weight, t.factor);
            y = AddMirroredTerm<L>(
                y, AxisPart<L>(t, TStore::Load(pair.dy), a, bi, u), t.weight, t.factor);
            z = AddMirroredTerm<L>(
                z, AxisPart<L>(t, TStore::Load(pair.dz), a, bi, u), t.weight, t.factor);
        } else {
            x = AddTerm<L>(
                x, AxisPart<L>(t, TStore::Load(pair.dx), a, bi, u), t.weight, t.factor, u);
            y = AddTerm<L>(
                y, AxisPart<L>(t, TStore::Load(pair.dy), a, bi, u), t.weight, t.factor, u);
            z = AddTerm<L>(
                z, AxisPart<L>(t, TStore::Load(pair.dz), a, bi, u), t.weight, t.factor, u);
        }
    }
    sx = x;
    sy = y;
    sz = z;
}

// Whether every present A and B is kept as a double alone.
bool ParametersAreDoubles(const TGravonWorld& w, const TPassWork<TPairStore>& b)
{
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (w.Present[k] && (b.a[k].Lo != 0.0 || b.b[k].Lo != 0.0)) return false;
    }
    return true;
}

// The sums of the share's gravons, in slot order. A pair of two moving
// gravons is read first by the lower one's sums, and its inverses kept there
// for the higher one's, when both are of the share; every other pair is read
// once by this share.
template <TGravonLaw L, class TStore, class TParameter>
void AddSums(const TGravonWorld& w, const TSlotFlags& share, TPassWork<TStore>& b, TSlotReals& ax,
    TSlotReals& ay, TSlotReals& az)
{
    using enum TInverses;
    const int n = w.GravonCount;
    for (int k = FirstMovingSlot; k <= n; ++k) {
        if (!share[k]) continue;
        long double sx = 0.0L, sy = 0.0L, sz = 0.0L;
        AddPartners<L, TStore, TParameter, true, Divided>(
            w, b, k, 1, FirstMovingSlot - 1, sx, sy, sz);
        // The lower moving partners in runs of one share or another.
        for (int first = FirstMovingSlot; first < k;) {
            int last = first;
            while (last + 1 < k && share[last + 1] == share[first])
                ++last;
            if (share[first])
                AddPartners<L, TStore, TParameter, true, Kept>(w, b, k, first, last, sx, sy, sz);
            else
                AddPartners<L, TStore, TParameter, true, Divided>(w, b, k, first, last, sx, sy, sz);
            first = last + 1;
        }
        AddPartners<L, TStore, TParameter, false, DividedAndKept>(w, b, k, k + 1, n, sx, sy, sz);
        ax[k] = sx;
        ay[k] = sy;
        az[k] = sz;
    }
}

// The accelerations of the share's gravons; false where it gave up, as
// EvaluatePairs does, before any sum.
template <TGravonLaw L, class TStore>
bool SharedPass(
    const TGravonWorld& w, const TSlotFlags& share, TSlotReals& ax, TSlotReals& ay, TSlotReals& az)
{
    static_assert(L != TGravonLaw::AcceleratZero, "AcceleratZero forms no terms");
    TPassWork<TStore>& b = ThreadWork<TStore>();
    if (!EvaluatePairs<L>(w, share, b)) return false;
    if constexpr (std::is_same_v<TStore, TPairStore>) {
        if (ParametersAreDoubles(w, b)) {
            AddSums<L, TStore, TInMemory>(w, share, b, ax, ay, az);
            return true;
        }
    }
    AddSums<L, TStore, long double>(w, share, b, ax, ay, az);
    return true;
}

// Whether a pair's squared distance lies beyond a double's range, so that
// the pass with pairs of doubles would give up at its first stage: a set far
// out, or a gravon. Where every coordinate lies below 2^510 no pair is
// looked at. The pairs of all shares are looked at, fixed ones excepted.
[[gnu::noinline]] bool SomeDistanceBeyondDoubles(const TGravonWorld& w)
{
    constexpr int LargeExponent = ExtendedExponentBias + 510;
    bool large = false;
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        large = large || (FieldsAt(w.X[k]).SignAndExponent & ExtendedExponentBits) >= LargeExponent
            || (FieldsAt(w.Y[k]).SignAndExponent & ExtendedExponentBits) >= LargeExponent
            || (FieldsAt(w.Z[k]).SignAndExponent & ExtendedExponentBits) >= LargeExponent;
    }
    if (!large) return false;
    const TUnchecked u;
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        for (int i = std::max(k + 1, FirstMovingSlot); i <= w.GravonCount; ++i) {
            if (!w.Present[i]) continue;
            const long double q
                = SquaredDistance(w.X[k] - w.X[i], w.Y[k] - w.Y[i], w.Z[k] - w.Z[i], u);
            if (std::isgreaterequal(q, 0x1p1024L)) return true;
        }
    }
    return false;
}

// A share with pairs of doubles first, from cleared flags, unless a distance
// is known to lie beyond them; if a value left their range on the way, once
// more with extended reals, from cleared flags again. Both give the same
// bits. Returns whether a fault remains in the share: each thread has flags
// of its own.
template <TGravonLaw L>
bool SharedPass(
    const TGravonWorld& w, const TSlotFlags& share, TSlotReals& ax, TSlotReals& ay, TSlotReals& az)
{
    if (!SomeDistanceBeyondDoubles(w)) {
        ClearFloatingPointFaultsAndUnderflow();
        if (SharedPass<L, TPairStore>(w, share, ax, ay, az) && !LeftTheStore<TPairStore>())
            return false;
    }
    ClearFloatingPointFaultsAndUnderflow();
    SharedPass<L, TExtendedStore>(w, share, ax, ay, az);
    return FloatingPointFaultRaised();
}

using TSharedPass
    = bool (*)(const TGravonWorld&, const TSlotFlags&, TSlotReals&, TSlotReals&, TSlotReals&);

TSharedPass SharedPassOf(TGravonLaw law)
{
    switch (law) {
    case TGravonLaw::EGravons:
        return &SharedPass<TGravonLaw::EGravons>;
    case TGravonLaw::PGravons:
        return &SharedPass<TGravonLaw::PGravons>;
    case TGravonLaw::SEGravons:
        return &SharedPass<TGravonLaw::SEGravons>;
    case TGravonLaw::SPGravons:
        return &SharedPass<TGravonLaw::SPGravons>;
    case TGravonLaw::AcceleratZero:
        break;
    }
    return nullptr;
}

// A share of fewer moving gravons would cost less than the wait for the
// thread that takes it: a pass of a few gravons takes a few microseconds.
constexpr int MovingPerShare = 8;

// The present moving gravons split into shares of consecutive slots, at
// most threads of them, as even in number as they can be: each share's pairs
// are then about as many as another's.
std::vector<TSlotFlags> Shares(const TGravonWorld& w, int threads)
{
    int moving = 0;
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k)
        moving += w.Present[k];
    const int count = std::clamp(moving / MovingPerShare, 1, threads);
    std::vector<TSlotFlags> shares(static_cast<std::size_t>(count), TSlotFlags {});
    int m = 0;
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        shares[static_cast<std::size_t>(m * count / moving)][k] = true;
        ++m;
    }
    return shares;
}

// A NaN coordinate makes a NaN distance with every partner of its gravon,
// and the checked routines raise it at the first. One look per slot finds it
// here, so that the pairs need no test of their own: a moving gravon is
// paired with every other present one, a fixed one with every moving one.
// Without a partner there is no distance and no fault, so the look itself
// must raise nothing.
bool NaNDistanceInPass(const TGravonWorld& w)
{
    int present = 0, moving = 0;
    bool nanFixed = false, nanMoving = false;
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        const bool isMoving = k >= FirstMovingSlot;
        ++present;
        moving += isMoving;
        if (IsNaNEncoding(w.X[k]) || IsNaNEncoding(w.Y[k]) || IsNaNEncoding(w.Z[k]))
            (isMoving ? nanMoving : nanFixed) = true;
    }
    return (nanMoving && present >= 2) || (nanFixed && moving >= 1);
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

bool PassAccelerations(
    const TGravonWorld& w, TSlotReals& ax, TSlotReals& ay, TSlotReals& az, TPassThreads* threads)
{
    ClearFloatingPointFaultsAndUnderflow();
    ax.fill(0.0L);
    ay.fill(0.0L);
    az.fill(0.0L);
    const TSharedPass pass = SharedPassOf(w.Law);
    if (!pass) return true;
    const std::vector<TSlotFlags> shares = Shares(w, threads ? threads->Count() : 1);
    const int count = static_cast<int>(shares.size());
    bool fault = false;
    if (count == 1) {
        fault = pass(w, shares[0], ax, ay, az);
    } else {
        std::vector<char> faults(static_cast<std::size_t>(count), 0);
        threads->Run(
            [&](int share) {
                const auto at = static_cast<std::size_t>(share);
                faults[at] = pass(w, shares[at], ax, ay, az);
            },
            count);
        for (char f : faults)
            fault = fault || f;
    }
    return !fault && !NaNDistanceInPass(w);
}

#include "Laws.h"

#include "ExtendedMath.h"
#include "FloatingPoint.h"
#include "PassBatches.h"
#include "PassThreads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>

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

// A share of fewer moving gravons would cost less than the wait for the
// thread that takes it: a pass of a few gravons takes a few microseconds.
constexpr int MovingPerShare = 8;
constexpr int MaxShares = MaxPassShares;
static_assert(MaxGravonCount / MovingPerShare <= MaxShares);

// Pairs by their slots, the lower first.
struct TPairList {
    int Count = 0;
    std::array<std::array<std::int8_t, 2>, MaxPairCount> Pairs {};
    void Add(int k, int i)
    {
        Pairs[static_cast<std::size_t>(Count++)]
            = { static_cast<std::int8_t>(k), static_cast<std::int8_t>(i) };
    }
};

// What one share of a pass on threads does. The present moving gravons are
// cut into shares of consecutive slots, as even in number as they can be,
// and each share sums its own. A pair within a share, or of a fixed gravon
// and one of the share, is evaluated by that share; of the pairs between two
// shares, each by one of them, in numbers that Balance chooses so that every
// share evaluates about as many pairs. What a share evaluated for
// another it writes in the order that the other reads it, and the other
// takes it once every share is done with its pairs. Each share works this
// out for itself from the present slots: all come to the same split. Kept
// while the present slots and the number of shares stay.
struct TSharePlan {
    using TShareTable = std::array<std::array<int, MaxShares>, MaxShares>;
    int GravonCount = -1;
    int Count = 0;
    int Share = -1;
    TSlotFlags Present {};
    // The share of each present moving slot.
    std::array<std::int8_t, MaxGravonCount + 1> ShareOf {};
    TSlotFlags Mine {};
    // Every pair with a gravon of the share, in the order of slots.
    TPairList All;
    // Those the share evaluates, in the same order.
    TPairList Evaluated;
    // Those other shares evaluate, by share, from ImportBegin[t] to
    // ImportBegin[t + 1] - 1 those of share t.
    TPairList Imported;
    std::array<int, MaxShares + 1> ImportBegin {};
    // What the share evaluates for others, by share likewise, with each
    // pair's number among those evaluated.
    TPairList Exported;
    std::array<std::int16_t, MaxPairCount> ExportedPair {};
    std::array<int, MaxShares + 1> ExportBegin {};
    // How many pairs share s evaluates for share t.
    TShareTable Between {};

    // The share that evaluates each pair (k, i), k < i, i moving.
    std::int8_t By[MaxGravonCount + 1][MaxGravonCount + 1] {};

    // The shares of the slots of pair (k, i), k < i, i moving: a fixed slot
    // takes the other's.
    std::array<int, 2> SharesOf(int k, int i) const
    {
        const int si = ShareOf[static_cast<std::size_t>(i)];
        return { k < FirstMovingSlot ? si : ShareOf[static_cast<std::size_t>(k)], si };
    }

    int EvaluatorOf(int k, int i) const { return By[k][i]; }

    // The share of pair (k, i) other than the one that evaluates it, or that
    // one for a pair within a share.
    int ReaderOf(int k, int i) const
    {
        const auto [sk, si] = SharesOf(k, i);
        return EvaluatorOf(k, i) == sk ? si : sk;
    }

    // Of the pairs between two shares s < t, how many s evaluates, so that
    // every share evaluates about as many pairs; load holds each share's
    // pairs that no other share has a gravon of.
    TShareTable Balance(const TShareTable& between, std::array<int, MaxShares> load) const
    {
        TShareTable taken {};
        const auto count = static_cast<std::size_t>(Count);
        for (std::size_t s = 0; s < count; ++s) {
            for (std::size_t t = s + 1; t < count; ++t) {
                taken[s][t] = between[s][t] / 2;
                load[s] += taken[s][t];
                load[t] += between[s][t] - taken[s][t];
            }
        }
        // Each pair of shares evens their loads in turn, a few rounds over.
        for (int round = 0; round < 4 * MaxShares; ++round) {
            for (std::size_t s = 0; s < count; ++s) {
                for (std::size_t t = s + 1; t < count; ++t) {
                    const int move = std::clamp(
                        (load[t] - load[s]) / 2, -taken[s][t], between[s][t] - taken[s][t]);
                    taken[s][t] += move;
                    load[s] += move;
                    load[t] -= move;
                }
            }
        }
        return taken;
    }

    // Where the pairs that share from evaluates for share to begin among
    // what it writes for others, in doubles of records of the given size:
    // each share's part begins on a line of its own.
    int ExportOffset(int from, int to, int recordSize) const
    {
        int offset = 0;
        for (int t = 0; t < to; ++t) {
            if (t != from)
                offset += (Between[static_cast<std::size_t>(from)][static_cast<std::size_t>(t)]
                                  * recordSize
                              + 7)
                    / 8 * 8;
        }
        return offset;
    }

    void Update(const TGravonWorld& w, int count, int share)
    {
        const int n = w.GravonCount;
        if (n == GravonCount && count == Count && share == Share && w.Present == Present) return;
        GravonCount = n;
        Count = count;
        Share = share;
        Present = w.Present;
        int moving = 0;
        for (int k = FirstMovingSlot; k <= n; ++k)
            moving += Present[static_cast<std::size_t>(k)];
        Mine.fill(false);
        for (int k = FirstMovingSlot, m = 0; k <= n; ++k) {
            if (!Present[static_cast<std::size_t>(k)]) continue;
            ShareOf[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(m++ * count / moving);
            Mine[static_cast<std::size_t>(k)] = ShareOf[static_cast<std::size_t>(k)] == share;
        }
        // Two fixed gravons are never a pair.
        const auto eachPair = [&](const auto& f) {
            for (int k = 1; k <= n; ++k) {
                if (!Present[static_cast<std::size_t>(k)]) continue;
                for (int i = std::max(k + 1, FirstMovingSlot); i <= n; ++i) {
                    if (Present[static_cast<std::size_t>(i)]) f(k, i);
                }
            }
        };
        // The pairs between two shares taken by the lower share in turns,
        // as evenly spread as their number allows.
        TShareTable between {}, seen {};
        std::array<int, MaxShares> load {};
        eachPair([&](int k, int i) {
            const auto [sk, si] = SharesOf(k, i);
            if (sk == si)
                ++load[static_cast<std::size_t>(sk)];
            else
                ++between[static_cast<std::size_t>(sk)][static_cast<std::size_t>(si)];
        });
        const TShareTable taken = Balance(between, load);
        eachPair([&](int k, int i) {
            const auto [sk, si] = SharesOf(k, i);
            const auto s = static_cast<std::size_t>(sk), t = static_cast<std::size_t>(si);
            if (sk == si) {
                By[k][i] = static_cast<std::int8_t>(sk);
                return;
            }
            const int j = seen[s][t]++;
            const bool lower
                = (j + 1) * taken[s][t] / between[s][t] != j * taken[s][t] / between[s][t];
            By[k][i] = static_cast<std::int8_t>(lower ? sk : si);
        });
        All.Count = Evaluated.Count = Imported.Count = Exported.Count = 0;
        for (auto& row : Between)
            row.fill(0);
        eachPair([&](int k, int i) {
            const int by = EvaluatorOf(k, i);
            const int reader = ReaderOf(k, i);
            if (by != reader)
                ++Between[static_cast<std::size_t>(by)][static_cast<std::size_t>(reader)];
            if (by == share || reader == share) All.Add(k, i);
            if (by == share) Evaluated.Add(k, i);
        });
        for (int t = 0; t < count; ++t) {
            ImportBegin[static_cast<std::size_t>(t)] = Imported.Count;
            ExportBegin[static_cast<std::size_t>(t)] = Exported.Count;
            if (t == share) continue;
            int evaluated = 0;
            eachPair([&](int k, int i) {
                const int by = EvaluatorOf(k, i);
                const int reader = ReaderOf(k, i);
                if (by == t && reader == share) Imported.Add(k, i);
                if (by != share) return;
                if (reader == t) {
                    ExportedPair[static_cast<std::size_t>(Exported.Count)]
                        = static_cast<std::int16_t>(evaluated);
                    Exported.Add(k, i);
                }
                ++evaluated;
            });
        }
        ImportBegin[static_cast<std::size_t>(count)] = Imported.Count;
        ExportBegin[static_cast<std::size_t>(count)] = Exported.Count;
    }
};

// The caller's and each worker's own, as ThreadWork.
[[gnu::noinline]] TSharePlan& ThreadPlan()
{
    static thread_local std::unique_ptr<TSharePlan> plan;
    if (!plan) plan = std::make_unique<TSharePlan>();
    return *plan;
}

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
    // What the share evaluated for others, on lines of its own: the others
    // read it while this share goes on.
    alignas(64) double exports[8 * (MaxPairCount + MaxShares)];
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

// Calls f(k, i, p) for every pair p of pairs, in order, and returns their
// number.
template <class F> int ForEachPair(const TPairList& pairs, const F& f)
{
    for (int p = 0; p < pairs.Count; ++p) {
        const auto [k, i] = pairs.Pairs[static_cast<std::size_t>(p)];
        f(k, i, p);
    }
    return pairs.Count;
}

// Every transcendental function of a pass is evaluated here, once per pair
// and once per partner's B, so that the sums need no calls. They are
// gathered stage by stage and evaluated in batches, for the pairs given.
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
bool EvaluatePairs(const TGravonWorld& w, const TPairList& pairs, TPassWork<TStore>& b)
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
    const int np = ForEachPair(pairs, [&](int k, int i, int p) {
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
    ForEachPair(pairs, [&](int k, int i, int p) {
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

// The accelerations of the share's gravons with extended reals, every pair
// of its gravons evaluated by the share itself.
template <TGravonLaw L>
void SelfContainedPass(
    const TGravonWorld& w, const TSharePlan& plan, TSlotReals& ax, TSlotReals& ay, TSlotReals& az)
{
    static_assert(L != TGravonLaw::AcceleratZero, "AcceleratZero forms no terms");
    TPassWork<TExtendedStore>& b = ThreadWork<TExtendedStore>();
    EvaluatePairs<L>(w, plan.All, b);
    AddSums<L, TExtendedStore, long double>(w, plan.Mine, b, ax, ay, az);
}

// What the shares of one pass on threads hand each other.
struct TPassExchange {
    TPassThreads* Threads = nullptr;
    int Count = 1;
    // Whether the pairs of some share left what pairs of doubles keep.
    std::atomic<bool> GaveUp { false };
    // Where each share wrote what it evaluated for the others.
    std::array<const double*, MaxShares> Exports {};
};

// What a pair evaluated for another share carries, in doubles: its
// Power(q, y) and the weight on the reading share's gravon, then under P
// and the sine laws its factor, and under the sine laws its Power(s, 2).
template <TGravonLaw L>
constexpr int RecordSize = L == TGravonLaw::EGravons ? 4
    : L == TGravonLaw::PGravons                      ? 6
                                                     : 8;

inline double* PutPair(double* at, TDoublePair<double> x)
{
    at[0] = x.Hi;
    at[1] = x.Lo;
    return at + 2;
}

// Of a pair between two shares, its gravon of share s first.
inline std::array<int, 2> OfShareFirst(const TSharePlan& plan, int k, int i, int s)
{
    return plan.ShareOf[static_cast<std::size_t>(k)] == s ? std::array { k, i }
                                                          : std::array { i, k };
}

// What the share evaluated for each other share, in the order that one
// reads it.
template <TGravonLaw L> void WriteExports(const TSharePlan& plan, TPassWork<TPairStore>& b)
{
    constexpr bool sine = L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons;
    for (int t = 0; t < plan.Count; ++t) {
        if (t == plan.Share) continue;
        double* at = b.exports + plan.ExportOffset(plan.Share, t, RecordSize<L>);
        const auto to = static_cast<std::size_t>(t);
        for (int e = plan.ExportBegin[to]; e < plan.ExportBegin[to + 1]; ++e) {
            const auto [k, i] = plan.Exported.Pairs[static_cast<std::size_t>(e)];
            const int p = plan.ExportedPair[static_cast<std::size_t>(e)];
            const auto [reader, partner] = OfShareFirst(plan, k, i, t);
            at = PutPair(at, b.powerQ.Kept(p));
            at = PutPair(at, b.weights.Kept(b.weightOf[reader][partner]));
            if constexpr (L != TGravonLaw::EGravons) at = PutPair(at, b.pairs[p].factor);
            if constexpr (sine) at = PutPair(at, b.powerS.Kept(p));
        }
    }
}

// The pairs that other shares evaluate for this one, numbered after its
// own, with their differences formed as the first stage forms them.
// The pairs come in runs of one first slot, whose position is read once.
template <class TStore> void NumberImports(const TSharePlan& plan, TPassWork<TStore>& b)
{
    const int own = plan.Evaluated.Count;
    const auto& pairs = plan.Imported.Pairs;
    for (int j = 0; j < plan.Imported.Count;) {
        const int k = pairs[static_cast<std::size_t>(j)][0];
        const long double xk = TStore::Load(b.x[k]);
        const long double yk = TStore::Load(b.y[k]);
        const long double zk = TStore::Load(b.z[k]);
        for (; j < plan.Imported.Count && pairs[static_cast<std::size_t>(j)][0] == k; ++j) {
            const int i = pairs[static_cast<std::size_t>(j)][1];
            const int p = own + j;
            b.pairOf[k][i] = b.pairOf[i][k] = static_cast<std::int16_t>(p);
            TPairRecord<TStore>& pair = b.pairs[p];
            TStore::Store(pair.dx, xk - TStore::Load(b.x[i]));
            TStore::Store(pair.dy, yk - TStore::Load(b.y[i]));
            TStore::Store(pair.dz, zk - TStore::Load(b.z[i]));
        }
    }
}

// Asks for the lines of [from, to) at once: they were written by another
// thread, and read one by one each would be waited for.
inline void Prefetch(const double* from, const double* to)
{
    for (const double* at = from; at < to; at += 8)
        __builtin_prefetch(at);
}

// What the other shares evaluated for this one, copied where the sums read
// this share's own.
template <TGravonLaw L>
void Import(const TSharePlan& plan, const TPassExchange& exchange, TPassWork<TPairStore>& b)
{
    constexpr bool sine = L == TGravonLaw::SEGravons || L == TGravonLaw::SPGravons;
    constexpr int size = RecordSize<L>;
    for (int t = 0; t < plan.Count; ++t) {
        const auto from = static_cast<std::size_t>(t);
        const double* block = exchange.Exports[from] + plan.ExportOffset(t, plan.Share, size);
        if (t != plan.Share)
            Prefetch(block, block + size * (plan.ImportBegin[from + 1] - plan.ImportBegin[from]));
    }
    const int own = plan.Evaluated.Count;
    const int weights = b.weights.Count();
    for (int t = 0; t < plan.Count; ++t) {
        if (t == plan.Share) continue;
        const auto from = static_cast<std::size_t>(t);
        const double* at = exchange.Exports[from] + plan.ExportOffset(t, plan.Share, size);
        for (int j = plan.ImportBegin[from]; j < plan.ImportBegin[from + 1]; ++j, at += size) {
            const auto [k, i] = plan.Imported.Pairs[static_cast<std::size_t>(j)];
            const auto [reader, partner] = OfShareFirst(plan, k, i, plan.Share);
            const int p = own + j;
            b.powerQ.SetKept(p, { at[0], at[1] });
            b.weights.SetKept(weights + j, { at[2], at[3] });
            b.weightOf[reader][partner] = static_cast<std::int16_t>(weights + j);
            if constexpr (L != TGravonLaw::EGravons) b.pairs[p].factor = { at[4], at[5] };
            if constexpr (sine) b.powerS.SetKept(p, { at[6], at[7] });
        }
    }
}

// The accelerations of the share's gravons with pairs of doubles, the pairs
// between shares evaluated once; false where some share gave up, as
// EvaluatePairs does, before any sum.
template <TGravonLaw L>
bool ExchangedPass(const TGravonWorld& w, const TSharePlan& plan, TPassExchange& exchange,
    TSlotReals& ax, TSlotReals& ay, TSlotReals& az)
{
    static_assert(L != TGravonLaw::AcceleratZero, "AcceleratZero forms no terms");
    TPassWork<TPairStore>& b = ThreadWork<TPairStore>();
    const bool evaluated = EvaluatePairs<L>(w, plan.Evaluated, b);
    if (plan.Count > 1) {
        if (evaluated) {
            NumberImports(plan, b);
            WriteExports<L>(plan, b);
        } else {
            exchange.GaveUp.store(true, std::memory_order_relaxed);
        }
        exchange.Exports[static_cast<std::size_t>(plan.Share)] = b.exports;
        exchange.Threads->Meet();
        if (exchange.GaveUp.load(std::memory_order_relaxed)) return false;
        Import<L>(plan, exchange, b);
    } else if (!evaluated) {
        return false;
    }
    if (ParametersAreDoubles(w, b))
        AddSums<L, TPairStore, TInMemory>(w, plan.Mine, b, ax, ay, az);
    else
        AddSums<L, TPairStore, long double>(w, plan.Mine, b, ax, ay, az);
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
// is known to lie beyond them, as every share then finds; if a value left
// their range on the way, in any share's pairs or in this share's sums, once
// more with extended reals, from cleared flags again. Both give the same
// bits. Returns whether a fault remains in the share: each thread has flags
// of its own.
template <TGravonLaw L>
bool SharedFaultyPass(const TGravonWorld& w, TPassExchange& exchange, int share, TSharePlan*& plan,
    TSlotReals& ax, TSlotReals& ay, TSlotReals& az)
{
    const bool beyond = SomeDistanceBeyondDoubles(w);
    try {
        plan = &ThreadPlan();
        plan->Update(w, exchange.Count, share);
    } catch (...) {
        // The others must not wait for this share.
        if (!beyond && exchange.Count > 1) {
            exchange.GaveUp.store(true, std::memory_order_relaxed);
            exchange.Threads->Meet();
        }
        throw;
    }
    if (!beyond) {
        ClearFloatingPointFaultsAndUnderflow();
        if (ExchangedPass<L>(w, *plan, exchange, ax, ay, az) && !LeftTheStore<TPairStore>())
            return false;
    }
    ClearFloatingPointFaultsAndUnderflow();
    SelfContainedPass<L>(w, *plan, ax, ay, az);
    return FloatingPointFaultRaised();
}

// The share's pass, then step with its accelerations unless they faulted.
// Returns whether a fault arose.
template <TGravonLaw L>
bool SharedPass(const TGravonWorld& w, TPassExchange& exchange, int share, const TShareStep& step)
{
    TSlotReals ax {}, ay {}, az {};
    TSharePlan* plan = nullptr;
    return SharedFaultyPass<L>(w, exchange, share, plan, ax, ay, az)
        || step(share, plan->Mine, ax, ay, az);
}

using TSharedPass = bool (*)(const TGravonWorld&, TPassExchange&, int, const TShareStep&);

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

// How many shares a pass on threads takes: at most one per thread, and as
// TSharePlan cuts them.
int ShareCount(const TGravonWorld& w, int threads)
{
    int moving = 0;
    for (int k = FirstMovingSlot; k <= w.GravonCount; ++k)
        moving += w.Present[k];
    return std::clamp(moving / MovingPerShare, 1, std::min(threads, MaxShares));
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

bool PassAccelerations(const TGravonWorld& w, TPassThreads* threads, const TShareStep& step)
{
    ClearFloatingPointFaultsAndUnderflow();
    const TSharedPass pass = SharedPassOf(w.Law);
    if (!pass) {
        // No term is formed: every acceleration is zero.
        TSlotFlags moving {};
        for (int k = FirstMovingSlot; k <= w.GravonCount; ++k)
            moving[k] = w.Present[k];
        const TSlotReals zero {};
        return !step(0, moving, zero, zero, zero);
    }
    TPassExchange exchange;
    exchange.Threads = threads;
    exchange.Count = ShareCount(w, threads ? threads->Count() : 1);
    bool fault = false;
    if (exchange.Count == 1) {
        fault = pass(w, exchange, 0, step);
    } else {
        std::array<char, MaxShares> faults {};
        threads->Run(
            [&](int share) {
                faults[static_cast<std::size_t>(share)] = pass(w, exchange, share, step);
            },
            exchange.Count);
        for (char f : faults)
            fault = fault || f;
    }
    return !fault && !NaNDistanceInPass(w);
}

bool PassAccelerations(
    const TGravonWorld& w, TSlotReals& ax, TSlotReals& ay, TSlotReals& az, TPassThreads* threads)
{
    ax.fill(0.0L);
    ay.fill(0.0L);
    az.fill(0.0L);
    return PassAccelerations(w, threads,
        [&](int, const TSlotFlags& gravons, const TSlotReals& sx, const TSlotReals& sy,
            const TSlotReals& sz) {
            for (int k = FirstMovingSlot; k <= w.GravonCount; ++k) {
                if (!gravons[k]) continue;
                ax[k] = sx[k];
                ay[k] = sy[k];
                az[k] = sz[k];
            }
            return false;
        });
}

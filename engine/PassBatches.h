#pragma once

// How the pass keeps its values between stages and evaluates its
// transcendental functions: the stores (an extended real as it is, or as a
// pair of doubles), and the batches, which gather the arguments of one
// function over a pass and evaluate those in the lanes' range together.
// Included by Laws.cpp alone, and in an unnamed namespace as if written
// there, so that every function here stays local to the pass.

#include "ExtendedMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// How the pass keeps an extended real between its stages. As it is: exact
// for every value, but the x87 unit loads and stores 80 bits slowly.
struct TExtendedStore {
    using TValue = long double;
    static void Store(TValue& to, long double x) { to = x; }
    static long double Load(TValue v) { return v; }
};

// As a pair of doubles: exact, unless a part leaves the doubles' range, which
// raises overflow or underflow. The pass looks at those flags at its end and
// starts again with TExtendedStore if either is raised.
struct TPairStore {
    using TValue = TDoublePair<double>;
    // Written part by part, straight from the x87 unit to memory.
    static void Store(TValue& to, long double x) { StoreDoublePair(to.Hi, to.Lo, x); }
    static long double Load(TValue v) { return FromDoublePair(v); }
};

// Each FastInLanes keeps a margin inside the lanes' range: the high part is
// the argument rounded to a double, and may round onto a bound.
static_assert(ExpLanesTiny <= 0x1p-500L && -ExpLanesLow >= 512.0L && ExpLanesHigh >= 512.0L);
static_assert(LogLanesLow <= 0x1p-901L && LogLanesHigh >= 0x1p901L);
static_assert(SinCosLanesLow <= 0x1p-31L && SinCosLanesHigh >= 0x1p62L);

// from <= x < to for positive bounds, tested on the bits: NaN, infinities
// and negative numbers fall outside. For lanes, lane by lane. The words
// wrap around as unsigned ones: a small negative number less from is below
// the smallest signed word.
template <class V> [[gnu::always_inline]] inline auto Within(V x, double from, double to)
{
    const auto low = Unsigned(Words(Broadcast<V>(from)));
    return Unsigned(Words(x)) - low < Unsigned(Words(Broadcast<V>(to))) - low;
}

// The transcendental functions as the batches see them. InLanes is the
// kernel's own range test, on the extended real; FastInLanes tests a part of
// that range on the pair's high part, with integer work only, for a pair
// made without the test (TPairStore). Outside them, an argument that
// TakenAsZero holds for gives the function's value at 0, and the batch takes
// it as 0 instead of handing it to the scalar function.
struct TExpFunction {
    static bool InLanes(long double x) { return ExpInLanes(x); }
    template <class V> [[gnu::always_inline]] static auto FastInLanes(V hi)
    {
        const V m = Magnitude(hi);
        return EitherHolds(Within(m, 0x1p-499, 512.0), Words(m) == 0);
    }
    // With a margin for the high part's rounding up.
    static bool TakenAsZero(long double x)
    {
        return std::isless(std::fabs(x), ExpRoundsToOneBelow / 2);
    }
    static bool TakenAsZero(double hi) { return Magnitude(hi) < ExpRoundsToOneBelow; }
    static long double Scalar(long double x) { return ExpExt(x); }
    static constexpr double Placeholder = 0.0;
    static void Batch(const double* hi, const double* lo, double* outHi, double* outLo, int n)
    {
        ExpBatch(hi, lo, outHi, outLo, n);
    }
};

struct TLogFunction {
    static bool InLanes(long double x) { return LogInLanes(x); }
    template <class V> [[gnu::always_inline]] static auto FastInLanes(V hi)
    {
        return Within(hi, 0x1p-900, 0x1p900);
    }
    static long double Scalar(const long double& x) { return LogExtAt(x); }
    static bool TakenAsZero(long double) { return false; }
    static bool TakenAsZero(double) { return false; }
    static constexpr double Placeholder = 1.0;
    static void Batch(const double* hi, const double* lo, double* outHi, double* outLo, int n)
    {
        LogBatch(hi, lo, outHi, outLo, n);
    }
};

struct TSinCosFunction {
    static bool InLanes(long double x) { return SinCosInLanes(x); }
    template <class V> [[gnu::always_inline]] static auto FastInLanes(V hi)
    {
        return Within(Magnitude(hi), 0x1p-30, 0x1p62);
    }
    static TSinCos Scalar(long double x) { return SinCosOrZero(x); }
    static bool TakenAsZero(long double) { return false; }
    static bool TakenAsZero(double) { return false; }
    static constexpr double Placeholder = 1.0;
};

// The arguments of one function over a pass, evaluated together: those in
// the lanes' range as pairs of doubles in one batch, the others at once by
// the scalar function. Both give what the checked routines get, faults
// included: in range the scalar function runs the same kernel.
template <class TFunction, class TResult, int Capacity> class TArguments {
public:
    void Clear() { count = farCount = 0; }
    int Count() const { return count; }

    template <class TStore> int Add(long double x)
    {
        const int i = count++;
        Put<TStore>(i, x);
        return i;
    }

    // The argument at i, for a batch whose arguments are numbered by the
    // caller, who then gives their number with SetCount: the count then
    // takes no memory traffic in the caller's loop. With TPairStore only the
    // pair is written: the range is tested over the whole batch before it
    // runs, so that the caller's loop holds no test and no branch for it.
    template <class TStore> void Put(int i, long double x)
    {
        if constexpr (std::is_same_v<TStore, TPairStore>) {
            StoreDoublePair(hi[i], lo[i], x);
        } else {
            const bool inLanes = TFunction::InLanes(x);
            const bool zero = !inLanes && TFunction::TakenAsZero(x);
            far[i] = !inLanes && !zero;
            if (inLanes) [[likely]] {
                const TDoublePair<double> pair = ToDoublePair(x);
                hi[i] = pair.Hi;
                lo[i] = pair.Lo;
            } else if (zero) {
                hi[i] = lo[i] = 0.0;
            } else {
                // Evaluated with the batch: a call here would make the
                // compiler move every x87 register of the caller's loop out
                // to memory.
                SetFar(i, x);
            }
        }
    }

    void SetCount(int n) { count = n; }

    // For TPairStore, before the batch runs: the arguments outside the
    // lanes' fast range, looked for four at a time, are set apart as Add
    // sets them apart for TExtendedStore. Such a pair is its argument
    // exactly, unless a part left the doubles' range, and then the pass is
    // done again with extended reals anyway.
    void SetFarPairsApart()
    {
        // With AVX2 the lanes' results are gathered in lanes and looked at
        // once at the end. Without it one by one: SSE2 compares no 64-bit
        // words, and four lanes of them would cost more than the batch.
        bool outside = false;
        if (LanesHaveAvx2()) {
            TLaneWords outsideLanes {};
            RunForAvx2([&] {
                ForEachLaneGroup(count, [&]<class V>(int i) {
                    V x;
                    std::memcpy(&x, hi + i, sizeof x);
                    if constexpr (std::is_same_v<V, TLanes>)
                        outsideLanes |= !TFunction::FastInLanes(x);
                    else
                        outside = outside || !TFunction::FastInLanes(x);
                });
            });
            outside = outside || AnyLane(outsideLanes);
        } else {
            for (int i = 0; i < count; ++i)
                outside = outside || !TFunction::FastInLanes(hi[i]);
        }
        if (!outside) [[likely]]
            return;
        for (int i = 0; i < count; ++i) {
            if (TFunction::FastInLanes(hi[i])) continue;
            if (TFunction::TakenAsZero(hi[i]))
                hi[i] = lo[i] = 0.0;
            else
                SetFar(i, FromDoublePair({ hi[i], lo[i] }));
        }
    }

    void EvaluateFar()
    {
        for (int j = 0; j < farCount; ++j)
            farValue[farList[j]] = TFunction::Scalar(farArgument[farList[j]]);
    }

    bool Far(int i) const { return far[i]; }
    const TResult& FarValue(int i) const { return farValue[i]; }

    // Calls f(i, value) for every argument outside the lanes' range.
    template <class F> void ForEachFar(const F& f) const
    {
        for (int j = 0; j < farCount; ++j)
            f(farList[j], farValue[farList[j]]);
    }

    double hi[Capacity];
    double lo[Capacity];

private:
    void SetFar(int i, long double x)
    {
        hi[i] = TFunction::Placeholder;
        lo[i] = 0.0;
        farArgument[i] = x;
        farList[farCount++] = i;
    }

    int count = 0;
    int farCount = 0;
    bool far[Capacity];
    int farList[Capacity];
    long double farArgument[Capacity];
    TResult farValue[Capacity];
};

template <class TFunction, int Capacity>
class TBatch : public TArguments<TFunction, long double, Capacity> {
public:
    // With TPairStore the results outside the lanes' range are kept as
    // pairs too, so that reading needs no test.
    template <class TStore> void Run()
    {
        if constexpr (std::is_same_v<TStore, TPairStore>) this->SetFarPairsApart();
        TFunction::Batch(this->hi, this->lo, outHi, outLo, this->Count());
        this->EvaluateFar();
        if constexpr (std::is_same_v<TStore, TPairStore>) {
            this->ForEachFar([this](int i, long double value) {
                const TDoublePair<double> pair = ToDoublePair(value);
                outHi[i] = pair.Hi;
                outLo[i] = pair.Lo;
            });
        }
    }

    template <class TStore> long double Result(int i) const
    {
        if constexpr (!std::is_same_v<TStore, TPairStore>) {
            if (this->Far(i)) [[unlikely]]
                return this->FarValue(i);
        }
        return FromDoublePair({ outHi[i], outLo[i] });
    }

    // With TPairStore, result i as kept, and a result evaluated by another
    // thread's batch set as if it were this batch's own.
    TDoublePair<double> Kept(int i) const { return { outHi[i], outLo[i] }; }
    void SetKept(int i, TDoublePair<double> x)
    {
        outHi[i] = x.Hi;
        outLo[i] = x.Lo;
    }

private:
    double outHi[Capacity];
    double outLo[Capacity];
};

template <int Capacity> class TSinCosBatch : public TArguments<TSinCosFunction, TSinCos, Capacity> {
public:
    template <class TStore> void Run()
    {
        if constexpr (std::is_same_v<TStore, TPairStore>) this->SetFarPairsApart();
        SinCosBatch(this->hi, this->lo, sinHi, sinLo, cosHi, cosLo, this->Count());
        this->EvaluateFar();
        if constexpr (std::is_same_v<TStore, TPairStore>) {
            this->ForEachFar([this](int i, const TSinCos& value) {
                const TDoublePair<double> sinPair = ToDoublePair(value.Sin);
                const TDoublePair<double> cosPair = ToDoublePair(value.Cos);
                sinHi[i] = sinPair.Hi;
                sinLo[i] = sinPair.Lo;
                cosHi[i] = cosPair.Hi;
                cosLo[i] = cosPair.Lo;
            });
        }
    }

    template <class TStore> TSinCos Result(int i) const
    {
        if constexpr (!std::is_same_v<TStore, TPairStore>) {
            if (this->Far(i)) [[unlikely]]
                return this->FarValue(i);
        }
        return { FromDoublePair({ sinHi[i], sinLo[i] }), FromDoublePair({ cosHi[i], cosLo[i] }) };
    }

private:
    double sinHi[Capacity];
    double sinLo[Capacity];
    double cosHi[Capacity];
    double cosLo[Capacity];
};

} // namespace

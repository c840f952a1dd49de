#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

// Four doubles computed side by side. The transcendental functions of a pass
// are evaluated in batches of lanes, in pairs of doubles that carry more bits
// than an extended real. Every kernel is written once, as a template over
// the lane type: a plain double for one argument, TLanes for four. Both use
// only IEEE additions, subtractions and multiplications of doubles, never
// fused, so a lane gives exactly the result of the scalar kernel.
// Every function that takes or gives lanes is always inlined: a batch
// compiled for AVX2 passes lanes in registers where a function compiled
// without it expects them in memory, even in a build without optimisation.
using TLanes = double __attribute__((vector_size(32)));
using TLaneWords = std::int64_t __attribute__((vector_size(32)));

inline constexpr int LaneCount = 4;

// A value as the unevaluated sum of two doubles. |Lo| is at most about an ulp
// of Hi: the kernels' results need not be normalised, for what counts is
// their sum, rounded once.
template <class V> struct TDoublePair {
    V Hi;
    V Lo;
};

// The integer types that hold the bits of V: signed, and unsigned for
// integer work that wraps around.
using TUnsignedLaneWords = std::uint64_t __attribute__((vector_size(32)));
template <class V> struct TWordsOf;
template <> struct TWordsOf<double> {
    using Type = std::int64_t;
    using Unsigned = std::uint64_t;
};
template <> struct TWordsOf<TLanes> {
    using Type = TLaneWords;
    using Unsigned = TUnsignedLaneWords;
};
template <class V> using TWords = typename TWordsOf<V>::Type;
template <class V> using TUnsignedWords = typename TWordsOf<V>::Unsigned;

[[gnu::always_inline]] inline std::int64_t Words(double v)
{
    return std::bit_cast<std::int64_t>(v);
}

[[gnu::always_inline]] inline TLaneWords Words(TLanes v)
{
    return reinterpret_cast<TLaneWords>(v);
}

[[gnu::always_inline]] inline double FromWords(std::int64_t w)
{
    return std::bit_cast<double>(w);
}

[[gnu::always_inline]] inline TLanes FromWords(TLaneWords w)
{
    return reinterpret_cast<TLanes>(w);
}

[[gnu::always_inline]] inline std::uint64_t Unsigned(std::int64_t w)
{
    return static_cast<std::uint64_t>(w);
}

[[gnu::always_inline]] inline TUnsignedLaneWords Unsigned(TLaneWords w)
{
    return reinterpret_cast<TUnsignedLaneWords>(w);
}

[[gnu::always_inline]] inline std::int64_t Signed(std::uint64_t w)
{
    return static_cast<std::int64_t>(w);
}

[[gnu::always_inline]] inline TLaneWords Signed(TUnsignedLaneWords w)
{
    return reinterpret_cast<TLaneWords>(w);
}

// A comparison's result as words of all ones where it holds, else 0.
[[gnu::always_inline]] inline std::uint64_t MaskOf(bool condition)
{
    return condition ? ~std::uint64_t { 0 } : 0;
}

[[gnu::always_inline]] inline TUnsignedLaneWords MaskOf(TLaneWords condition)
{
    return Unsigned(condition);
}

// Whether either comparison holds, lane by lane.
[[gnu::always_inline]] inline bool EitherHolds(bool a, bool b)
{
    return a || b;
}

[[gnu::always_inline]] inline TLaneWords EitherHolds(TLaneWords a, TLaneWords b)
{
    return a | b;
}

// Whether a comparison holds in any lane.
[[gnu::always_inline]] inline bool AnyLane(bool condition)
{
    return condition;
}

[[gnu::always_inline]] inline bool AnyLane(TLaneWords condition)
{
    return (condition[0] | condition[1] | condition[2] | condition[3]) != 0;
}

// |x|, by clearing the sign bit.
[[gnu::always_inline]] inline double Magnitude(double x)
{
    return FromWords(Words(x) & INT64_MAX);
}

[[gnu::always_inline]] inline TLanes Magnitude(TLanes x)
{
    return FromWords(Words(x) & INT64_MAX);
}

// The same value in every lane; for a double, itself.
template <class V> [[gnu::always_inline]] inline V Broadcast(double x)
{
    if constexpr (std::is_same_v<V, double>)
        return x;
    else
        return V { x, x, x, x };
}

// The field of the table entry that index j picks, lane by lane. Always
// inlined: as a call, four lanes would travel through memory.
template <class TEntry>
[[gnu::always_inline]] inline double Lookup(
    const TEntry* table, std::int64_t j, double TEntry::*field)
{
    return table[j].*field;
}

template <class TEntry>
[[gnu::always_inline]] inline TLanes Lookup(
    const TEntry* table, TLaneWords j, double TEntry::*field)
{
    return TLanes { table[j[0]].*field, table[j[1]].*field, table[j[2]].*field,
        table[j[3]].*field };
}

// The words of a table at the indices, lane by lane.
[[gnu::always_inline]] inline std::uint64_t LookupWords(const std::uint64_t* table, std::uint64_t i)
{
    return table[i];
}

[[gnu::always_inline]] inline TUnsignedLaneWords LookupWords(
    const std::uint64_t* table, TUnsignedLaneWords i)
{
    return TUnsignedLaneWords { table[i[0]], table[i[1]], table[i[2]], table[i[3]] };
}

// a where the condition holds, else b; the condition is a comparison of the
// lane type (a bool for a double, a mask of words for lanes).
[[gnu::always_inline]] inline double Select(bool condition, double a, double b)
{
    return condition ? a : b;
}

[[gnu::always_inline]] inline TLanes Select(TLaneWords condition, TLanes a, TLanes b)
{
    return condition ? a : b;
}

// Error-free transformations: the rounded result and what rounding left out.
// TwoSum holds for any a and b; FastTwoSum needs |a| >= |b| or a = 0.
template <class V> [[gnu::always_inline]] inline TDoublePair<V> TwoSum(V a, V b)
{
    const V s = a + b;
    const V bVirtual = s - a;
    const V aVirtual = s - bVirtual;
    return { s, (a - aVirtual) + (b - bVirtual) };
}

template <class V> [[gnu::always_inline]] inline TDoublePair<V> FastTwoSum(V a, V b)
{
    const V s = a + b;
    return { s, b - (s - a) };
}

// Splits a double into two halves of at most 26 bits each (Veltkamp), whose
// products with other halves are exact.
template <class V> [[gnu::always_inline]] inline TDoublePair<V> Split(V a)
{
    const V c = a * Broadcast<V>(0x1p27 + 1.0);
    const V hi = c - (c - a);
    return { hi, a - hi };
}

// a * b exactly as a sum of two doubles (Dekker), where the product neither
// overflows nor underflows.
template <class V> [[gnu::always_inline]] inline TDoublePair<V> TwoProduct(V a, V b)
{
    const V p = a * b;
    const TDoublePair<V> as = Split(a);
    const TDoublePair<V> bs = Split(b);
    const V e = (((as.Hi * bs.Hi - p) + as.Hi * bs.Lo) + as.Lo * bs.Hi) + as.Lo * bs.Lo;
    return { p, e };
}

// An extended real as a pair of doubles, exactly: the double nearest to x,
// and the rest, which has at most 11 significant bits. Only for x whose rest
// is not below the doubles' normal range and whose double does not overflow.
inline TDoublePair<double> ToDoublePair(long double x)
{
    const double hi = static_cast<double>(x);
    return { hi, static_cast<double>(x - hi) };
}

// The same pair written to memory straight from the x87 unit. GCC would
// move both parts through SSE registers, and in a loop of extended reals
// spill them to make room. The instructions pop x: where x lives on, GCC
// pushes a copy first, and where it does not, nothing is left to pop.
inline void StoreDoublePair(double& hi, double& lo, long double x)
{
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
    asm("fstl %0\n\tfsubl %0\n\tfstpl %1" : "=m"(hi), "=m"(lo) : "t"(x) : "st");
#else
    hi = static_cast<double>(x);
    lo = static_cast<double>(x - hi);
#endif
}

// The pair rounded once to an extended real.
inline long double FromDoublePair(TDoublePair<double> x)
{
    return static_cast<long double>(x.Hi) + x.Lo;
}

// Whether the batches take their AVX2 form: with it the four lanes are one
// instruction instead of two. The results are the same either way, for
// neither form fuses a multiplication into an addition; the tests run both,
// asking for the baseline with KESTROVANE_LANES=baseline.
inline bool LanesHaveAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2")
        && std::string_view(std::getenv("KESTROVANE_LANES") ? std::getenv("KESTROVANE_LANES") : "")
            != "baseline";
    return has;
}

// The bits shifted right, zeros shifted in: one instruction for lanes,
// where SSE2 has no arithmetic shift of 64-bit words.
[[gnu::always_inline]] inline std::int64_t ShiftRightLogical(std::int64_t w, int n)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(w) >> n);
}

[[gnu::always_inline]] inline TLaneWords ShiftRightLogical(TLaneWords w, int n)
{
    using TUnsigned = std::uint64_t __attribute__((vector_size(32)));
    return reinterpret_cast<TLaneWords>(reinterpret_cast<TUnsigned>(w) >> n);
}

// The pair at element i of two arrays, and back: for TLanes the four from i
// on, in memory of any alignment.
template <class V>
[[gnu::always_inline]] inline TDoublePair<V> LoadPair(const double* hi, const double* lo, int i)
{
    TDoublePair<V> x;
    std::memcpy(&x.Hi, hi + i, sizeof x.Hi);
    std::memcpy(&x.Lo, lo + i, sizeof x.Lo);
    return x;
}

template <class V>
[[gnu::always_inline]] inline void StorePair(const TDoublePair<V>& x, double* hi, double* lo, int i)
{
    std::memcpy(hi + i, &x.Hi, sizeof x.Hi);
    std::memcpy(lo + i, &x.Lo, sizeof x.Lo);
}

// A batch's loop: f.template operator()<TLanes>(i) for every four elements
// from i on, then f.template operator()<double>(i) for the rest, one by one.
template <class F> [[gnu::always_inline]] inline void ForEachLaneGroup(int n, const F& f)
{
    int i = 0;
    for (; i + LaneCount <= n; i += LaneCount)
        f.template operator()<TLanes>(i);
    for (; i < n; ++i)
        f.template operator()<double>(i);
}

// Runs a batch's loop in the form for this processor, compiled for AVX2 or
// for the baseline: the loop is inlined into each form, its kernel with it.
template <class TLoop> [[gnu::target("avx2"), gnu::flatten]] void RunForAvx2(const TLoop& loop)
{
    loop();
}

template <class TLoop> [[gnu::flatten]] void RunForBaseline(const TLoop& loop)
{
    loop();
}

template <class TLoop> void RunLaneLoop(const TLoop& loop)
{
    if (LanesHaveAvx2())
        RunForAvx2(loop);
    else
        RunForBaseline(loop);
}

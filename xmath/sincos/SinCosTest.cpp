#include "SinCos.h"
#include "CaseNames.h"
#include "MathTesting.h"
#include "SinCosHardCases.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using CasePrinting::PrintTo;
using namespace MathTesting;

// sin and cos: the arguments D d of real sets, and the reductions' extremes.

constexpr double TrigBound = 0.51;

std::vector<long double> LawTrigArguments()
{
    TArguments a(21);
    a.AddDecades(-10.0L, 10.0L, 50000);
    for (long double& x : a.values)
        x *= 2.25L;
    a.AddUniform(0.0L, 100.0L, 50000);
    return a.values;
}

// The near reduction's range, and where the far one takes over.
std::vector<long double> UpToTheKernelLimit()
{
    TArguments a(22);
    const long double farFrom = SinCosLanesFarFrom;
    a.AddUniform(-farFrom, farFrom, 50000);
    a.AddAround(farFrom, 5);
    a.AddAround(-farFrom, 5);
    return a.values;
}

// 2^16 to 2^63, by the exponent, both signs.
std::vector<long double> FarReduction()
{
    TArguments a(23);
    for (int i = 0; i < 40000; ++i) {
        const long double x
            = std::ldexp(a.Uniform(1.0L, 2.0L), static_cast<int>(a.Integer(16, 62)));
        a.values.push_back(i % 2 == 0 ? x : -x);
    }
    a.AddAround(std::nextafter(SinCosLanesHigh, 0.0L), 0);
    a.AddAround(-std::nextafter(SinCosLanesHigh, 0.0L), 0);
    return a.values;
}

// Just below each power of 2 of the far reduction, where the pair's high
// part is the power itself and its lower part negative: |x| has the
// exponent below the high part's.
std::vector<long double> JustBelowPowersOfTwo()
{
    TArguments a(29);
    for (int e = 16; e <= 63; ++e) {
        const long double power = std::ldexp(1.0L, e);
        long double x = power;
        for (int i = 0; i < 40; ++i) {
            x = std::nextafter(x, 0.0L);
            a.values.push_back(x);
            a.values.push_back(-x);
        }
        if (e < 63) a.AddAround(power, 0);
        if (e < 63) a.AddAround(-power, 0);
    }
    return a.values;
}

// Down to the denormals, and over the limit below which sin x is x.
std::vector<long double> Small()
{
    TArguments a(24);
    for (int i = 0; i < 20000; ++i) {
        const long double x
            = std::ldexp(a.Uniform(1.0L, 2.0L), static_cast<int>(a.Integer(-16445, -1)));
        a.values.push_back(i % 2 == 0 ? x : -x);
    }
    a.AddAround(TrigTinyLimit, 50);
    a.AddAround(-TrigTinyLimit, 50);
    return a.values;
}

// k pi/128 rounded: odd k where the nearest n changes, even k where r is 0.
std::vector<long double> NearMultiplesOfTheHalfStep()
{
    TArguments a(25);
    mpfr_t value;
    mpfr_init2(value, 256);
    const auto add = [&](std::int64_t k) {
        mpfr_const_pi(value, MPFR_RNDN);
        mpfr_mul_si(value, value, static_cast<long>(k), MPFR_RNDN);
        mpfr_div_ui(value, value, 128, MPFR_RNDN);
        a.AddAround(mpfr_get_ld(value, MPFR_RNDN), 2);
    };
    for (std::int64_t k = -600; k <= 600; ++k)
        add(k);
    for (int i = 0; i < 3000; ++i)
        add(a.Integer(-2670000, 2670000));
    for (int i = 0; i < 3000; ++i)
        add(a.Integer(std::int64_t { 1 } << 22, std::int64_t { 1 } << 62) * (i % 2 == 0 ? 1 : -1));
    mpfr_clear(value);
    return a.values;
}

// The extended reals closest to multiples of pi/2, where sin or cos is
// smallest next to its argument: for each binade, the significands M with
// M 2^(e-63) / (pi/2) nearest an integer are the denominators of the
// continued fraction's convergents, and their multiples.
std::vector<long double> ClosestToMultiplesOfHalfPi()
{
    TArguments a(26);
    mpfr_t c, rest, whole;
    mpfr_inits2(1024, c, rest, whole, static_cast<mpfr_ptr>(nullptr));
    for (int e = -8; e <= 62; ++e) {
        // c = 2^(e-63) / (pi/2).
        mpfr_const_pi(c, MPFR_RNDN);
        mpfr_ui_div(c, 2, c, MPFR_RNDN);
        mpfr_mul_2si(c, c, e - 63, MPFR_RNDN);
        mpfr_set(rest, c, MPFR_RNDN);
        // Denominators q(i) = a(i) q(i-1) + q(i-2), as long as they fit.
        long double previous = 0.0L, current = 1.0L;
        for (int i = 0; i < 200; ++i) {
            mpfr_floor(whole, rest);
            const long double ai = mpfr_get_ld(whole, MPFR_RNDN);
            mpfr_sub(rest, rest, whole, MPFR_RNDN);
            if (i > 0 && ai > 0x1p64L) break;
            const long double next = ai * current + previous;
            if (i > 0 && next >= 0x1p64L) break;
            previous = current;
            current = next;
            if (mpfr_zero_p(rest)) break;
            mpfr_ui_div(rest, 1, rest, MPFR_RNDN);
        }
        // The multiples of the last denominators within the binade.
        for (long double q : { previous, current }) {
            if (q <= 0.0L) continue;
            for (long double t = std::ceil(0x1p63L / q); t * q < 0x1p64L && t < 1e4L; t += 1.0L) {
                const long double x = std::ldexp(t * q, e - 63);
                a.values.push_back(x);
                a.values.push_back(-x);
            }
        }
    }
    mpfr_clears(c, rest, whole, static_cast<mpfr_ptr>(nullptr));
    return a.values;
}

// Every extended real nearest a multiple of pi/2 that the kernel reduces.
std::vector<long double> EveryMultipleOfHalfPiInTheKernel()
{
    TArguments a(27);
    mpfr_t value;
    mpfr_init2(value, 256);
    for (long k = 1; k * 1.5707963267948966 < 0x1p16; ++k) {
        mpfr_const_pi(value, MPFR_RNDN);
        mpfr_mul_si(value, value, k, MPFR_RNDN);
        mpfr_div_2ui(value, value, 1, MPFR_RNDN);
        a.AddAround(mpfr_get_ld(value, MPFR_RNDN), 1);
    }
    mpfr_clear(value);
    return a.values;
}

struct TTrigBand {
    const char* Name;
    std::vector<long double> (*arguments)();
};

class SinCosExtBand : public testing::TestWithParam<TTrigBand> { };

TEST_P(SinCosExtBand, BothStayWithinTheirBoundOfTheExactValuesAndRaiseNoFault)
{
    const std::vector<long double> arguments = GetParam().arguments();
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::vector<long double> sines
        = Results(arguments, [](long double x) { return SinCosExt(x).Sin; });
    const std::vector<long double> cosines
        = Results(arguments, [](long double x) { return SinCosExt(x).Cos; });
    EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
    const TWorst sinWorst = WorstError(mpfr_sin, arguments, sines);
    const TWorst cosWorst = WorstError(mpfr_cos, arguments, cosines);
    RecordProperty("arguments", static_cast<int>(arguments.size()));
    RecordProperty("largestSinUlpError", std::to_string(sinWorst.error));
    RecordProperty("largestCosUlpError", std::to_string(cosWorst.error));
    EXPECT_LE(sinWorst.error, TrigBound) << "sin at x = " << std::hexfloat << sinWorst.x;
    EXPECT_LE(cosWorst.error, TrigBound) << "cos at x = " << std::hexfloat << cosWorst.x;
}

INSTANTIATE_TEST_SUITE_P(Arguments, SinCosExtBand,
    testing::Values(TTrigBand { "LawArguments", LawTrigArguments },
        TTrigBand { "UpToTheKernelLimit", UpToTheKernelLimit },
        TTrigBand { "FarReduction", FarReduction },
        TTrigBand { "JustBelowPowersOfTwo", JustBelowPowersOfTwo }, TTrigBand { "Small", Small },
        TTrigBand { "NearMultiplesOfTheHalfStep", NearMultiplesOfTheHalfStep },
        TTrigBand { "ClosestToMultiplesOfHalfPi", ClosestToMultiplesOfHalfPi },
        TTrigBand { "EveryMultipleOfHalfPiInTheKernel", EveryMultipleOfHalfPiInTheKernel }),
    CaseName);

// The lanes' kernel alone: the pair before its rounding, within 2^-68 of the
// exact value relative to it, which leaves the rounded result within
// 0.5 + 2^-4 ulp. Only the arguments in the lanes' range.
constexpr double SinCosPairBound = 0x1p-68;

std::vector<long double> SinCosArgumentsInLanes(std::vector<long double> arguments)
{
    std::erase_if(arguments, [](long double x) { return !SinCosInLanes(x); });
    return arguments;
}

template <std::vector<long double> (*band)()> std::vector<long double> InLanesOf()
{
    return SinCosArgumentsInLanes(band());
}

// Both ends of the range, from inside, both signs, and where the far
// reduction takes over; where n reaches the table's last entries and wraps.
std::vector<long double> EndsOfTheLanes()
{
    TArguments a(28);
    const long double farFrom = SinCosLanesFarFrom;
    for (long double end : { SinCosLanesLow, farFrom, std::nextafter(SinCosLanesHigh, 0.0L) }) {
        a.AddAround(end, 20);
        a.AddAround(-end, 20);
    }
    a.AddUniform(farFrom - 1.0L, farFrom + 1.0L, 2000);
    a.AddUniform(-farFrom - 1.0L, 1.0L - farFrom, 2000);
    return SinCosArgumentsInLanes(a.values);
}

class SinCosLanesBand : public testing::TestWithParam<TTrigBand> { };

TEST_P(SinCosLanesBand, PairsStayWithin2ToTheMinus68OfTheExactValues)
{
    const std::vector<long double> arguments = GetParam().arguments();
    ASSERT_FALSE(arguments.empty());
    TPairError sinError(mpfr_sin), cosError(mpfr_cos);
    TWorst sinWorst, cosWorst;
    for (long double x : arguments) {
        const TSinCosPairs<double> y = SinCosLanes(ToDoublePair(x));
        const double s = sinError(x, y.Sin);
        const double c = cosError(x, y.Cos);
        if (s > sinWorst.error) sinWorst = { s, x };
        if (c > cosWorst.error) cosWorst = { c, x };
    }
    RecordProperty("arguments", static_cast<int>(arguments.size()));
    RecordProperty("largestSinLog2Error", std::to_string(std::log2(sinWorst.error)));
    RecordProperty("largestCosLog2Error", std::to_string(std::log2(cosWorst.error)));
    EXPECT_LE(sinWorst.error, SinCosPairBound) << "sin at x = " << std::hexfloat << sinWorst.x;
    EXPECT_LE(cosWorst.error, SinCosPairBound) << "cos at x = " << std::hexfloat << cosWorst.x;
}

INSTANTIATE_TEST_SUITE_P(Arguments, SinCosLanesBand,
    testing::Values(TTrigBand { "LawArguments", InLanesOf<LawTrigArguments> },
        TTrigBand { "UpToTheLimit", InLanesOf<UpToTheKernelLimit> },
        TTrigBand { "FarReduction", InLanesOf<FarReduction> },
        TTrigBand { "JustBelowPowersOfTwo", InLanesOf<JustBelowPowersOfTwo> },
        TTrigBand { "Small", InLanesOf<Small> }, TTrigBand { "EndsOfTheLanes", EndsOfTheLanes },
        TTrigBand { "NearMultiplesOfTheHalfStep", InLanesOf<NearMultiplesOfTheHalfStep> },
        TTrigBand { "ClosestToMultiplesOfHalfPi", InLanesOf<ClosestToMultiplesOfHalfPi> },
        TTrigBand { "EveryMultipleOfHalfPi", InLanesOf<EveryMultipleOfHalfPiInTheKernel> }),
    CaseName);

// Every argument of the bands above through one batch: 4 lanes at a time
// and, its length not a multiple of 4, the last few one by one. The near
// and far arguments once more taken in turn, so that groups hold both.
std::vector<long double> AllLanesArguments()
{
    std::vector<long double> all;
    for (auto band :
        { InLanesOf<LawTrigArguments>, InLanesOf<UpToTheKernelLimit>, InLanesOf<FarReduction>,
            InLanesOf<JustBelowPowersOfTwo>, InLanesOf<Small>, EndsOfTheLanes,
            InLanesOf<NearMultiplesOfTheHalfStep>, InLanesOf<ClosestToMultiplesOfHalfPi> }) {
        const std::vector<long double> some = band();
        all.insert(all.end(), some.begin(), some.end());
    }
    const std::vector<long double> near = InLanesOf<LawTrigArguments>();
    const std::vector<long double> far = InLanesOf<FarReduction>();
    for (std::size_t i = 0; i < std::min(near.size(), far.size()); ++i) {
        all.push_back(i % 3 == 0 ? far[i] : near[i]);
        all.push_back(i % 5 == 0 ? near[i] : far[i]);
    }
    if (all.size() % LaneCount == 0) all.pop_back();
    return all;
}

struct TSinCosBatchRun {
    std::vector<double> hi, lo, sinHi, sinLo, cosHi, cosLo;
};

TSinCosBatchRun SinCosBatchOf(const std::vector<long double>& arguments)
{
    const std::size_t n = arguments.size();
    TSinCosBatchRun b { std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
        std::vector<double>(n), std::vector<double>(n), std::vector<double>(n) };
    for (std::size_t i = 0; i < n; ++i) {
        const TDoublePair<double> x = ToDoublePair(arguments[i]);
        b.hi[i] = x.Hi;
        b.lo[i] = x.Lo;
    }
    // One element in, so that no lane group starts on a 32-byte boundary.
    b.hi.insert(b.hi.begin(), 0.0);
    b.lo.insert(b.lo.begin(), 0.0);
    for (auto* out : { &b.sinHi, &b.sinLo, &b.cosHi, &b.cosLo })
        out->insert(out->begin(), 0.0);
    return b;
}

TEST(SinCosBatch, EveryLaneGivesTheScalarKernelsBitsAndSinCosExtRoundsThemSo)
{
    const std::vector<long double> arguments = AllLanesArguments();
    TSinCosBatchRun b = SinCosBatchOf(arguments);
    const int n = static_cast<int>(arguments.size());
    std::feclearexcept(FE_ALL_EXCEPT);
    SinCosBatch(b.hi.data() + 1, b.lo.data() + 1, b.sinHi.data() + 1, b.sinLo.data() + 1,
        b.cosHi.data() + 1, b.cosLo.data() + 1, n);
    // Nor underflow, which would send the pass to its extended rerun: the far
    // reduction runs in every lane of a group that has a far one.
    EXPECT_EQ(std::fetestexcept(FaultFlags | FE_UNDERFLOW), 0);
    int differing = 0;
    for (int i = 0; i < n && differing < 5; ++i) {
        const long double x = arguments[i];
        const TSinCosPairs<double> one = SinCosLanes(ToDoublePair(x));
        const TSinCos ext = SinCosExt(x);
        const int k = i + 1;
        const bool same = SameBits(b.sinHi[k], one.Sin.Hi) && SameBits(b.sinLo[k], one.Sin.Lo)
            && SameBits(b.cosHi[k], one.Cos.Hi) && SameBits(b.cosLo[k], one.Cos.Lo)
            && SameBits(FromDoublePair({ b.sinHi[k], b.sinLo[k] }), ext.Sin)
            && SameBits(FromDoublePair({ b.cosHi[k], b.cosLo[k] }), ext.Cos);
        if (!same) {
            ++differing;
            ADD_FAILURE() << "lane " << i % LaneCount << " of argument " << i
                          << ", x = " << std::hexfloat << x;
        }
    }
    // The element before the batch is left alone.
    EXPECT_EQ(b.sinHi[0], 0.0);
    EXPECT_EQ(b.cosLo[0], 0.0);
}

class SinCosInLanesCase : public testing::TestWithParam<TInLanesCase> { };

TEST_P(SinCosInLanesCase, HoldsExactlyWithinTheRange)
{
    EXPECT_EQ(SinCosInLanes(GetParam().x), GetParam().inLanes);
}

INSTANTIATE_TEST_SUITE_P(Arguments, SinCosInLanesCase,
    testing::Values(TInLanesCase { "LowEnd", 0x1p-32L, true },
        TInLanesCase { "MinusLowEnd", -0x1p-32L, true },
        TInLanesCase { "JustBelowTheLowEnd", std::nextafter(0x1p-32L, 0.0L), false },
        TInLanesCase { "WhereTheFarReductionBegins", 0x1p16L, true },
        TInLanesCase { "JustBelowTheHighEnd", std::nextafter(0x1p63L, 0.0L), true },
        TInLanesCase { "MinusJustBelowTheHighEnd", -std::nextafter(0x1p63L, 0.0L), true },
        TInLanesCase { "HighEnd", 0x1p63L, false },
        TInLanesCase { "MinusHighEnd", -0x1p63L, false }, TInLanesCase { "Zero", 0.0L, false },
        TInLanesCase { "MinusZero", -0.0L, false },
        TInLanesCase { "SmallestDenormal", std::numeric_limits<long double>::denorm_min(), false },
        TInLanesCase { "Infinity", Infinity, false },
        TInLanesCase { "MinusInfinity", -Infinity, false },
        TInLanesCase { "QuietNaN", std::numeric_limits<long double>::quiet_NaN(), false }),
    CaseName);

long double SinOf(long double x)
{
    return SinCosExt(x).Sin;
}

long double CosOf(long double x)
{
    return SinCosExt(x).Cos;
}

class SinHardestCase : public testing::TestWithParam<THardCase> { };

TEST_P(SinHardestCase, StaysWithinItsBound)
{
    ExpectWithinTheBoundAt(GetParam().x, SinOf, mpfr_sin, TrigBound);
}

INSTANTIATE_TEST_SUITE_P(Arguments, SinHardestCase, testing::ValuesIn(SinHardCases), CaseName);

class CosHardestCase : public testing::TestWithParam<THardCase> { };

TEST_P(CosHardestCase, StaysWithinItsBound)
{
    ExpectWithinTheBoundAt(GetParam().x, CosOf, mpfr_cos, TrigBound);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CosHardestCase, testing::ValuesIn(CosHardCases), CaseName);

class SinCosExtLikeGlibc : public testing::TestWithParam<TGlibcCase> { };

TEST_P(SinCosExtLikeGlibc, GivesGlibcsResultsAndFaults)
{
    const long double x = GetParam().x;
    const auto sinOurs = WithFlags(SinOf, x);
    const auto sinGlibc = WithFlags([](long double v) { return std::sin(v); }, x);
    const auto cosOurs = WithFlags(CosOf, x);
    const auto cosGlibc = WithFlags([](long double v) { return std::cos(v); }, x);
    ExpectSameAsGlibc(sinOurs, sinGlibc);
    ExpectSameAsGlibc(cosOurs, cosGlibc);
}

INSTANTIATE_TEST_SUITE_P(Arguments, SinCosExtLikeGlibc,
    testing::Values(TGlibcCase { "Zero", 0.0L }, TGlibcCase { "MinusZeroKeepsItsSign", -0.0L },
        TGlibcCase { "SmallestDenormal", std::numeric_limits<long double>::denorm_min() },
        TGlibcCase { "InfinityIsInvalid", Infinity },
        TGlibcCase { "MinusInfinityIsInvalid", -Infinity }, TGlibcCase { "QuietNaN", QuietNaN },
        TGlibcCase { "TwoToThe63", 0x1p63L }, TGlibcCase { "MinusTwoToThe63", -0x1p63L },
        TGlibcCase { "Largest", Largest }),
    CaseName);

struct TrigCase {
    const char* Name;
    long double argument;
};

class TrigLimit : public testing::TestWithParam<TrigCase> { };

TEST_P(TrigLimit, HugeArgumentsCountAsZero)
{
    EXPECT_EQ(SinExt(GetParam().argument), 0.0L);
    EXPECT_EQ(CosExt(GetParam().argument), 0.0L);
}

INSTANTIATE_TEST_SUITE_P(Arguments, TrigLimit,
    testing::Values(TrigCase { "TwoToThe63", 0x1p63L }, TrigCase { "MinusTwoToThe63", -0x1p63L },
        TrigCase { "TwoToThe64", 0x1p64L },
        TrigCase { "Largest", std::numeric_limits<long double>::max() },
        TrigCase { "Infinity", std::numeric_limits<long double>::infinity() }),
    CaseName);

TEST(TrigLimit, ArgumentsJustBelowAreComputed)
{
    // cos(x)^2 + sin(x)^2 = 1 holds for the real functions, never for two zeros.
    const long double below = std::nextafter(0x1p63L, 0.0L);
    const long double s = SinExt(below);
    const long double c = CosExt(below);
    EXPECT_NEAR(s * s + c * c, 1.0L, 1E-15L);
}

} // namespace

#include "Exp.h"
#include "CaseNames.h"
#include "ExpHardCases.h"
#include "MathTesting.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using CasePrinting::PrintTo;
using namespace MathTesting;

constexpr double KernelBound = 0.51;

// The kernel splits x at the multiples of ln 2 / 128, the lanes at those of
// ln 2 / 512; n halves of that step, rounded to the extended precision.
long double HalfSteps(std::int64_t n, unsigned long stepsPerLn2 = 128)
{
    mpfr_t value;
    mpfr_init2(value, 128);
    mpfr_const_log2(value, MPFR_RNDN);
    mpfr_mul_si(value, value, static_cast<long>(n), MPFR_RNDN);
    mpfr_div_ui(value, value, 2 * stepsPerLn2, MPFR_RNDN);
    const long double x = mpfr_get_ld(value, MPFR_RNDN);
    mpfr_clear(value);
    return x;
}

// The finite results: e^x overflows just above ln of the largest extended
// real, 11356.5234062941439, and rounds to 0 below 16446 ln 2 = -11399.4985.
constexpr long double LargestFiniteArgument = 11356.5234062941L;
constexpr long double SmallestNonZeroArgument = -11399.4985314888L;
// Below 16382 ln 2 = -11355.1371 the results are denormal.
constexpr long double LargestDenormalArgument = -11355.1372L;

// The finite results end after 11356.52 / (ln 2 / 128) = 2097152 steps.
constexpr std::int64_t LargestStep = 2097151;

std::vector<long double> LawArguments()
{
    TArguments a(1);
    a.AddUniform(-30.0L, 30.0L, 100000);
    return a.values;
}

std::vector<long double> WholeKernelRange()
{
    TArguments a(2);
    a.AddUniform(SmallestNonZeroArgument, LargestFiniteArgument, 60000);
    return a.values;
}

// Down through the denormals, where e^x is 1 + x or just 1.
std::vector<long double> NearZero()
{
    TArguments a(3);
    for (int i = 0; i < 30000; ++i) {
        const auto exponent = static_cast<int>(a.Integer(-16445, -1));
        const long double x = std::ldexp(a.Uniform(1.0L, 2.0L), exponent);
        a.values.push_back(i % 2 == 0 ? x : -x);
    }
    return a.values;
}

// Where r is about 0: the table entry alone makes the result.
std::vector<long double> NearMultiplesOfTheStep()
{
    TArguments a(4);
    for (std::int64_t n = -400; n <= 400; ++n)
        a.AddAround(HalfSteps(2 * n), 3);
    for (int i = 0; i < 4000; ++i)
        a.AddAround(HalfSteps(2 * a.Integer(-LargestStep, LargestStep)), 3);
    return a.values;
}

// Where the nearest n changes and |r| is largest.
std::vector<long double> NearHalfSteps()
{
    TArguments a(5);
    for (std::int64_t n = -400; n <= 400; ++n)
        a.AddAround(HalfSteps(2 * n + 1), 3);
    for (int i = 0; i < 4000; ++i)
        a.AddAround(HalfSteps(2 * a.Integer(-LargestStep, LargestStep) + 1), 3);
    return a.values;
}

// Up to the largest finite results, where the scale 2^m leaves a double's
// exponents.
std::vector<long double> UpToTheLargestFinite()
{
    TArguments a(6);
    a.AddUniform(LargestFiniteArgument - 100.0L, LargestFiniteArgument, 10000);
    a.AddUniform(LargestFiniteArgument - 0.01L, LargestFiniteArgument, 5000);
    a.AddAround(LargestFiniteArgument, 100);
    return a.values;
}

// The denormal results, rounded once to their fewer bits: most of all just
// below the normal range, where they lose only a bit or two of the kernel's
// 64, and a second rounding would show most.
std::vector<long double> DenormalResults()
{
    TArguments a(7);
    a.AddUniform(SmallestNonZeroArgument, LargestDenormalArgument, 10000);
    a.AddUniform(LargestDenormalArgument - 1.5L, LargestDenormalArgument, 20000);
    a.AddAround(SmallestNonZeroArgument, 100);
    a.AddAround(LargestDenormalArgument, 100);
    return a.values;
}

// The lanes' range: both of its ends, zero, and the smallest magnitudes it
// takes, with the arguments just outside, where ExpExt passes to the kernel.
std::vector<long double> AtTheEndsOfTheLanes()
{
    TArguments a(8);
    for (long double x : { ExpLanesLow, ExpLanesHigh, ExpLanesTiny, -ExpLanesTiny, 0.0L, -0.0L })
        a.AddAround(x, 200);
    a.AddUniform(ExpLanesLow - 0.01L, ExpLanesLow + 1.0L, 5000);
    a.AddUniform(ExpLanesHigh - 1.0L, ExpLanesHigh + 0.01L, 5000);
    for (int i = 0; i < 5000; ++i) {
        const long double x
            = std::ldexp(a.Uniform(1.0L, 2.0L), -static_cast<int>(a.Integer(1, 500)));
        a.values.push_back(i % 2 == 0 ? x : -x);
    }
    return a.values;
}

// The lanes' table: odd half steps where the nearest entry changes and |r| is
// largest, even ones where an entry alone makes the result.
template <int Parity> std::vector<long double> LanesHalfSteps()
{
    TArguments a(9 + Parity);
    for (std::int64_t n = -1000; n <= 1000; n += 2)
        a.AddAround(HalfSteps(n + Parity, ExpLanesTableSize), 3);
    // ln 2 / 1024 goes 960258 times into 650, 1034124 times into 700.
    for (int i = 0; i < 4000; ++i)
        a.AddAround(HalfSteps(2 * a.Integer(-480000, 517000) + Parity, ExpLanesTableSize), 3);
    return a.values;
}

std::vector<long double> WholeLanesRange()
{
    TArguments a(11);
    a.AddUniform(ExpLanesLow, ExpLanesHigh, 100000);
    return a.values;
}

class ExpExtBand : public testing::TestWithParam<TBand> { };

TEST_P(ExpExtBand, StaysWithinItsBoundOfTheExactValueAndRaisesNoFault)
{
    ExpectWithinTheBand(GetParam(), ExpExt, mpfr_exp);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExpExtBand,
    testing::Values(TBand { "LawArguments", LawArguments, KernelBound },
        TBand { "WholeKernelRange", WholeKernelRange, KernelBound },
        TBand { "NearZero", NearZero, KernelBound },
        TBand { "NearMultiplesOfTheStep", NearMultiplesOfTheStep, KernelBound },
        TBand { "NearHalfSteps", NearHalfSteps, KernelBound },
        TBand { "AtTheEndsOfTheLanes", AtTheEndsOfTheLanes, KernelBound },
        TBand { "OnTheLanesEntries", LanesHalfSteps<0>, KernelBound },
        TBand { "WhereTheLanesEntriesMeet", LanesHalfSteps<1>, KernelBound },
        TBand { "UpToTheLargestFinite", UpToTheLargestFinite, KernelBound },
        TBand { "DenormalResults", DenormalResults, KernelBound }),
    CaseName);

class ExpHardestCase : public testing::TestWithParam<THardCase> { };

TEST_P(ExpHardestCase, StaysWithinItsBound)
{
    ExpectWithinTheBoundAt(GetParam().x, ExpExt, mpfr_exp, KernelBound);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExpHardestCase, testing::ValuesIn(ExpHardCases), CaseName);

struct TSpecialCase {
    const char* Name;
    long double x;
    long double expected;
    bool overflows;
};

class ExpExtSpecial : public testing::TestWithParam<TSpecialCase> { };

TEST_P(ExpExtSpecial, GivesTheExactResultAndOnlyTheOverflowFault)
{
    const TSpecialCase& c = GetParam();
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double y = ExpExt(c.x);
    EXPECT_EQ(std::fetestexcept(FaultFlags), c.overflows ? FE_OVERFLOW : 0);
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(y)) << y;
    } else {
        EXPECT_EQ(y, c.expected);
        EXPECT_EQ(std::signbit(y), std::signbit(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExpExtSpecial,
    testing::Values(TSpecialCase { "Zero", 0.0L, 1.0L, false },
        TSpecialCase { "MinusZero", -0.0L, 1.0L, false },
        // e^x = 1 + x, and x is far below half an ulp of 1.
        TSpecialCase { "SmallestDenormal", 0x1p-16445L, 1.0L, false },
        TSpecialCase { "MinusSmallestDenormal", -0x1p-16445L, 1.0L, false },
        TSpecialCase { "TinyNormal", 0x1p-70L, 1.0L, false },
        TSpecialCase { "PlusInfinity", Infinity, Infinity, false },
        TSpecialCase { "MinusInfinity", -Infinity, 0.0L, false },
        TSpecialCase { "NaN", std::numeric_limits<long double>::quiet_NaN(),
            std::numeric_limits<long double>::quiet_NaN(), false },
        // ln of the largest extended real is 11356.52...
        TSpecialCase { "JustOverflows", 11356.53L, Infinity, true },
        TSpecialCase { "Overflows", 12000.0L, Infinity, true },
        TSpecialCase { "Largest", Largest, Infinity, true },
        // Below -11399.5 even the smallest denormal is too large.
        TSpecialCase { "DeepUnderflow", -11400.0L, 0.0L, false },
        TSpecialCase { "MostNegative", -Largest, 0.0L, false }),
    CaseName);

// The lanes' kernel by itself: its pair against MPFR, the batch's lanes
// against the kernel for one double, and where it applies.

// The pair must carry e^x to well beyond an extended real's 64 bits, so that
// its one rounding stays within 0.51 ulp; the kernel reaches about 2^-71.5.
constexpr double PairBound = 0x1p-70;

struct TLaneBand {
    const char* Name;
    std::vector<long double> (*arguments)();
};

std::vector<long double> InLanes(const std::vector<long double>& arguments)
{
    std::vector<long double> inLanes;
    for (long double x : arguments)
        if (ExpInLanes(x)) inLanes.push_back(x);
    return inLanes;
}

// The arguments as the pass hands them over, through the batch.
struct TBatch {
    explicit TBatch(const std::vector<long double>& arguments)
    {
        for (long double x : arguments) {
            const TDoublePair<double> p = ToDoublePair(x);
            hi.push_back(p.Hi);
            lo.push_back(p.Lo);
        }
        outHi.resize(hi.size());
        outLo.resize(hi.size());
    }

    // From the second argument on, so that the lanes' loads are unaligned,
    // and a count that leaves some to the scalar end of the loop.
    void Run()
    {
        const int n = static_cast<int>(hi.size()) - 1;
        ASSERT_NE(n % LaneCount, 0);
        ExpBatch(hi.data() + 1, lo.data() + 1, outHi.data() + 1, outLo.data() + 1, n);
    }

    std::vector<double> hi, lo, outHi, outLo;
};

class ExpLanesBand : public testing::TestWithParam<TLaneBand> {
protected:
    void SetUp() override
    {
        arguments = InLanes(GetParam().arguments());
        if (arguments.size() % LaneCount == 1) arguments.pop_back();
    }

    std::vector<long double> arguments;
};

TEST_P(ExpLanesBand, PairIsWithinItsBoundOfTheExactValue)
{
    TPairError pairError(mpfr_exp);
    TWorst worst;
    for (long double x : arguments) {
        const double error = pairError(x, ExpLanes(ToDoublePair(x)));
        if (error > worst.error) worst = { error, x };
    }
    RecordProperty("arguments", static_cast<int>(arguments.size()));
    RecordProperty("largestLog2RelativeError", std::to_string(std::log2(worst.error)));
    EXPECT_LE(worst.error, PairBound) << "at x = " << std::hexfloat << worst.x;
}

// Every result of the lanes is a normal double, so the batch raises no
// underflow either: a pass that sees the flag starts again in extended reals.
TEST_P(ExpLanesBand, BatchGivesTheScalarKernelsBitsAndRaisesNoFaultNorUnderflow)
{
    TBatch batch(arguments);
    std::feclearexcept(FE_ALL_EXCEPT);
    batch.Run();
    EXPECT_EQ(std::fetestexcept(FaultFlags | FE_UNDERFLOW), 0);
    int differing = 0;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const TDoublePair<double> y = ExpLanes(TDoublePair<double> { batch.hi[i], batch.lo[i] });
        if (Words(y.Hi) != Words(batch.outHi[i]) || Words(y.Lo) != Words(batch.outLo[i])) {
            if (++differing <= 3)
                ADD_FAILURE() << "the lane of argument " << i << " differs, x = " << std::hexfloat
                              << arguments[i];
        }
    }
    EXPECT_EQ(differing, 0);
}

// Where ExpInLanes holds, the pair of doubles is the argument itself, made
// without a flag but inexact, and both parts of the result are normal (the
// lower one may be 0): nothing in the lanes goes near a double's limits.
TEST_P(ExpLanesBand, ConversionIsExactAndTheResultsPartsAreNormal)
{
    for (long double x : arguments) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const TDoublePair<double> p = ToDoublePair(x);
        ASSERT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0) << std::hexfloat << x;
        ASSERT_EQ(FromDoublePair(p), x) << std::hexfloat << x;
        const TDoublePair<double> y = ExpLanes(p);
        ASSERT_TRUE(std::isnormal(y.Hi)) << std::hexfloat << x;
        ASSERT_TRUE(std::isnormal(y.Lo) || y.Lo == 0.0) << std::hexfloat << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExpLanesBand,
    testing::Values(TLaneBand { "WholeRange", WholeLanesRange },
        TLaneBand { "OnTheEntries", LanesHalfSteps<0> },
        TLaneBand { "WhereTheEntriesMeet", LanesHalfSteps<1> },
        TLaneBand { "TheEnds", AtTheEndsOfTheLanes }),
    CaseName);

// Below the lanes' tiny end e^x is what the lanes give for 0, as a batch may
// take such an argument: far partners' weights have them.
TEST(ExpExt, BelowTheLanesTinyEndGivesTheLanesResultForZero)
{
    const long double ofZero = FromDoublePair(ExpLanes(TDoublePair<double> { 0.0, 0.0 }));
    EXPECT_EQ(ofZero, 1.0L);
    const long double below = std::nextafter(static_cast<long double>(ExpRoundsToOneBelow), 0.0L);
    for (long double x : { below, 1E-200L, 0x1p-1022L, 0x1p-1080L, 0x1p-16445L }) {
        EXPECT_EQ(ExpExt(x), ofZero) << std::hexfloat << x;
        EXPECT_EQ(ExpExt(-x), ofZero) << std::hexfloat << -x;
    }
}

class ExpInLanesAt : public testing::TestWithParam<TInLanesCase> { };

TEST_P(ExpInLanesAt, TakesExactlyTheRange)
{
    EXPECT_EQ(ExpInLanes(GetParam().x), GetParam().inLanes);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExpInLanesAt,
    testing::Values(TInLanesCase { "QuietNaN", QuietNaN, false },
        TInLanesCase { "MinusQuietNaN", -QuietNaN, false },
        TInLanesCase { "Infinity", Infinity, false },
        TInLanesCase { "MinusInfinity", -Infinity, false },
        TInLanesCase { "High", ExpLanesHigh, false },
        TInLanesCase { "JustBelowHigh", std::nextafter(ExpLanesHigh, 0.0L), true },
        TInLanesCase { "Low", ExpLanesLow, false },
        TInLanesCase { "JustAboveLow", std::nextafter(ExpLanesLow, 0.0L), true },
        TInLanesCase { "Zero", 0.0L, true }, TInLanesCase { "MinusZero", -0.0L, true },
        TInLanesCase { "Tiny", ExpLanesTiny, true },
        TInLanesCase { "MinusTiny", -ExpLanesTiny, true },
        TInLanesCase { "JustBelowTiny", std::nextafter(ExpLanesTiny, 0.0L), false },
        // Its double would be 0.
        TInLanesCase { "SmallestNormal", std::numeric_limits<long double>::min(), false }),
    CaseName);

} // namespace

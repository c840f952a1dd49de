#include "ExtendedMath.h"
#include "CaseNames.h"
#include "ExpLanes.h"
#include "LaneCases.h"
#include "Lanes.h"
#include "SinCosLanes.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using CasePrinting::PrintTo;

constexpr int FaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
constexpr long double Infinity = std::numeric_limits<long double>::infinity();
constexpr long double Largest = std::numeric_limits<long double>::max();
constexpr long double QuietNaN = std::numeric_limits<long double>::quiet_NaN();

using TMpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// How far y is from f(x), in units in the last place of the extended format
// at f(x) (the denormals' one below the normal range), f(x) taken to 128 bits.
class TUlpError {
public:
    explicit TUlpError(TMpfrFunction f)
        : function(f)
    {
        mpfr_inits2(128, exact, difference, static_cast<mpfr_ptr>(nullptr));
    }
    ~TUlpError() { mpfr_clears(exact, difference, static_cast<mpfr_ptr>(nullptr)); }
    TUlpError(const TUlpError&) = delete;
    TUlpError& operator=(const TUlpError&) = delete;

    double operator()(long double x, long double y)
    {
        mpfr_set_ld(exact, x, MPFR_RNDN);
        function(exact, exact, MPFR_RNDN);
        mpfr_set_ld(difference, y, MPFR_RNDN);
        mpfr_sub(difference, difference, exact, MPFR_RNDN);
        // exact lies in [2^(e-1), 2^e), where the last of 64 bits is worth
        // 2^(e-64); an exact 0 (ln 1) has no exponent, only the denormals' ulp.
        const long ulpExponent
            = mpfr_zero_p(exact) ? -16445L : std::max(mpfr_get_exp(exact) - 64L, -16445L);
        mpfr_mul_2si(difference, difference, -ulpExponent, MPFR_RNDN);
        return std::fabs(mpfr_get_d(difference, MPFR_RNDN));
    }

private:
    TMpfrFunction function;
    mpfr_t exact;
    mpfr_t difference;
};

// The largest error over a set of arguments, and where it is.
struct TWorst {
    double error = 0.0;
    long double x = 0.0L;
};

template <typename TComputed>
std::vector<long double> Results(const std::vector<long double>& arguments, TComputed computed)
{
    std::vector<long double> results(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
        results[i] = computed(arguments[i]);
    return results;
}

TWorst WorstError(TMpfrFunction f, const std::vector<long double>& arguments,
    const std::vector<long double>& results)
{
    TUlpError error(f);
    TWorst worst;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const double e = error(arguments[i], results[i]);
        if (e > worst.error) worst = { e, arguments[i] };
    }
    return worst;
}

class TArguments {
public:
    explicit TArguments(std::uint64_t seed)
        : random(seed)
    {
    }

    // All 64 bits of the significand drawn, not only a double's 53.
    long double Uniform(long double low, long double high)
    {
        return low + (high - low) * (static_cast<long double>(random()) * 0x1p-64L);
    }

    void AddUniform(long double low, long double high, int count)
    {
        for (int i = 0; i < count; ++i)
            values.push_back(Uniform(low, high));
    }

    // x and the `count` extended reals on either side of it.
    void AddAround(long double x, int count)
    {
        values.push_back(x);
        long double up = x, down = x;
        for (int i = 0; i < count; ++i) {
            up = std::nextafter(up, Infinity);
            down = std::nextafter(down, -Infinity);
            values.push_back(up);
            values.push_back(down);
        }
    }

    std::int64_t Integer(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    }

    std::vector<long double> values;

private:
    std::mt19937_64 random;
};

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

// The kernel's range ends after 11300 / (ln 2 / 128) = 2086784.6 steps.
constexpr std::int64_t LargestStep = 2086784;

std::vector<long double> LawArguments()
{
    TArguments a(1);
    a.AddUniform(-30.0L, 30.0L, 100000);
    return a.values;
}

std::vector<long double> WholeKernelRange()
{
    TArguments a(2);
    a.AddUniform(-ExpKernelLimit, ExpKernelLimit, 60000);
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

std::vector<long double> BelowTheKernelLimit()
{
    TArguments a(6);
    a.AddUniform(ExpKernelLimit - 1.0L, ExpKernelLimit, 5000);
    a.AddUniform(-ExpKernelLimit, 1.0L - ExpKernelLimit, 5000);
    a.AddAround(std::nextafter(ExpKernelLimit, 0.0L), 0);
    a.AddAround(std::nextafter(-ExpKernelLimit, 0.0L), 0);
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

// expl's part: up to the largest finite result, and down through the
// denormal results to the smallest.
std::vector<long double> BeyondTheKernelLimit()
{
    TArguments a(7);
    a.AddUniform(ExpKernelLimit, 11356.5L, 10000);
    a.AddUniform(-11399.0L, -ExpKernelLimit, 10000);
    a.AddAround(ExpKernelLimit, 0);
    a.AddAround(-ExpKernelLimit, 0);
    return a.values;
}

struct TBand {
    const char* Name;
    std::vector<long double> (*arguments)();
    // The laws may lose at most 2 ulp in a transcendental function. The
    // kernel itself rounds once, to within 0.5 ulp, after about 2^-6 ulp of
    // error in the reduction, the polynomial and the table: well inside 0.55.
    double limit;
};

constexpr double KernelBound = 0.55;

// One function over one band of arguments: within the band's bound of the
// exact value, and no fault raised.
template <typename TComputed>
void ExpectWithinTheBand(const TBand& band, TComputed computed, TMpfrFunction exact)
{
    const std::vector<long double> arguments = band.arguments();
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::vector<long double> results = Results(arguments, computed);
    EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
    const TWorst worst = WorstError(exact, arguments, results);
    testing::Test::RecordProperty("arguments", static_cast<int>(arguments.size()));
    testing::Test::RecordProperty("largestUlpError", std::to_string(worst.error));
    EXPECT_LE(worst.error, band.limit) << "at x = " << std::hexfloat << worst.x;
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
        TBand { "BelowTheKernelLimit", BelowTheKernelLimit, KernelBound },
        TBand { "BeyondTheKernelLimit", BeyondTheKernelLimit, 2.0 }),
    CaseName);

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
    mpfr_t exact, pair;
    mpfr_inits2(256, exact, pair, static_cast<mpfr_ptr>(nullptr));
    TWorst worst;
    for (long double x : arguments) {
        const TDoublePair<double> y = ExpLanes(ToDoublePair(x));
        mpfr_set_ld(exact, x, MPFR_RNDN);
        mpfr_exp(exact, exact, MPFR_RNDN);
        mpfr_set_d(pair, y.Hi, MPFR_RNDN);
        mpfr_add_d(pair, pair, y.Lo, MPFR_RNDN);
        mpfr_sub(pair, pair, exact, MPFR_RNDN);
        mpfr_div(pair, pair, exact, MPFR_RNDN);
        const double error = std::fabs(mpfr_get_d(pair, MPFR_RNDN));
        if (error > worst.error) worst = { error, x };
    }
    mpfr_clears(exact, pair, static_cast<mpfr_ptr>(nullptr));
    RecordProperty("arguments", static_cast<int>(arguments.size()));
    RecordProperty("largestLog2RelativeError", std::to_string(std::log2(worst.error)));
    EXPECT_LE(worst.error, PairBound) << "at x = " << std::hexfloat << worst.x;
}

TEST_P(ExpLanesBand, BatchGivesTheScalarKernelsBitsAndRaisesNoFault)
{
    TBatch batch(arguments);
    std::feclearexcept(FE_ALL_EXCEPT);
    batch.Run();
    EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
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

// ln x: the squared distances and distances of real sets, and the extremes.

constexpr double LogBound = 0.55;
constexpr double TrigBound = 0.6;

// 10^u for u uniform in [low, high].
void AddDecades(TArguments& a, long double low, long double high, int count)
{
    for (int i = 0; i < count; ++i)
        a.values.push_back(std::pow(10.0L, a.Uniform(low, high)));
}

std::vector<long double> SquaredDistances()
{
    TArguments a(11);
    AddDecades(a, -20.0L, 20.0L, 100000);
    return a.values;
}

std::vector<long double> WholeNormalRange()
{
    TArguments a(12);
    for (int i = 0; i < 60000; ++i)
        a.values.push_back(
            std::ldexp(a.Uniform(1.0L, 2.0L), static_cast<int>(a.Integer(-16382, 16383))));
    return a.values;
}

// Where ln x is small and any cancellation would show.
std::vector<long double> NearOne()
{
    TArguments a(13);
    for (int i = 0; i < 30000; ++i) {
        const long double t
            = std::ldexp(a.Uniform(1.0L, 2.0L), -static_cast<int>(a.Integer(1, 64)));
        a.values.push_back(1.0L + (i % 2 == 0 ? t : -t / 2));
    }
    a.AddAround(1.0L, 2000);
    return a.values;
}

// The table's entries meet at 1 + (2j + 1)/256, and halve m from sqrt 2 on.
std::vector<long double> WhereTheEntriesMeet()
{
    TArguments a(14);
    for (int j = 0; j <= 256; ++j) {
        const long double m = 1.0L + j / 256.0L;
        for (int e : { -3, 0, 1, 5, 100 })
            a.AddAround(std::ldexp(m, e), 3);
    }
    a.AddAround(std::sqrt(2.0L), 20);
    a.AddAround(std::sqrt(0.5L), 20);
    return a.values;
}

// The lanes' entries meet at 1 + (2j + 1)/1024, and halve m from there on
// after sqrt 2; on either side of 1, where ln x is the small r alone.
std::vector<long double> WhereTheLaneEntriesMeet()
{
    TArguments a(17);
    for (int j = 0; j < 512; ++j) {
        const long double m = 1.0L + (2 * j + 1) / 1024.0L;
        for (int e : { -1, 0, 1, -40, 40, -900, 900 })
            a.AddAround(std::ldexp(m, e), 3);
    }
    for (int k = 1; k <= 64; ++k) {
        a.AddAround(1.0L + std::ldexp(1.0L, -k), 3);
        a.AddAround(1.0L - std::ldexp(1.0L, -k), 3);
    }
    return a.values;
}

// On either side of where LogExt leaves the lanes for its other kernel.
std::vector<long double> TheEndsOfTheLanes()
{
    TArguments a(18);
    for (long double end : { LogLanesLow, LogLanesHigh }) {
        a.AddAround(end, 50);
        a.AddUniform(end / 2, end, 5000);
        a.AddUniform(end, end * 2, 5000);
    }
    return a.values;
}

std::vector<long double> Denormals()
{
    TArguments a(15);
    for (int i = 0; i < 30000; ++i)
        a.values.push_back(
            std::ldexp(a.Uniform(1.0L, 2.0L), static_cast<int>(a.Integer(-16445, -16383))));
    a.AddAround(std::numeric_limits<long double>::denorm_min(), 0);
    a.AddAround(std::nextafter(std::numeric_limits<long double>::min(), 0.0L), 0);
    return a.values;
}

std::vector<long double> LargestFinite()
{
    TArguments a(16);
    long double x = Largest;
    for (int i = 0; i < 1000; ++i, x = std::nextafter(x, 0.0L))
        a.values.push_back(x);
    a.AddUniform(Largest / 2, Largest, 10000);
    return a.values;
}

class LogExtBand : public testing::TestWithParam<TBand> { };

TEST_P(LogExtBand, StaysWithinItsBoundOfTheExactValueAndRaisesNoFault)
{
    ExpectWithinTheBand(GetParam(), LogExt, mpfr_log);
}

INSTANTIATE_TEST_SUITE_P(Arguments, LogExtBand,
    testing::Values(TBand { "SquaredDistances", SquaredDistances, LogBound },
        TBand { "WholeNormalRange", WholeNormalRange, LogBound },
        TBand { "NearOne", NearOne, LogBound },
        TBand { "WhereTheEntriesMeet", WhereTheEntriesMeet, LogBound },
        TBand { "WhereTheLaneEntriesMeet", WhereTheLaneEntriesMeet, LogBound },
        TBand { "TheEndsOfTheLanes", TheEndsOfTheLanes, LogBound },
        TBand { "Denormals", Denormals, LogBound },
        TBand { "LargestFinite", LargestFinite, LogBound }),
    CaseName);

// sin and cos: the arguments D d of real sets, and the reductions' extremes.

std::vector<long double> LawTrigArguments()
{
    TArguments a(21);
    AddDecades(a, -10.0L, 10.0L, 50000);
    for (long double& x : a.values)
        x *= 2.25L;
    a.AddUniform(0.0L, 100.0L, 50000);
    return a.values;
}

std::vector<long double> UpToTheKernelLimit()
{
    TArguments a(22);
    a.AddUniform(-SinCosLanesHigh, SinCosLanesHigh, 50000);
    a.AddAround(SinCosLanesHigh, 5);
    a.AddAround(-SinCosLanesHigh, 5);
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
    a.AddAround(std::nextafter(TrigFarLimit, 0.0L), 0);
    a.AddAround(-std::nextafter(TrigFarLimit, 0.0L), 0);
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
        TTrigBand { "FarReduction", FarReduction }, TTrigBand { "Small", Small },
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

// |pair - f(x)| / |f(x)|, f(x) taken to 256 bits.
class TPairError {
public:
    explicit TPairError(TMpfrFunction f)
        : function(f)
    {
        mpfr_inits2(256, exact, difference, static_cast<mpfr_ptr>(nullptr));
    }
    ~TPairError() { mpfr_clears(exact, difference, static_cast<mpfr_ptr>(nullptr)); }
    TPairError(const TPairError&) = delete;
    TPairError& operator=(const TPairError&) = delete;

    double operator()(long double x, TDoublePair<double> y)
    {
        mpfr_set_ld(exact, x, MPFR_RNDN);
        function(exact, exact, MPFR_RNDN);
        mpfr_set_d(difference, y.Hi, MPFR_RNDN);
        mpfr_add_d(difference, difference, y.Lo, MPFR_RNDN);
        mpfr_sub(difference, difference, exact, MPFR_RNDN);
        mpfr_div(difference, difference, exact, MPFR_RNDN);
        return std::fabs(mpfr_get_d(difference, MPFR_RNDN));
    }

private:
    TMpfrFunction function;
    mpfr_t exact;
    mpfr_t difference;
};

// Both ends of the range, from inside, both signs; where n reaches the
// table's last entries and wraps.
std::vector<long double> EndsOfTheLanes()
{
    TArguments a(28);
    for (long double end : { SinCosLanesLow, std::nextafter(SinCosLanesHigh, 0.0L) }) {
        a.AddAround(end, 20);
        a.AddAround(-end, 20);
    }
    a.AddUniform(SinCosLanesHigh - 1.0L, SinCosLanesHigh, 2000);
    a.AddUniform(-SinCosLanesHigh, 1.0L - SinCosLanesHigh, 2000);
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
        TTrigBand { "Small", InLanesOf<Small> }, TTrigBand { "EndsOfTheLanes", EndsOfTheLanes },
        TTrigBand { "NearMultiplesOfTheHalfStep", InLanesOf<NearMultiplesOfTheHalfStep> },
        TTrigBand { "ClosestToMultiplesOfHalfPi", InLanesOf<ClosestToMultiplesOfHalfPi> },
        TTrigBand { "EveryMultipleOfHalfPi", InLanesOf<EveryMultipleOfHalfPiInTheKernel> }),
    CaseName);

// Every argument of the bands above through one batch: 4 lanes at a time
// and, its length not a multiple of 4, the last few one by one.
std::vector<long double> AllLanesArguments()
{
    std::vector<long double> all;
    for (auto band : { InLanesOf<LawTrigArguments>, InLanesOf<UpToTheKernelLimit>, InLanesOf<Small>,
             EndsOfTheLanes, InLanesOf<NearMultiplesOfTheHalfStep>,
             InLanesOf<ClosestToMultiplesOfHalfPi> }) {
        const std::vector<long double> some = band();
        all.insert(all.end(), some.begin(), some.end());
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

bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool SameBits(long double a, long double b)
{
    // The 64-bit significand and the 16 bits of sign and exponent; the rest
    // of the storage is padding.
    return std::memcmp(&a, &b, 10) == 0;
}

TEST(SinCosBatch, EveryLaneGivesTheScalarKernelsBitsAndSinCosExtRoundsThemSo)
{
    const std::vector<long double> arguments = AllLanesArguments();
    TSinCosBatchRun b = SinCosBatchOf(arguments);
    const int n = static_cast<int>(arguments.size());
    std::feclearexcept(FE_ALL_EXCEPT);
    SinCosBatch(b.hi.data() + 1, b.lo.data() + 1, b.sinHi.data() + 1, b.sinLo.data() + 1,
        b.cosHi.data() + 1, b.cosLo.data() + 1, n);
    EXPECT_EQ(std::fetestexcept(FaultFlags), 0);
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
        TInLanesCase { "JustBelowTheHighEnd", std::nextafter(0x1p16L, 0.0L), true },
        TInLanesCase { "MinusJustBelowTheHighEnd", -std::nextafter(0x1p16L, 0.0L), true },
        TInLanesCase { "HighEnd", 0x1p16L, false },
        TInLanesCase { "MinusHighEnd", -0x1p16L, false }, TInLanesCase { "Zero", 0.0L, false },
        TInLanesCase { "MinusZero", -0.0L, false },
        TInLanesCase { "SmallestDenormal", std::numeric_limits<long double>::denorm_min(), false },
        TInLanesCase { "Infinity", Infinity, false },
        TInLanesCase { "MinusInfinity", -Infinity, false },
        TInLanesCase { "QuietNaN", std::numeric_limits<long double>::quiet_NaN(), false }),
    CaseName);

// The hardest arguments found by the searches behind the bands above and by
// larger runs of them: the largest errors, and the extended reals nearest a
// multiple of pi/2 (|cos x| = 3.5E-20 at the first, far below its ulp).
struct THardCase {
    const char* Name;
    TMpfrFunction exact;
    long double (*computed)(long double);
    long double x;
    double limit;
};

long double SinOf(long double x)
{
    return SinCosExt(x).Sin;
}

long double CosOf(long double x)
{
    return SinCosExt(x).Cos;
}

class HardestCase : public testing::TestWithParam<THardCase> { };

TEST_P(HardestCase, StaysWithinItsBound)
{
    const THardCase& c = GetParam();
    const std::vector<long double> arguments { c.x };
    const TWorst worst = WorstError(c.exact, arguments, Results(arguments, c.computed));
    RecordProperty("ulpError", std::to_string(worst.error));
    EXPECT_LE(worst.error, c.limit);
}

INSTANTIATE_TEST_SUITE_P(Arguments, HardestCase,
    testing::Values(
        THardCase { "LogJustBelowOne", mpfr_log, LogExt, 0xf.f57354ad05b64e8p-4L, LogBound },
        THardCase { "LogBelowOne", mpfr_log, LogExt, 0xf.f7961fc0b0fde06p-4L, LogBound },
        // Where ln x is r alone and r is largest: in the lanes' entry next below
        // 1, and in the one at 1.
        THardCase { "LogLanesBelowOne", mpfr_log, LogExt, 0xf.fa4c068c16ba36ep-4L, LogBound },
        THardCase {
            "LogLanesFurtherBelowOne", mpfr_log, LogExt, 0xf.fa23bf907c9484ep-4L, LogBound },
        THardCase { "LogLanesAboveOne", mpfr_log, LogExt, 0x8.01fb08472c0e01bp-3L, LogBound },
        THardCase { "SinNear30", mpfr_sin, SinOf, 0xe.d62e718b974f521p+1L, TrigBound },
        THardCase { "SinFar", mpfr_sin, SinOf, 0xf.7e396ba579e8caep+45L, TrigBound },
        THardCase { "CosNear37", mpfr_cos, CosOf, 0x9.5ea1f4b7b6c9819p+2L, TrigBound },
        THardCase { "CosFar", mpfr_cos, CosOf, 0xa.9f23b8bff515792p+32L, TrigBound },
        THardCase {
            "CosNearestZeroInTheKernel", mpfr_cos, CosOf, 0xf.689068ea8831991p+12L, TrigBound },
        THardCase {
            "CosNextNearestZeroInTheKernel", mpfr_cos, CosOf, 0xd.34a5f1b7ce7dc86p+12L, TrigBound },
        THardCase { "CosNearestZeroFarOut", mpfr_cos, CosOf, 0x8.29803c46127e699p+57L, TrigBound },
        THardCase { "SinNearestZeroFarOut", mpfr_sin, SinOf, 0xe.7bea1373f7dbab8p+59L, TrigBound }),
    CaseName);

// Outside the kernels the results are glibc's, and so are the faults the
// run loop reports: the same bits (NaN for NaN) and the same fault flags.
struct TGlibcCase {
    const char* Name;
    long double x;
};

// f(x) and the fault flags it raised. The compiler sees no side effect in
// sinl and cosl and would merge and move them out from between the clear
// and the test; the empty statements pin x and the result there.
template <typename TFunction> std::pair<long double, int> WithFlags(TFunction f, long double x)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    asm volatile("" : "+m"(x));
    const long double y = f(x);
    asm volatile("" : : "m"(y));
    return { y, std::fetestexcept(FaultFlags) };
}

void ExpectSameAsGlibc(std::pair<long double, int> ours, std::pair<long double, int> glibc)
{
    EXPECT_EQ(ours.second, glibc.second) << "fault flags";
    if (std::isnan(glibc.first)) {
        EXPECT_TRUE(std::isnan(ours.first)) << ours.first;
    } else {
        EXPECT_EQ(ours.first, glibc.first);
        EXPECT_EQ(std::signbit(ours.first), std::signbit(glibc.first));
    }
}

class LogExtLikeGlibc : public testing::TestWithParam<TGlibcCase> { };

TEST_P(LogExtLikeGlibc, GivesGlibcsResultAndFaults)
{
    const long double x = GetParam().x;
    const auto ours = WithFlags(LogExt, x);
    ExpectSameAsGlibc(ours, WithFlags([](long double v) { return std::log(v); }, x));
}

INSTANTIATE_TEST_SUITE_P(Arguments, LogExtLikeGlibc,
    testing::Values(TGlibcCase { "OneIsExactlyZero", 1.0L },
        TGlibcCase { "ZeroDividesByZero", 0.0L }, TGlibcCase { "MinusZeroDividesByZero", -0.0L },
        TGlibcCase { "MinusOneIsInvalid", -1.0L },
        TGlibcCase {
            "MinusSmallestDenormalIsInvalid", -std::numeric_limits<long double>::denorm_min() },
        TGlibcCase { "MostNegativeIsInvalid", -Largest },
        TGlibcCase { "MinusInfinityIsInvalid", -Infinity },
        TGlibcCase { "InfinityIsInfinity", Infinity }, TGlibcCase { "QuietNaN", QuietNaN },
        TGlibcCase { "MinusQuietNaN", -QuietNaN }),
    CaseName);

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

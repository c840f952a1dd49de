/*
 * Tests the logarithm in three ways: LogExt against mpfr_log within LogBound, LogExt against
 * glibc's std::log at special arguments, and LogBatch against the scalar LogLanes bit for bit. The
 * first functions build lists of long doubles, each list aimed at one region or table boundary,
 * and the band suite runs LogExt over them. The batch tests take pairs of doubles instead, which
 * HardArguments collects in a TPairs. The last suite checks LogInLanes, which decides whether an
 * argument has a pair the lanes can take. Tests that read the floating-point flags directly clear
 * them first, because a raised flag stays set until cleared.
 */
#include "Log.h"
#include "CaseNames.h"
#include "LogHardCases.h"
#include "MathTesting.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using CasePrinting::PrintTo;
using namespace MathTesting;

// ln x: the squared distances and distances of real sets, and the extremes.

constexpr double LogBound = 0.51;

std::vector<long double> SquaredDistances()
{
    TArguments a(11);
    a.AddDecades(-20.0L, 20.0L, 100000);
    return a.values;
}

// The exponents -16382 and 16383 are those of the smallest and the largest normal long double, so
// a factor from 1 to below 2 gives a normal, finite x. Scaling by ldexp is exact here and keeps
// all the drawn bits.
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
        // t lies between 2^-64 and 1, with its exponent drawn evenly, so that tiny distances from
        // 1 come up as often as large ones.
        const long double t
            = std::ldexp(a.Uniform(1.0L, 2.0L), -static_cast<int>(a.Integer(1, 64)));
        // Even i go above 1 and odd i below. Halving t below 1 keeps x at 1/2 or more, where 1 - t
        // could come close to 0, and suits the spacing of long doubles, which is 2^-64 just below
        // 1 and 2^-63 just above.
        a.values.push_back(1.0L + (i % 2 == 0 ? t : -t / 2));
    }
    a.AddAround(1.0L, 2000);
    return a.values;
}

// The table's entries meet at 1 + (2j + 1)/256, and halve m from sqrt 2 on.
std::vector<long double> WhereTheEntriesMeet()
{
    TArguments a(14);
    // Odd j are the meeting points and even j the centres of the entries: j = 3 gives 1 + 3/256,
    // halfway between the centres 1 + 1/128 and 1 + 2/128. The last, j = 256, gives m = 2, the
    // start of the next power of 2.
    for (int j = 0; j <= 256; ++j) {
        const long double m = 1.0L + j / 256.0L;
        for (int e : { -3, 0, 1, 5, 100 })
            a.AddAround(std::ldexp(m, e), 3);
    }
    a.AddAround(std::sqrt(2.0L), 20);
    // sqrt 0.5 is sqrt 2 / 2, the same switch to halved entries one power of 2 lower, where the
    // results are negative.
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
    // The distances shrink to the last bit: 1 - 2^-64 is the next long double below 1, while 1 +
    // 2^-64 is a tie that rounds back to 1.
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

// 2^-16445 is the smallest denormal, and 2^-16383 starts the highest power of 2 that is still
// denormal. The fewer bits the format has left at an exponent, the more ldexp rounds the drawn
// factor; at -16445 only one bit remains.
std::vector<long double> Denormals()
{
    TArguments a(15);
    for (int i = 0; i < 30000; ++i)
        a.values.push_back(
            std::ldexp(a.Uniform(1.0L, 2.0L), static_cast<int>(a.Integer(-16445, -16383))));
    // The two ends of the denormal range, which random draws could miss. A step down from the
    // first would be zero, and a step up from the second a normal number.
    a.AddAround(std::numeric_limits<long double>::denorm_min(), 0);
    a.AddAround(std::nextafter(std::numeric_limits<long double>::min(), 0.0L), 0);
    return a.values;
}

// Takes the 1000 largest finite values one by one, then draws from the whole upper half of the
// range, where the exponent is at its maximum.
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

class LogHardestCase : public testing::TestWithParam<THardCase> { };

TEST_P(LogHardestCase, StaysWithinItsBound)
{
    ExpectWithinTheBoundAt(GetParam().x, LogExt, mpfr_log, LogBound);
}

// ValuesIn takes every entry of LogHardCases, so an argument added to that table becomes a test
// case without a change here.
INSTANTIATE_TEST_SUITE_P(Arguments, LogHardestCase, testing::ValuesIn(LogHardCases), CaseName);

class LogExtLikeGlibc : public testing::TestWithParam<TGlibcCase> { };

TEST_P(LogExtLikeGlibc, GivesGlibcsResultAndFaults)
{
    const long double x = GetParam().x;
    const auto ours = WithFlags(LogExt, x);
    // The lambda picks the long double overload of std::log, whose bare name would be ambiguous as
    // an argument.
    ExpectSameAsGlibc(ours, WithFlags([](long double v) { return std::log(v); }, x));
}

// These are the arguments where ln x is exact, infinite or undefined. Minus zero counts as a zero,
// with a division by zero, while even the smallest negative denormal is invalid.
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

// Arguments of the lanes as the pass hands them over: pairs of doubles.
struct TPairs {
    // Hi[i] and Lo[i] belong together. Add extends both vectors at once, so they keep equal
    // lengths and can be passed to LogBatch as parallel arrays under one count.
    std::vector<double> Hi;
    std::vector<double> Lo;

    void Add(long double x)
    {
        const TDoublePair<double> p = ToDoublePair(x);
        Hi.push_back(p.Hi);
        Lo.push_back(p.Lo);
    }

    // Adds x and then `count` neighbours on each side, 2 count + 1 pairs in all. The steps are
    // those of long double, finer than a double's, so neighbours often differ in Lo alone. x must
    // be positive, since down moves towards 0.
    void AddAround(long double x, int count)
    {
        Add(x);
        long double up = x, down = x;
        for (int i = 0; i < count; ++i) {
            up = std::nextafter(up, Infinity);
            down = std::nextafter(down, 0.0L);
            Add(up);
            Add(down);
        }
    }

    int Count() const { return static_cast<int>(Hi.size()); }
};

// Over the whole range, with all 64 bits of the significand drawn, and
// where the kernel changes its course: the range's ends, 1, where the
// entries meet (halfway between their centres, and the halving after
// sqrt 2), and the powers of 2, where Lo changes sign around Hi.
TPairs HardArguments()
{
    TPairs p;
    // The fixed seed gives each caller the same pairs, so a failure can be repeated.
    std::mt19937_64 random(31);
    std::uniform_int_distribution<int> exponents(-958, 999);
    for (int i = 0; i < 20000; ++i) {
        // The 64 random bits become a fraction below 1: a draw of 2^63 gives m = 1.5. The sum
        // rounds to 64 bits, so the very largest draws give m = 2.
        const long double m = 1.0L + static_cast<long double>(random()) * 0x1p-64L;
        p.Add(std::ldexp(m, exponents(random)));
    }
    p.AddAround(std::nextafter(LogLanesLow, Infinity), 3);
    p.AddAround(std::nextafter(LogLanesHigh, 0.0L), 3);
    p.AddAround(1.0L, 40);
    for (int j = 0; j < 512; ++j)
        for (int e : { -1, 0, 1, -700, 700 })
            p.AddAround(std::ldexp(1.0L + (2 * j + 1) / 1024.0L, e), 2);
    p.AddAround(std::sqrt(2.0L), 4);
    // Just below 2^e, x = 2^e (1 - 2^-64) splits into Hi = 2^e and Lo = -2^(e-64); just above, Lo
    // is +2^(e-63).
    for (int e = -950; e < 1000; e += 50)
        p.AddAround(std::ldexp(1.0L, e), 2);
    return p;
}

// Comparing the bits tells +0 from -0, which == does not, and lets identical NaNs count as equal.
std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

TEST(LogBatch, EveryLaneGivesTheScalarKernelsBits)
{
    const TPairs p = HardArguments();
    std::vector<double> hi(p.Hi.size()), lo(p.Lo.size());
    LogBatch(p.Hi.data(), p.Lo.data(), hi.data(), lo.data(), p.Count());
    int differing = 0;
    for (int i = 0; i < p.Count(); ++i) {
        const TDoublePair<double> y = LogLanes(TDoublePair<double> { p.Hi[i], p.Lo[i] });
        if (Bits(y.Hi) != Bits(hi[i]) || Bits(y.Lo) != Bits(lo[i])) {
            // Only the first five differences are printed, but the increment runs for each one, so
            // the check after the loop reports the full count.
            if (++differing <= 5)
                ADD_FAILURE() << "at " << std::hexfloat << p.Hi[i] << " + " << p.Lo[i] << ": "
                              << hi[i] << " + " << lo[i] << " in the lanes, " << y.Hi << " + "
                              << y.Lo << " alone";
        }
    }
    EXPECT_EQ(differing, 0);
}

// Every length up to two rounds of lanes and a few more: each argument is
// computed, and nothing beyond the last is written.
TEST(LogBatch, FillsExactlyTheFirstNResults)
{
    const std::vector<double> x { 0.5, 1.0, 2.0, 3.0, 10.0, 1e-20, 1e20, 0.75, 1.5, 7.0, 0.1,
        1e300 };
    const int size = static_cast<int>(x.size());
    const std::vector<double> zeros(x.size(), 0.0);
    // ln x is -1 only at 1/e, which is not among the arguments, so no result can pass for an
    // untouched element.
    constexpr double Untouched = -1.0;
    for (int n = 0; n <= size; ++n) {
        // One element longer than x, so that even n = size leaves an element past the last result
        // to check.
        std::vector<double> hi(x.size() + 1, Untouched), lo(x.size() + 1, Untouched);
        LogBatch(x.data(), zeros.data(), hi.data(), lo.data(), n);
        // The tolerance is relative, and the added 1e-300 keeps it above zero at x = 1, where ln x
        // is 0.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(hi[i] + lo[i], std::log(x[i]), 1e-15 * std::fabs(std::log(x[i])) + 1e-300)
                << "n = " << n << ", i = " << i;
        for (int i = n; i <= size; ++i)
            EXPECT_EQ(hi[i], Untouched) << "n = " << n << ", i = " << i;
    }
}

TEST(LogBatch, RaisesNoFaultAnywhereInItsRange)
{
    const TPairs p = HardArguments();
    std::vector<double> hi(p.Hi.size()), lo(p.Lo.size());
    // Cleared only after the arguments are built, so that flags raised in building them are not
    // blamed on LogBatch.
    std::feclearexcept(FE_ALL_EXCEPT);
    LogBatch(p.Hi.data(), p.Lo.data(), hi.data(), lo.data(), p.Count());
    // FE_INEXACT is left out because ordinary rounding raises it.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW), 0);
}

class LogInLanesCase : public testing::TestWithParam<TInLanesCase> { };

// Where the lanes take x, its pair is exact, both parts are normal or zero,
// and converting x raised no flag.
TEST_P(LogInLanesCase, TakesOnlyArgumentsWithAnExactNormalPair)
{
    const TInLanesCase& c = GetParam();
    std::feclearexcept(FE_ALL_EXCEPT);
    const bool inLanes = LogInLanes(c.x);
    // Not even FE_INEXACT may be raised here. For the NaN cases this rules out an ordered
    // comparison such as <, which raises FE_INVALID on a NaN.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    ASSERT_EQ(inLanes, c.inLanes);
    if (!inLanes) return;
    const TDoublePair<double> p = ToDoublePair(c.x);
    // The flags are still those cleared before LogInLanes. Inexact is allowed now, since rounding
    // a 64-bit significand to the 53 bits of Hi raises it.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
    EXPECT_EQ(static_cast<long double>(p.Hi) + p.Lo, c.x);
    EXPECT_TRUE(std::isnormal(p.Hi));
    // Zero needs its own test because isnormal(0.0) is false; Lo is zero whenever x fits in one
    // double.
    EXPECT_TRUE(p.Lo == 0.0 || std::isnormal(p.Lo)) << std::hexfloat << p.Lo;
}

// Both ends are exclusive: LogLanesLow and LogLanesHigh are refused, and their neighbours inside
// the range are taken.
INSTANTIATE_TEST_SUITE_P(Arguments, LogInLanesCase,
    testing::Values(TInLanesCase { "One", 1.0L, true },
        TInLanesCase { "JustAboveTheLowEnd", std::nextafter(LogLanesLow, Infinity), true },
        // Its rest would be the smallest normal double.
        TInLanesCase { "LowEndWithItsLastBitSet", LogLanesLow*(1.0L + 0x1p-63L), true },
        TInLanesCase { "TheLowEnd", LogLanesLow, false },
        TInLanesCase { "JustBelowTheHighEnd", std::nextafter(LogLanesHigh, 0.0L), true },
        TInLanesCase { "TheHighEnd", LogLanesHigh, false }, TInLanesCase { "Zero", 0.0L, false },
        TInLanesCase { "MinusZero", -0.0L, false }, TInLanesCase { "MinusOne", -1.0L, false },
        TInLanesCase { "Denormal", std::numeric_limits<long double>::denorm_min(), false },
        TInLanesCase { "SmallestNormal", std::numeric_limits<long double>::min(), false },
        TInLanesCase { "Largest", std::numeric_limits<long double>::max(), false },
        TInLanesCase { "Infinity", Infinity, false },
        TInLanesCase { "QuietNaN", std::numeric_limits<long double>::quiet_NaN(), false },
        TInLanesCase { "MinusQuietNaN", -std::numeric_limits<long double>::quiet_NaN(), false }),
    CaseName);

} // namespace

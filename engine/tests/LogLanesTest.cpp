#include "LogLanes.h"
#include "CaseNames.h"
#include "LaneCases.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using CasePrinting::PrintTo;

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// Arguments of the lanes as the pass hands them over: pairs of doubles.
struct TPairs {
    std::vector<double> Hi;
    std::vector<double> Lo;

    void Add(long double x)
    {
        const TDoublePair<double> p = ToDoublePair(x);
        Hi.push_back(p.Hi);
        Lo.push_back(p.Lo);
    }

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
    std::mt19937_64 random(31);
    std::uniform_int_distribution<int> exponents(-958, 999);
    for (int i = 0; i < 20000; ++i) {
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
    for (int e = -950; e < 1000; e += 50)
        p.AddAround(std::ldexp(1.0L, e), 2);
    return p;
}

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
    constexpr double Untouched = -1.0;
    for (int n = 0; n <= size; ++n) {
        std::vector<double> hi(x.size() + 1, Untouched), lo(x.size() + 1, Untouched);
        LogBatch(x.data(), zeros.data(), hi.data(), lo.data(), n);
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
    std::feclearexcept(FE_ALL_EXCEPT);
    LogBatch(p.Hi.data(), p.Lo.data(), hi.data(), lo.data(), p.Count());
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
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    ASSERT_EQ(inLanes, c.inLanes);
    if (!inLanes) return;
    const TDoublePair<double> p = ToDoublePair(c.x);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
    EXPECT_EQ(static_cast<long double>(p.Hi) + p.Lo, c.x);
    EXPECT_TRUE(std::isnormal(p.Hi));
    EXPECT_TRUE(p.Lo == 0.0 || std::isnormal(p.Lo)) << std::hexfloat << p.Lo;
}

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

#include "ExtendedMath.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int FaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
constexpr long double Infinity = std::numeric_limits<long double>::infinity();
constexpr long double Largest = std::numeric_limits<long double>::max();

// How far y is from e^x, in units in the last place of the extended format
// at e^x (the denormals' one below the normal range), e^x taken to 128 bits.
class TUlpError {
public:
    TUlpError() { mpfr_inits2(128, exact, difference, static_cast<mpfr_ptr>(nullptr)); }
    ~TUlpError() { mpfr_clears(exact, difference, static_cast<mpfr_ptr>(nullptr)); }
    TUlpError(const TUlpError&) = delete;
    TUlpError& operator=(const TUlpError&) = delete;

    double operator()(long double x, long double y)
    {
        mpfr_set_ld(exact, x, MPFR_RNDN);
        mpfr_exp(exact, exact, MPFR_RNDN);
        mpfr_set_ld(difference, y, MPFR_RNDN);
        mpfr_sub(difference, difference, exact, MPFR_RNDN);
        // exact lies in [2^(e-1), 2^e), where the last of 64 bits is worth 2^(e-64).
        const long ulpExponent = std::max(mpfr_get_exp(exact) - 64L, -16445L);
        mpfr_mul_2si(difference, difference, -ulpExponent, MPFR_RNDN);
        return std::fabs(mpfr_get_d(difference, MPFR_RNDN));
    }

private:
    mpfr_t exact;
    mpfr_t difference;
};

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

// The kernel splits x at the multiples of ln 2 / 128; n halves of that step,
// rounded to the extended precision.
long double HalfSteps(std::int64_t n)
{
    mpfr_t value;
    mpfr_init2(value, 128);
    mpfr_const_log2(value, MPFR_RNDN);
    mpfr_mul_si(value, value, static_cast<long>(n), MPFR_RNDN);
    mpfr_div_ui(value, value, 256, MPFR_RNDN);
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
    const char* name;
    std::vector<long double> (*arguments)();
    // The laws may lose at most 2 ulp in a transcendental function. The
    // kernel itself rounds once, to within 0.5 ulp, after about 2^-6 ulp of
    // error in the reduction, the polynomial and the table: well inside 0.55.
    double limit;
};

void PrintTo(const TBand& band, std::ostream* os)
{
    *os << band.name;
}

constexpr double KernelBound = 0.55;

class ExpExtBand : public testing::TestWithParam<TBand> { };

TEST_P(ExpExtBand, StaysWithinItsBoundOfTheExactValueAndRaisesNoFault)
{
    const std::vector<long double> arguments = GetParam().arguments();
    std::vector<long double> results(arguments.size());
    std::feclearexcept(FE_ALL_EXCEPT);
    for (std::size_t i = 0; i < arguments.size(); ++i)
        results[i] = ExpExt(arguments[i]);
    EXPECT_EQ(std::fetestexcept(FaultFlags), 0);

    TUlpError error;
    double largest = 0.0;
    long double worst = 0.0L;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const double e = error(arguments[i], results[i]);
        if (e > largest) {
            largest = e;
            worst = arguments[i];
        }
    }
    RecordProperty("arguments", static_cast<int>(arguments.size()));
    RecordProperty("largestUlpError", std::to_string(largest));
    EXPECT_LE(largest, GetParam().limit) << "at x = " << std::hexfloat << worst;
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExpExtBand,
    testing::Values(TBand { "LawArguments", LawArguments, KernelBound },
        TBand { "WholeKernelRange", WholeKernelRange, KernelBound },
        TBand { "NearZero", NearZero, KernelBound },
        TBand { "NearMultiplesOfTheStep", NearMultiplesOfTheStep, KernelBound },
        TBand { "NearHalfSteps", NearHalfSteps, KernelBound },
        TBand { "BelowTheKernelLimit", BelowTheKernelLimit, KernelBound },
        TBand { "BeyondTheKernelLimit", BeyondTheKernelLimit, 2.0 }),
    [](const auto& info) { return std::string(info.param.name); });

struct TSpecialCase {
    const char* name;
    long double x;
    long double expected;
    bool overflows;
};

void PrintTo(const TSpecialCase& c, std::ostream* os)
{
    *os << c.name;
}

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
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#pragma once

// What the tests of the maths functions share: the error of a result against
// MPFR, in ulps of an extended real or relative to a pair of doubles, random
// arguments with every bit of the significand drawn, and the cases of their
// tables.

#include "CaseNames.h"
#include "Lanes.h"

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

namespace MathTesting {

using CasePrinting::PrintTo;

inline constexpr int FaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
inline constexpr long double Infinity = std::numeric_limits<long double>::infinity();
inline constexpr long double Largest = std::numeric_limits<long double>::max();
inline constexpr long double QuietNaN = std::numeric_limits<long double>::quiet_NaN();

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

inline TWorst WorstError(TMpfrFunction f, const std::vector<long double>& arguments,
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

    // 10^u for u uniform in [low, high].
    void AddDecades(long double low, long double high, int count)
    {
        for (int i = 0; i < count; ++i)
            values.push_back(std::pow(10.0L, Uniform(low, high)));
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

// A band of arguments of one function, and the largest error it may show.
struct TBand {
    const char* Name;
    std::vector<long double> (*arguments)();
    // The laws may lose at most 2 ulp in a transcendental function. Each
    // kernel itself rounds once, to within 0.5 ulp, after a small fraction of
    // an ulp of error in the reduction, the polynomial and the table.
    double limit;
};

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

// One of the hardest arguments of a function, as its table of them holds it.
struct THardCase {
    const char* Name;
    long double x;
};

// The error of f at one argument, against the bound.
template <typename TComputed>
void ExpectWithinTheBoundAt(long double x, TComputed computed, TMpfrFunction exact, double limit)
{
    const std::vector<long double> arguments { x };
    const TWorst worst = WorstError(exact, arguments, Results(arguments, computed));
    testing::Test::RecordProperty("ulpError", std::to_string(worst.error));
    EXPECT_LE(worst.error, limit) << "at x = " << std::hexfloat << x;
}

// A named argument and whether a kernel's lanes take it, for the tables of
// the lanes' ranges.
struct TInLanesCase {
    const char* Name;
    long double x;
    bool inLanes;
};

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

inline void ExpectSameAsGlibc(std::pair<long double, int> ours, std::pair<long double, int> glibc)
{
    EXPECT_EQ(ours.second, glibc.second) << "fault flags";
    if (std::isnan(glibc.first)) {
        EXPECT_TRUE(std::isnan(ours.first)) << ours.first;
    } else {
        EXPECT_EQ(ours.first, glibc.first);
        EXPECT_EQ(std::signbit(ours.first), std::signbit(glibc.first));
    }
}

inline bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Extended reals by their ten bytes, as everywhere.
using ::SameBits;

} // namespace MathTesting

#include "Laws.h"
#include "CaseNames.h"
#include "Errors.h"
#include "FloatingPoint.h"
#include "TestSets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using CasePrinting::PrintTo;

using TVector = std::array<long double, 3>;

TVector AccelOf(const TGravonWorld& w, int k)
{
    return { AccelX(w, k), AccelY(w, k), AccelZ(w, k) };
}

using ::SameBits;

bool SameBits(const TVector& a, const TVector& b)
{
    return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}

// The text of the error that f throws, or "" when it throws none.
std::string FaultOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TFloatingPointError& e) {
        return e.what();
    }
    return "";
}

const TGravonLaw ForceLaws[]
    = { TGravonLaw::EGravons, TGravonLaw::PGravons, TGravonLaw::SEGravons, TGravonLaw::SPGravons };

std::string LawParamName(const testing::TestParamInfo<TGravonLaw>& info)
{
    return LawName(info.param);
}

class EveryForceLaw : public testing::TestWithParam<TGravonLaw> { };

INSTANTIATE_TEST_SUITE_P(Laws, EveryForceLaw, testing::ValuesIn(ForceLaws), LawParamName);

TEST_P(EveryForceLaw, AbsentPartnerContributesNothing)
{
    TGravonWorld alone = EmptyWorld(GetParam());
    PutGravon(alone, 6, 1.0L, 1.0L, 0.5L, -0.25L, 2.0L);
    PutGravon(alone, 9, 1.5L, 0.75L, -1.0L, 0.5L, 1.0L);
    TGravonWorld withAbsent = alone;
    // Counted, either would fault: one sits on slot 6, the other would overflow.
    PutGravon(withAbsent, 12, 3.0L, -2.0L, 0.5L, -0.25L, 2.0L);
    PutGravon(withAbsent, 2, 1E4000L, -1E4000L, 0.5L, -0.25L, 2.001L);
    withAbsent.Present[12] = false;
    withAbsent.Present[2] = false;

    EXPECT_TRUE(SameBits(AccelOf(withAbsent, 6), AccelOf(alone, 6)));
    EXPECT_TRUE(SameBits(AccelOf(withAbsent, 9), AccelOf(alone, 9)));
}

TEST_P(EveryForceLaw, OwnParametersDoNotEnter)
{
    TGravonWorld w = EmptyWorld(GetParam());
    PutGravon(w, 6, 1.0L, 1.0L, 0.5L, -0.25L, 2.0L);
    PutGravon(w, 3, 1.5L, 0.75L, -1.0L, 0.5L, 1.0L);
    const TVector before = AccelOf(w, 6);
    w.A[6] = -3.0L;
    w.B[6] = 7.0L;
    EXPECT_TRUE(SameBits(AccelOf(w, 6), before));
}

struct ZeroParameterCase {
    const char* Name;
    long double a;
    long double b;
};

class ZeroParameter : public testing::TestWithParam<std::tuple<TGravonLaw, ZeroParameterCase>> { };

TEST_P(ZeroParameter, PartnerContributesExactlyZero)
{
    const auto& [law, c] = GetParam();
    TGravonWorld w = EmptyWorld(law);
    PutGravon(w, 6, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 2, c.a, c.b, 0.3L, -0.7L, 1.1L);
    const TVector a = AccelOf(w, 6);
    EXPECT_EQ(a[0], 0.0L);
    EXPECT_EQ(a[1], 0.0L);
    EXPECT_EQ(a[2], 0.0L);
}

INSTANTIATE_TEST_SUITE_P(Laws, ZeroParameter,
    testing::Combine(testing::ValuesIn(ForceLaws),
        testing::Values(ZeroParameterCase { "AZero", 0.0L, 1.5L },
            ZeroParameterCase { "BZero", 1.5L, 0.0L }, ZeroParameterCase { "BothZero", 0.0L, 0.0L },
            ZeroParameterCase { "AZeroBNegative", 0.0L, -1.5L })),
    [](const auto& info) {
        return LawName(std::get<0>(info.param)) + std::get<1>(info.param).Name;
    });

// The accelerations written the way a physicist would, from the unit vector n
// pointing from the partner to the gravon, and evaluated independently of the
// grouping the engine uses.
long double PlainCoefficient(TGravonLaw law, long double a, long double b, long double d)
{
    const long double s = std::sin(LawD * d) * LawC + d;
    const long double sp = std::cos(LawD * d) * LawC * LawD + 1.0L;
    switch (law) {
    case TGravonLaw::EGravons:
        return -a * b * std::exp(-b / d) / (d * d);
    case TGravonLaw::PGravons:
        return a * b * std::pow(d, b / d) * (1.0L - std::log(d)) / (d * d);
    case TGravonLaw::SEGravons:
        return -a * b * std::exp(-b / s) * sp / (s * s * d);
    case TGravonLaw::SPGravons:
        return a * b * std::pow(d, b / s) * (s - d * std::log(d) * sp) / (s * s * d);
    case TGravonLaw::AcceleratZero:
        break;
    }
    return 0.0L;
}

TEST_P(EveryForceLaw, AgreesWithThePlainFormulaOverSeveralPartners)
{
    TGravonWorld w = EmptyWorld(GetParam());
    PutGravon(w, 6, 1.0L, 1.0L, 0.7L, -1.2L, 0.4L);
    // Inside and beyond d = e, one with a negative A, one fixed.
    PutGravon(w, 2, 1.5L, 0.8L, -0.3L, 0.5L, 1.1L);
    PutGravon(w, 11, -0.5L, 1.25L, 2.0L, 0.1L, -0.6L);
    PutGravon(w, 30, 2.0L, 0.5L, 3.7L, 1.9L, 2.4L);

    TVector expected {};
    long double scale = 0.0L;
    for (int i : { 2, 11, 30 }) {
        const TVector delta { w.X[6] - w.X[i], w.Y[6] - w.Y[i], w.Z[6] - w.Z[i] };
        const long double d
            = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
        const long double c = PlainCoefficient(GetParam(), w.A[i], w.B[i], d);
        for (int axis = 0; axis < 3; ++axis)
            expected[axis] += c * delta[axis] / d;
        scale += std::fabs(c);
    }
    const TVector a = AccelOf(w, 6);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(a[axis], expected[axis], scale * 1E-15L) << "axis " << axis;
}

// Gravon 6 at (1, 0, 0), its partner at the origin, A = B = 1: every Power
// is of 1, so the terms come out by hand.
struct WorkedCase {
    const char* Name;
    TGravonLaw law;
    long double accelX;
    // The transcendental functions need not agree with the last bit of e^-1.
    long double tolerance;
};

class WorkedCaseTest : public testing::TestWithParam<WorkedCase> { };

TEST_P(WorkedCaseTest, UnitDistanceGivesTheHandValue)
{
    const WorkedCase& c = GetParam();
    TGravonWorld w = EmptyWorld(c.law);
    PutGravon(w, 6, 1.0L, 1.0L, 1.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    EXPECT_NEAR(AccelX(w, 6), c.accelX, c.tolerance);
    EXPECT_EQ(AccelY(w, 6), 0.0L);
    EXPECT_EQ(AccelZ(w, 6), 0.0L);
    EXPECT_NEAR(AccelX(w, 7), -c.accelX, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Laws, WorkedCaseTest,
    testing::Values(
        // (1 - ln 1) * Power(1, 1) * ((1 * 1 / Power(1, 1.5)) * 1) * 1 = 1: pushed away.
        WorkedCase { "PPushesAway", TGravonLaw::PGravons, 1.0L, 0.0L },
        // 0 - exp(-1 / 1) * 1: pulled towards the partner.
        WorkedCase { "EPullsTowards", TGravonLaw::EGravons, -0.367879441171442321596L, 1E-19L }),
    CaseName);

TEST_P(EveryForceLaw, TwoGravonsAtOnePointDivideByZero)
{
    TGravonWorld w = EmptyWorld(GetParam());
    PutGravon(w, 6, 1.0L, 1.0L, 0.5L, 0.5L, 0.5L);
    PutGravon(w, 2, 1.0L, 1.0L, 0.5L, 0.5L, 0.5L);
    PutGravon(w, 9, 1.0L, 1.0L, -1.0L, 2.0L, 0.0L);
    const std::string fault = "Floating point division by zero";
    EXPECT_EQ(FaultOf([&] { AccelX(w, 6); }), fault);
    EXPECT_EQ(FaultOf([&] { AccelY(w, 6); }), fault);
    EXPECT_EQ(FaultOf([&] { AccelZ(w, 6); }), fault);
    TSlotReals ax, ay, az;
    EXPECT_FALSE(PassAccelerations(w, ax, ay, az));
    // The fault is the pair's alone: a gravon elsewhere is unaffected.
    EXPECT_EQ(FaultOf([&] { AccelX(w, 9); }), "");
}

TEST_P(EveryForceLaw, NegativeBAtShortRangeOverflows)
{
    TGravonWorld w = EmptyWorld(GetParam());
    PutGravon(w, 6, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, -1E5L, 0.001L, 0.0L, 0.0L);
    EXPECT_EQ(FaultOf([&] { AccelX(w, 6); }), "Floating point overflow");
    TSlotReals ax, ay, az;
    EXPECT_FALSE(PassAccelerations(w, ax, ay, az));
}

// exp(-1E5 / 0.001) and 0.001^(1E5 / 0.001) are far below the smallest
// denormal: the weight becomes 0, and so does the term, without a fault.
TEST_P(EveryForceLaw, LargeBAtShortRangeUnderflowsSilently)
{
    TGravonWorld w = EmptyWorld(GetParam());
    PutGravon(w, 6, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, 1E5L, 0.001L, 0.0L, 0.0L);
    EXPECT_EQ(FaultOf([&] { EXPECT_EQ(AccelX(w, 6), 0.0L); }), "");
    TSlotReals ax, ay, az;
    ASSERT_TRUE(PassAccelerations(w, ax, ay, az));
    EXPECT_EQ(ax[6], 0.0L);
}

TEST(AcceleratZero, EveryRoutineReturnsExactlyZero)
{
    TGravonWorld w = RandomWorld(7, TGravonLaw::AcceleratZero);
    // Neither two gravons at one point nor a distance beyond the range
    // faults: no term is formed.
    PutGravon(w, 20, 1.0L, 1.0L, 0.5L, 0.5L, 0.5L);
    PutGravon(w, 21, 1.0L, 1.0L, 0.5L, 0.5L, 0.5L);
    PutGravon(w, 22, 1.0L, 1.0L, 1E3000L, 0.5L, 0.5L);
    TSlotReals ax, ay, az;
    ASSERT_TRUE(PassAccelerations(w, ax, ay, az));
    for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k) {
        if (!w.Present[k]) continue;
        const TVector a = AccelOf(w, k);
        EXPECT_TRUE(SameBits(a, TVector { 0.0L, 0.0L, 0.0L })) << "slot " << k;
        EXPECT_TRUE(SameBits(TVector { ax[k], ay[k], az[k] }, TVector { 0.0L, 0.0L, 0.0L }))
            << "slot " << k;
    }
}

struct FarPartnerCase {
    const char* Name;
    TGravonLaw law;
    // The coefficient along n with s = d and s' = 1.
    long double (*coefficient)(long double d);
};

class FarPartner : public testing::TestWithParam<FarPartnerCase> { };

// At d = 2^62 the argument D * d passes 2^63, so s = d and s' = 1.
TEST_P(FarPartner, SineAndCosineCountAsZero)
{
    TGravonWorld w = EmptyWorld(GetParam().law);
    const long double d = 0x1p62L;
    PutGravon(w, 6, 1.0L, 1.0L, d, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    const long double expected = GetParam().coefficient(d);
    EXPECT_NEAR(AccelX(w, 6), expected, std::fabs(expected) * 1E-15L);
}

INSTANTIATE_TEST_SUITE_P(Laws, FarPartner,
    testing::Values(FarPartnerCase { "SE", TGravonLaw::SEGravons,
                        [](long double d) { return -std::exp(-1.0L / d) / (d * d * d); } },
        FarPartnerCase { "SP", TGravonLaw::SPGravons,
            [](long double d) {
                return std::pow(d, 1.0L / d) * (d - d * std::log(d)) / (d * d * d);
            } }),
    CaseName);

// The pass's shared evaluation must not change a single bit of any
// acceleration, whatever the set: with parameters of 64 bits, and with
// parameters that are doubles, which the sums read in another way.
class SharedEvaluation : public testing::TestWithParam<std::tuple<TGravonLaw, unsigned, bool>> { };

TEST_P(SharedEvaluation, EqualsTheAxisRoutinesBitForBit)
{
    const auto& [law, seed, doubleParameters] = GetParam();
    TGravonWorld w = RandomWorld(seed, law);
    if (doubleParameters) {
        for (int k = 1; k <= MaxGravonCount; ++k) {
            w.A[k] = static_cast<double>(w.A[k]);
            w.B[k] = static_cast<double>(w.B[k]);
        }
    }
    TSlotReals ax, ay, az;
    ASSERT_TRUE(PassAccelerations(w, ax, ay, az));
    int compared = 0;
    for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k) {
        if (!w.Present[k]) continue;
        EXPECT_TRUE(SameBits(TVector { ax[k], ay[k], az[k] }, AccelOf(w, k))) << "slot " << k;
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

// A set file with a not-a-number partner position (the fuzzer's first
// finding): both evaluations fault, or both give NaN in the same places; a
// NaN's sign is left open, and clang's optimiser does flip it.
TEST_P(EveryForceLaw, NotANumberPartnerGivesTheSharedPassTheAxisRoutinesResult)
{
    TGravonWorld w = RandomWorld(5, GetParam());
    PutGravon(w, 1, 2.0L, 1.0L, -std::numeric_limits<long double>::quiet_NaN(), 0.0L, 0.0L);
    TSlotReals ax, ay, az;
    const bool shared = PassAccelerations(w, ax, ay, az);
    for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k) {
        if (!w.Present[k]) continue;
        TVector checked {};
        const std::string fault = FaultOf([&] { checked = AccelOf(w, k); });
        ASSERT_EQ(fault.empty(), shared) << "slot " << k << ": " << fault;
        if (!shared) continue;
        const TVector pass { ax[k], ay[k], az[k] };
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_TRUE(std::isnan(checked[axis]) ? std::isnan(pass[axis])
                                                  : SameBits(checked[axis], pass[axis]))
                << "slot " << k << " axis " << axis;
        }
    }
}

// Partners so near or so far, or B so large, that values of the pass leave
// the range of a pair of doubles, or the arguments of a function that of its
// lanes: the shared pass then takes its other ways, and must still give the
// axis routines' result, or fault as they do.
struct ExtremeCase {
    const char* Name;
    long double offset;
    long double b;
};

const ExtremeCase ExtremeCases[] = {
    { "TinyOffset", 0x1p-8000L, 1.0L },
    { "OffsetBelowDoubles", 0x1p-1030L, 1.0L },
    { "SmallOffset", 1E-200L, 1.0L },
    { "LargeOffset", 1E200L, 1.0L },
    { "OffsetBeyondDoubles", 0x1p1030L, 1.0L },
    { "HugeOffset", 0x1p8000L, 1.0L },
    { "WeightBeyondTheLanes", 1.0L, 550.0L },
    { "LargeB", 1.0L, 1E3L },
    { "HugeB", 1.0L, 1E400L },
    { "NegativeB", 2.0L, -700.0L },
};

// The shared pass faults where the axis routines fault for some gravon, and
// else gives every present moving gravon their acceleration.
void ExpectTheAxisRoutinesResult(const TGravonWorld& w)
{
    TSlotReals ax, ay, az;
    const bool shared = PassAccelerations(w, ax, ay, az);
    std::string fault;
    for (int k = FirstMovingSlot; k <= w.GravonCount && fault.empty(); ++k) {
        if (!w.Present[k]) continue;
        TVector checked {};
        fault = FaultOf([&] { checked = AccelOf(w, k); });
        if (fault.empty() && shared) {
            EXPECT_TRUE(SameBits(TVector { ax[k], ay[k], az[k] }, checked)) << "slot " << k;
        }
    }
    EXPECT_EQ(shared, fault.empty()) << fault;
}

class ExtremeSet : public testing::TestWithParam<std::tuple<TGravonLaw, ExtremeCase>> { };

TEST_P(ExtremeSet, SharedPassGivesTheAxisRoutinesResult)
{
    const auto& [law, c] = GetParam();
    TGravonWorld w = EmptyWorld(law);
    PutGravon(w, 1, 1.5L, 0.75L, -1.0L, 0.5L, 2.0L);
    PutGravon(w, 6, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 2.0L, c.b, c.offset, 0.0L, 0.0L);
    PutGravon(w, 8, 0.5L, 1.25L, 1.0L, 1.0L, 1.0L);
    PutGravon(w, 9, 0.75L, c.b, 1.0L, c.offset, -1.0L);
    ExpectTheAxisRoutinesResult(w);
}

// A whole set scaled so far out or in that every pair's values leave a
// double's range, and most arguments that of the lanes; with B of 1E-200,
// every weight's argument lies where e^x rounds to 1, with pairs of doubles
// at the set's own scale.
struct ScaledCase {
    const char* Name;
    long double scale;
    long double b;
};

const ScaledCase ScaledCases[] = {
    { "BeyondDoubles", 1E200L, 0.0L },
    { "FarBeyondDoubles", 0x1p700L, 0.0L },
    { "BelowDoubles", 1E-200L, 0.0L },
    { "SmallWeightArguments", 1.0L, 1E-100L },
    { "WeightsOfOne", 1.0L, 1E-200L },
    { "BeyondDoublesWeightsOfOne", 1E200L, 1E-200L },
};

class ScaledSet : public testing::TestWithParam<std::tuple<TGravonLaw, ScaledCase>> { };

TEST_P(ScaledSet, SharedPassGivesTheAxisRoutinesResult)
{
    const auto& [law, c] = GetParam();
    TGravonWorld w = RandomWorld(7, law);
    for (int k = 1; k <= w.GravonCount; ++k) {
        w.X[k] *= c.scale;
        w.Y[k] *= c.scale;
        w.Z[k] *= c.scale;
        if (c.b != 0.0L) w.B[k] = c.b;
    }
    ExpectTheAxisRoutinesResult(w);
}

INSTANTIATE_TEST_SUITE_P(Laws, ScaledSet,
    testing::Combine(testing::ValuesIn(ForceLaws), testing::ValuesIn(ScaledCases)),
    [](const auto& info) {
        return LawName(std::get<0>(info.param)) + std::get<1>(info.param).Name;
    });

INSTANTIATE_TEST_SUITE_P(Laws, ExtremeSet,
    testing::Combine(testing::ValuesIn(ForceLaws), testing::ValuesIn(ExtremeCases)),
    [](const auto& info) {
        return LawName(std::get<0>(info.param)) + std::get<1>(info.param).Name;
    });

// A signalling NaN on a gravon without partners forms no distance: nothing
// faults and no flag is left raised, although the x87 compare behind
// std::isnan would raise invalid operation just by looking at it. Fixed
// gravons only, and a moving gravon alone.
// Nor does a B that no term reads: of fixed gravons without a moving one,
// in an encoding the x87 unit refuses (the fuzzer's), or a signalling NaN.
TEST_P(EveryForceLaw, RefusedBWithoutPartnerFaultsNothing)
{
    const long double unnormal = FromFields({ 0x4000000000000000u, 0x3fff });
    for (const long double b : { unnormal, std::numeric_limits<long double>::signaling_NaN() }) {
        TGravonWorld w = EmptyWorld(GetParam());
        PutGravon(w, 1, 1.0L, 0.5L, 0.0L, 0.0L, 0.0L);
        PutGravon(w, 2, 1.0L, b, 1.0L, 1.0L, 1.0L);
        TSlotReals ax, ay, az;
        EXPECT_TRUE(PassAccelerations(w, ax, ay, az));
        EXPECT_FALSE(FloatingPointFaultRaised());
    }
}

TEST_P(EveryForceLaw, SignallingNaNWithoutPartnerFaultsNothing)
{
    const long double nan = std::numeric_limits<long double>::signaling_NaN();
    TGravonWorld fixedOnly = EmptyWorld(GetParam());
    PutGravon(fixedOnly, 2, 1.0L, 0.5L, nan, 0.0L, 0.0L);
    PutGravon(fixedOnly, 3, 1.0L, 0.5L, 1.0L, 1.0L, 1.0L);
    TGravonWorld alone = EmptyWorld(GetParam());
    PutGravon(alone, 6, 1.0L, 0.5L, 0.0L, nan, 0.0L);
    for (const TGravonWorld& w : { fixedOnly, alone }) {
        TSlotReals ax, ay, az;
        EXPECT_TRUE(PassAccelerations(w, ax, ay, az));
        EXPECT_FALSE(FloatingPointFaultRaised());
    }
}

INSTANTIATE_TEST_SUITE_P(Laws, SharedEvaluation,
    testing::Combine(testing::Values(TGravonLaw::EGravons, TGravonLaw::PGravons,
                         TGravonLaw::SEGravons, TGravonLaw::SPGravons, TGravonLaw::AcceleratZero),
        testing::Values(1u, 2u, 3u, 4u), testing::Bool()),
    [](const auto& info) {
        return LawName(std::get<0>(info.param)) + "Seed" + std::to_string(std::get<1>(info.param))
            + (std::get<2>(info.param) ? "Doubles" : "");
    });

} // namespace

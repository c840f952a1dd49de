#include "RunLoop.h"
#include "Errors.h"
#include "Laws.h"
#include "TestSets.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Cases print by name in the list of tests.
template <typename TCase> auto operator<<(std::ostream& os, const TCase& c) -> decltype(c.name, os)
{
    return os << c.name;
}

// Runs the loop until afterPass has seen the given number of passes; returns
// how many it saw.
int RunPasses(TGravonWorld& w, int passes)
{
    int seen = 0;
    w.StopFlag = false;
    RunLoop(w, w.TimeCount, [&] {
        ++seen;
        if (seen == passes)
            w.StopFlag = true;
    });
    return seen;
}

// What one pass must leave in the working copies of slot k, worked out from
// the world as it was at the start of the pass: the velocity first, then
// the position with the new velocity.
struct TAdvanced {
    long double v, x, u, y, w, z;
};

TAdvanced Advanced(const TGravonWorld& start, int k)
{
    TAdvanced a{};
    a.v = start.NewV[k] + AccelX(start, k) * start.Dt;
    a.x = start.NewX[k] + a.v * start.Dt;
    a.u = start.NewU[k] + AccelY(start, k) * start.Dt;
    a.y = start.NewY[k] + a.u * start.Dt;
    a.w = start.NewW[k] + AccelZ(start, k) * start.Dt;
    a.z = start.NewZ[k] + a.w * start.Dt;
    return a;
}

const TGravonLaw EveryLaw[] = { TGravonLaw::EGravons, TGravonLaw::PGravons, TGravonLaw::SEGravons,
    TGravonLaw::SPGravons, TGravonLaw::AcceleratZero };

class EveryLawRun : public testing::TestWithParam<TGravonLaw> { };

INSTANTIATE_TEST_SUITE_P(Laws, EveryLawRun, testing::ValuesIn(EveryLaw),
    [](const auto& info) { return LawName(info.param); });

TEST_P(EveryLawRun, PassIntegratesFromTheStartPositions)
{
    const TGravonWorld start = RandomWorld(11, GetParam());
    TGravonWorld w = start;
    ASSERT_EQ(RunPasses(w, 1), 1);
    for (int k = 1; k <= MaxGravonCount; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        if (k < FirstMovingSlot || !start.Present[k]) {
            EXPECT_TRUE(SameBits(w.X[k], start.X[k]) && SameBits(w.V[k], start.V[k]));
            EXPECT_TRUE(SameBits(w.NewX[k], start.NewX[k]));
            continue;
        }
        const TAdvanced a = Advanced(start, k);
        EXPECT_TRUE(SameBits(w.NewV[k], a.v) && SameBits(w.NewX[k], a.x));
        EXPECT_TRUE(SameBits(w.NewU[k], a.u) && SameBits(w.NewY[k], a.y));
        EXPECT_TRUE(SameBits(w.NewW[k], a.w) && SameBits(w.NewZ[k], a.z));
        // The copy phase publishes them as saved values and display copies.
        EXPECT_TRUE(SameBits(w.X[k], a.x) && SameBits(w.Y[k], a.y) && SameBits(w.Z[k], a.z));
        EXPECT_TRUE(SameBits(w.V[k], a.v) && SameBits(w.U[k], a.u) && SameBits(w.W[k], a.w));
        EXPECT_TRUE(SameBits(w.FigureX[k], a.x) && SameBits(w.FigureY[k], a.y)
            && SameBits(w.FigureZ[k], a.z));
    }
}

TEST(RunPass, VelocityAdvancesBeforeThePosition)
{
    // The P law's hand case: accelerations +1 and -1 along x. With Dt = 1/2
    // the velocities become +-1/2 and the positions move by +-1/4, not by 0.
    TGravonWorld w = EmptyWorld(TGravonLaw::PGravons);
    w.Dt = 0.5L;
    PutGravon(w, 6, 1.0L, 1.0L, 1.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    RunPass(w, 0);
    EXPECT_EQ(w.V[6], 0.5L);
    EXPECT_EQ(w.X[6], 1.25L);
    EXPECT_EQ(w.V[7], -0.5L);
    EXPECT_EQ(w.X[7], -0.25L);
    EXPECT_EQ(w.Y[6], 0.0L);
    EXPECT_EQ(w.U[7], 0.0L);
}

TEST_P(EveryLawRun, OnlyFixedSlotsMeansNothingMoves)
{
    TGravonWorld w = EmptyWorld(GetParam());
    for (int k = 1; k <= FixedSlotCount; ++k)
        PutGravon(w, k, 1.0L, 0.5L * k, k, -k, 0.5L * k, 1.0L, 2.0L, 3.0L);
    // The working copies of fixed slots play no part; a stale one stays stale.
    w.NewX[2] = 99.0L;
    w.TimeCount = 40;
    const TGravonWorld start = w;
    ASSERT_EQ(RunPasses(w, 3), 3);
    EXPECT_TRUE(SameSlots(w, start));
    EXPECT_EQ(w.TimeCount, 43);
}

TEST_P(EveryLawRun, ZeroTimeStepMovesNothing)
{
    TGravonWorld w = RandomWorld(5, GetParam());
    w.Dt = 0.0L;
    const TGravonWorld start = w;
    ASSERT_EQ(RunPasses(w, 2), 2);
    EXPECT_TRUE(SameSlots(w, start));
    EXPECT_EQ(w.TimeCount, 2);
}

// The largest distance along any axis between the moving gravons of two worlds.
long double Apart(const TGravonWorld& a, const TGravonWorld& b)
{
    long double most = 0.0L;
    for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k) {
        if (a.Present[k]) {
            most = std::fmax(most, std::fabs(a.X[k] - b.X[k]));
            most = std::fmax(most, std::fabs(a.Y[k] - b.Y[k]));
            most = std::fmax(most, std::fabs(a.Z[k] - b.Z[k]));
        }
    }
    return most;
}

TEST_P(EveryLawRun, NegativeTimeStepRunsBackwards)
{
    TGravonWorld w = EmptyWorld(GetParam());
    w.Dt = 0.00001L;
    PutGravon(w, 1, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 6, 0.5L, 1.0L, 1.5L, 0.5L, 0.0L, 0.0L, 1.0L, 0.5L);
    PutGravon(w, 7, 0.5L, 1.0L, -1.0L, 1.0L, 1.0L, 1.0L, 0.0L, -0.5L);
    const TGravonWorld start = w;
    RunPasses(w, 2000);
    const long double moved = Apart(w, start);
    EXPECT_GT(moved, 0.015L);
    w.Dt = -w.Dt;
    RunPasses(w, 2000);
    // A step forward and one back differ only by a * Dt^2.
    EXPECT_LT(Apart(w, start), moved / 100.0L);
    EXPECT_EQ(w.TimeCount, 4000);
}

TEST(RunLoop, AfterPassSettingStopFlagMakesOnePass)
{
    TGravonWorld w = RandomWorld(3, TGravonLaw::EGravons);
    w.TimeCount = 17;
    EXPECT_EQ(RunPasses(w, 1), 1);
    EXPECT_EQ(w.TimeCount, 18);
}

TEST(RunLoop, StopFlagIsLookedAtOnlyAfterThePass)
{
    TGravonWorld w = RandomWorld(3, TGravonLaw::EGravons);
    w.StopFlag = true;
    int seen = 0;
    RunLoop(w, 0, [&] { ++seen; });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(w.TimeCount, 1);
}

TEST(RunLoop, AfterPassSeesThePublishedPass)
{
    TGravonWorld w = RandomWorld(3, TGravonLaw::SPGravons);
    w.StopFlag = false;
    int seen = 0;
    bool published = true;
    RunLoop(w, 100, [&] {
        ++seen;
        published = published && w.TimeCount == 100 + seen;
        for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k) {
            if (w.Present[k])
                published = published && SameBits(w.X[k], w.FigureX[k])
                    && SameBits(w.Z[k], w.NewZ[k]) && SameBits(w.U[k], w.NewU[k]);
        }
        w.StopFlag = seen == 4;
    });
    EXPECT_EQ(seen, 4);
    EXPECT_TRUE(published);
}

struct CountCase {
    const char* name;
    std::int32_t timeCount;
    std::int32_t startCount;
    int passes;
    std::int32_t expected;
};

class PassCounter : public testing::TestWithParam<CountCase> { };

TEST_P(PassCounter, CountsFromTheStartValueIn32Bits)
{
    const CountCase& c = GetParam();
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons);
    w.TimeCount = c.timeCount;
    int seen = 0;
    RunLoop(w, c.startCount, [&] { w.StopFlag = ++seen == c.passes; });
    EXPECT_EQ(w.TimeCount, c.expected);
}

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(Counts, PassCounter,
    testing::Values(CountCase { "WrapsAfterLargest", Largest, Largest, 1, Smallest },
        CountCase { "CarriesOnPastTheWrap", 0, Largest - 1, 3, Smallest + 1 },
        CountCase { "NegativeCountsUp", 0, -2, 3, 1 },
        CountCase { "StartsFromTheValuePassedIn", 100, 7, 1, 8 }),
    [](const auto& info) { return std::string(info.param.name); });

struct AnnihilationCase {
    const char* name;
    int j, k;
    // Slot j has A = B = 1 and sits at the origin; slot k is offset from it.
    long double aK, bK;
    long double dx, dy, dz;
    long double vxK;
    bool enabled;
    bool vanish;
};

class Annihilation : public testing::TestWithParam<AnnihilationCase> { };

TEST_P(Annihilation, OppositeKindsWithEqualParametersVanishInsideTheCube)
{
    const AnnihilationCase& c = GetParam();
    TGravonWorld w = EmptyWorld(TGravonLaw::AcceleratZero);
    w.Dt = 1.0L;
    w.AnnEnabled = c.enabled;
    PutGravon(w, c.j, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, c.k, c.aK, c.bK, c.dx, c.dy, c.dz, c.vxK);
    PutGravon(w, 30, 1.0L, 1.0L, 5.0L, 5.0L, 5.0L);
    RunPass(w, 0);
    EXPECT_EQ(w.Present[c.j], !c.vanish);
    EXPECT_EQ(w.Present[c.k], !c.vanish);
    EXPECT_TRUE(w.Present[30]);
    // Vanishing clears the flag and nothing else.
    EXPECT_EQ(w.X[c.k], c.dx + (c.k >= FirstMovingSlot ? c.vxK : 0.0L));
    EXPECT_EQ(w.A[c.k], c.aK);
    EXPECT_EQ(w.Y[c.k], c.dy);
}

const long double AboveOne = std::nextafter(1.0L, 2.0L);

INSTANTIATE_TEST_SUITE_P(Pairs, Annihilation,
    testing::Values(AnnihilationCase { "OppositeKindsClose", 6, 7, 1, 1, 0.005L, 0.005L, 0.005L, 0,
                        true, true },
        AnnihilationCase { "SameKindNever", 6, 8, 1, 1, 0.005L, 0.005L, 0.005L, 0, true, false },
        AnnihilationCase { "OddKindsNever", 7, 9, 1, 1, 0.0L, 0.0L, 0.0L, 0, true, false },
        AnnihilationCase { "ALastBitDiffers", 6, 7, AboveOne, 1, 0.005L, 0, 0, 0, true, false },
        AnnihilationCase { "BLastBitDiffers", 6, 7, 1, AboveOne, 0.005L, 0, 0, 0, true, false },
        AnnihilationCase { "InsideTheCube", 6, 7, 1, 1, 0.009L, 0.009L, 0.009L, 0, true, true },
        AnnihilationCase {
            "InsideTheCubeBelow", 6, 7, 1, 1, -0.009L, 0.009L, -0.009L, 0, true, true },
        AnnihilationCase { "OnTheCubeFace", 6, 7, 1, 1, 0.01L, 0, 0, 0, true, false },
        AnnihilationCase {
            "OnTheCubeFaceAlongZ", 6, 7, 1, 1, 0.001L, 0.001L, 0.01L, 0, true, false },
        AnnihilationCase { "CloseBeforeTheMoveOnly", 6, 7, 1, 1, 0.005L, 0, 0, 0.1L, true, false },
        AnnihilationCase { "CloseAfterTheMove", 6, 7, 1, 1, 0.5L, 0, 0, -0.497L, true, true },
        AnnihilationCase { "SwitchedOff", 6, 7, 1, 1, 0.0L, 0.0L, 0.0L, 0, false, false },
        AnnihilationCase { "FixedWithMoving", 3, 6, 1, 1, 0.005L, 0.005L, 0, 0, true, true },
        AnnihilationCase { "TwoFixedNever", 2, 3, 1, 1, 0.005L, 0.005L, 0, 0, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Annihilation, VanishedGravonTakesNoFurtherPartner)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::AcceleratZero);
    w.AnnEnabled = true;
    PutGravon(w, 6, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, 1.0L, 0.001L, 0.0L, 0.0L);
    PutGravon(w, 9, 1.0L, 1.0L, 0.0L, 0.001L, 0.0L);
    RunPass(w, 0);
    EXPECT_FALSE(w.Present[6]);
    EXPECT_FALSE(w.Present[7]);
    EXPECT_TRUE(w.Present[9]);
}

TEST(Annihilation, SwitchedOffNoGravonEverVanishes)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::AcceleratZero);
    for (int k = 1; k <= MaxGravonCount; ++k)
        PutGravon(w, k, 1.0L, 1.0L, 0.0001L * k, 0.0L, 0.0L);
    RunPasses(w, 3);
    for (int k = 1; k <= MaxGravonCount; ++k)
        EXPECT_TRUE(w.Present[k]) << "slot " << k;
}

// What of slot 8's x axis was stored before the fault.
enum class TReached { Nothing, Velocity, Position };

// Slots 6 to 9 move; slot 8 meets a fault during the pass.
struct FaultCase {
    const char* name;
    TGravonLaw law;
    // What fixed slot 2, at the origin, holds.
    long double a2, b2;
    // Where slot 8 sits and how fast it moves along x.
    long double x8, y8, v8;
    long double dt;
    const char* message;
    TReached reached;
};

class FaultInPass : public testing::TestWithParam<FaultCase> { };

TEST_P(FaultInPass, AbandonsThePassWhereTheFaultArose)
{
    const FaultCase& c = GetParam();
    TGravonWorld w = EmptyWorld(c.law);
    w.Dt = c.dt;
    w.AnnEnabled = true;
    PutGravon(w, 2, c.a2, c.b2, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 6, 1.0L, 1.0L, 1E6L, 0.0L, 10.0L, 1.0L, 2.0L, 3.0L);
    PutGravon(w, 7, 1.0L, 1.0L, -1E6L, 10.0L, 0.0L, -1.0L, 0.5L, 0.0L);
    PutGravon(w, 8, 1.0L, 1.0L, c.x8, c.y8, 0.0L, c.v8, 1.0L, 1.0L);
    PutGravon(w, 9, 1.0L, 1.0L, 10.0L, 1E6L, 0.0L, 0.0L, -1.0L, 0.0L);
    w.TimeCount = 55;
    const TGravonWorld start = w;

    std::string fault;
    int seen = 0;
    try {
        RunLoop(w, w.TimeCount, [&] { ++seen; });
    } catch (const TFloatingPointError& e) {
        fault = e.what();
    }
    EXPECT_EQ(fault, c.message);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(w.TimeCount, 55);
    EXPECT_FALSE(w.StopFlag);

    for (int k : { 6, 7 }) {
        const TAdvanced a = Advanced(start, k);
        EXPECT_TRUE(SameBits(w.NewV[k], a.v) && SameBits(w.NewX[k], a.x)) << "slot " << k;
        EXPECT_TRUE(SameBits(w.NewW[k], a.w) && SameBits(w.NewZ[k], a.z)) << "slot " << k;
    }
    if (c.reached == TReached::Nothing) {
        EXPECT_TRUE(SameBits(w.NewV[8], start.NewV[8]) && SameBits(w.NewX[8], start.NewX[8]));
    } else {
        const long double v8 = start.NewV[8] + AccelX(start, 8) * start.Dt;
        const long double x8
            = c.reached == TReached::Position ? start.NewX[8] + v8 * start.Dt : start.NewX[8];
        EXPECT_TRUE(SameBits(w.NewV[8], v8) && SameBits(w.NewX[8], x8));
    }
    EXPECT_TRUE(SameBits(w.NewU[8], start.NewU[8]) && SameBits(w.NewY[8], start.NewY[8]));
    EXPECT_TRUE(SameBits(w.NewW[8], start.NewW[8]) && SameBits(w.NewZ[8], start.NewZ[8]));
    EXPECT_TRUE(SameBits(w.NewV[9], start.NewV[9]) && SameBits(w.NewY[9], start.NewY[9]));

    // Nothing was published: the saved and display values are those of the start.
    EXPECT_TRUE(SameBits(w.X, start.X) && SameBits(w.Y, start.Y) && SameBits(w.Z, start.Z));
    EXPECT_TRUE(SameBits(w.V, start.V) && SameBits(w.U, start.U) && SameBits(w.W, start.W));
    EXPECT_TRUE(SameBits(w.FigureX, start.FigureX) && SameBits(w.FigureZ, start.FigureZ));
    EXPECT_EQ(w.Present, start.Present);
}

constexpr long double LargestReal = std::numeric_limits<long double>::max();

INSTANTIATE_TEST_SUITE_P(Faults, FaultInPass,
    testing::Values(FaultCase { "OnePointE", TGravonLaw::EGravons, 1.0L, 1.0L, 0.0L, 0.0L, 1.0L,
                        0.001L, "Floating point division by zero", TReached::Nothing },
        FaultCase { "OnePointSP", TGravonLaw::SPGravons, 1.0L, 1.0L, 0.0L, 0.0L, 1.0L, 0.001L,
            "Floating point division by zero", TReached::Nothing },
        // Pulled by the huge A of slot 2, the velocity leaves the range.
        FaultCase { "OverflowInTheVelocity", TGravonLaw::EGravons, 1E4920L, 1.0L, 1.0L, 0.0L,
            -LargestReal, 1.0L, "Floating point overflow", TReached::Nothing },
        FaultCase { "OverflowInThePosition", TGravonLaw::PGravons, 1.0L, 1.0L, 0.0L, 5.0L, 1E4931L,
            100.0L, "Floating point overflow", TReached::Velocity },
        // Along x slot 2's term is 0 * A; along y it leaves the range.
        FaultCase { "OverflowAlongY", TGravonLaw::EGravons, 1E4931L, 100.0L, 0.0L, 1.0L, 1.0L,
            0.001L, "Floating point overflow", TReached::Position }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunLoop, FlagsRaisedOutsideThePassAreNotItsFaults)
{
    TGravonWorld w = RandomWorld(9, TGravonLaw::SEGravons);
    volatile long double zero = 0.0L;
    volatile long double huge = std::numeric_limits<long double>::max();
    volatile long double sink = 1.0L / zero;
    int seen = 0;
    EXPECT_NO_THROW(RunLoop(w, 0, [&] {
        sink = 1.0L / zero;
        sink = zero / zero;
        sink = huge * huge;
        w.StopFlag = ++seen == 3;
    }));
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(w.TimeCount, 3);
    std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace

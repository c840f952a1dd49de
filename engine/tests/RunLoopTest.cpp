/*
 * Runs single passes and the loop around them on small made-up worlds and compares the results,
 * mostly bit for bit, with values worked out again from a copy of the world taken before the pass.
 * The tests follow a pass in its order: integration into the New values, publishing to the saved
 * and figure values, then the annihilation test, and after it the count and the afterPass
 * callback. Faults are provoked in the first and last of these steps, to see what has been stored
 * by then and what must stay as it was. A second, plain model runs in a child process that dies at
 * its first trapped exception, and its exit code must name the same pass and kind of fault as the
 * exception thrown here.
 */
#include "RunLoop.h"
#include "CaseNames.h"
#include "Errors.h"
#include "Laws.h"
#include "TestSets.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

using CasePrinting::PrintTo;

// Runs the loop until afterPass has seen the given number of passes; returns
// how many it saw.
int RunPasses(TGravonWorld& w, int passes)
{
    int seen = 0;
    // A run leaves the flag set when it ends. Without this reset a second call on the same world,
    // as in the backwards test, would stop after one pass.
    w.StopFlag = false;
    // The world's own count is the start value, so counts carry on over several calls. The number
    // of passes must be at least 1: seen is raised before it is compared, so 0 would never match.
    RunLoop(w, w.TimeCount, [&] {
        ++seen;
        if (seen == passes) w.StopFlag = true;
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
    TAdvanced a {};
    a.v = start.NewV[k] + AccelX(start, k) * start.Dt;
    a.x = start.NewX[k] + a.v * start.Dt;
    a.u = start.NewU[k] + AccelY(start, k) * start.Dt;
    a.y = start.NewY[k] + a.u * start.Dt;
    a.w = start.NewW[k] + AccelZ(start, k) * start.Dt;
    a.z = start.NewZ[k] + a.w * start.Dt;
    return a;
}

// AcceleratZero belongs here although it gives no force: gravons still move by their velocity, and
// the fault tests need a law under which no distance is formed.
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
        // Fixed and absent slots are left out of the integration, so their saved values and their
        // working copies must both be untouched.
        if (k < FirstMovingSlot || !start.Present[k]) {
            EXPECT_TRUE(SameBits(w.X[k], start.X[k]) && SameBits(w.V[k], start.V[k]));
            EXPECT_TRUE(SameBits(w.NewX[k], start.NewX[k]));
            continue;
        }
        const TAdvanced a = Advanced(start, k);
        // Exact bits rather than a tolerance: a sum taken in another order or rounded once more
        // would pass a tolerance and still drift over many passes.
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
    // Powers of two keep each product and sum of this case exact, so plain equality can be asked
    // for.
    w.Dt = 0.5L;
    PutGravon(w, 6, 1.0L, 1.0L, 1.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    RunPass(w, 0);
    // Slot 6 gets 0 + 1 * 0.5 = 0.5 and moves to 1 + 0.5 * 0.5 = 1.25; slot 7 mirrors it from 0 to
    // -0.25.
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
    // The fixed gravons are given speeds of 1, 2 and 3, so that they stay in place because of
    // their slots and not for want of a velocity.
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
    // Velocity and position each gain a product with Dt, so with 0 both keep their values, while
    // the passes are still counted.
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
    // Only the slots present in the first world are looked at, so the two worlds should hold the
    // same gravons. With no moving gravon the result is 0.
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
    // 2000 passes of 0.00001 make 0.02 units of time, in which a gravon of speed 1 travels about
    // 0.02.
    w.Dt = 0.00001L;
    PutGravon(w, 1, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 6, 0.5L, 1.0L, 1.5L, 0.5L, 0.0L, 0.0L, 1.0L, 0.5L);
    PutGravon(w, 7, 0.5L, 1.0L, -1.0L, 1.0L, 1.0L, 1.0L, 0.0L, -0.5L);
    const TGravonWorld start = w;
    RunPasses(w, 2000);
    const long double moved = Apart(w, start);
    // Makes sure the gravons really went somewhere; if they had hardly moved, the check of the way
    // back would say nothing.
    EXPECT_GT(moved, 0.015L);
    w.Dt = -w.Dt;
    RunPasses(w, 2000);
    // A step forward and one back differ only by a * Dt^2.
    EXPECT_LT(Apart(w, start), moved / 100.0L);
    // The count goes up with a negative step as well: 2000 passes out and 2000 back.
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
    // The callback leaves the flag alone. One call therefore shows two things: a flag set
    // beforehand does not prevent the first pass, and the loop does not clear it, or it would not
    // have ended here.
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
        // The count is already raised when the callback runs: it reads 101 in the first call and
        // 104 in the fourth.
        published = published && w.TimeCount == 100 + seen;
        for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k) {
            // One axis stands for each kind of copy: X against the figure, Z and U against the
            // working values. The result is gathered with &&, so a single bad pass is remembered
            // to the end.
            if (w.Present[k])
                published = published && SameBits(w.X[k], w.FigureX[k])
                    && SameBits(w.Z[k], w.NewZ[k]) && SameBits(w.U[k], w.NewU[k]);
        }
        // Assigned in each call, so the flag is false after passes 1 to 3 and true after the
        // fourth.
        w.StopFlag = seen == 4;
    });
    EXPECT_EQ(seen, 4);
    EXPECT_TRUE(published);
}

struct CountCase {
    const char* Name;
    // What the world holds before the run; the loop must replace it with a count based on
    // startCount.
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

// Counting one pass from 2147483647 gives -2147483648. From one below the largest, three passes
// give the largest, the smallest and the smallest plus 1. From -2 they give -1, 0 and 1. The last
// case starts from the 7 passed in and gives 8, whatever the 100 in the world says.
INSTANTIATE_TEST_SUITE_P(Counts, PassCounter,
    testing::Values(CountCase { "WrapsAfterLargest", Largest, Largest, 1, Smallest },
        CountCase { "CarriesOnPastTheWrap", 0, Largest - 1, 3, Smallest + 1 },
        CountCase { "NegativeCountsUp", 0, -2, 3, 1 },
        CountCase { "StartsFromTheValuePassedIn", 100, 7, 1, 8 }),
    CaseName);

struct AnnihilationCase {
    const char* Name;
    int j, k;
    // Slot j has A = B = 1 and sits at the origin; slot k is offset from it.
    long double aK, bK;
    long double dx, dy, dz;
    // Speed of slot k along x. The test uses Dt = 1, so it is also the distance a moving slot k
    // covers in the pass.
    long double vxK;
    bool enabled;
    // Whether both gravons of the pair are expected to be gone after one pass.
    bool vanish;
    // Both slots moved along x by this much.
    long double x0 = 0.0L;
};

class Annihilation : public testing::TestWithParam<AnnihilationCase> { };

TEST_P(Annihilation, OppositeKindsWithEqualParametersVanishInsideTheCube)
{
    const AnnihilationCase& c = GetParam();
    // Without a force the positions after the pass follow from the case alone, and the distance
    // test is made on those. A gap of 0.5 with a speed of -0.497 closes to 0.003 and the pair
    // vanishes; 0.005 with a speed of 0.1 opens to 0.105 and it stays.
    TGravonWorld w = EmptyWorld(TGravonLaw::AcceleratZero);
    w.Dt = 1.0L;
    w.AnnEnabled = c.enabled;
    PutGravon(w, c.j, 1.0L, 1.0L, c.x0, 0.0L, 0.0L);
    PutGravon(w, c.k, c.aK, c.bK, c.x0 + c.dx, c.dy, c.dz, c.vxK);
    // A bystander with the same parameters but far away, to show that only the pair itself is
    // removed.
    PutGravon(w, 30, 1.0L, 1.0L, 5.0L, 5.0L, 5.0L);
    RunPass(w, 0);
    EXPECT_EQ(w.Present[c.j], !c.vanish);
    EXPECT_EQ(w.Present[c.k], !c.vanish);
    EXPECT_TRUE(w.Present[30]);
    // Vanishing clears the flag and nothing else.
    EXPECT_EQ(w.X[c.k], c.x0 + c.dx + (c.k >= FirstMovingSlot ? c.vxK : 0.0L));
    EXPECT_EQ(w.A[c.k], c.aK);
    EXPECT_EQ(w.Y[c.k], c.dy);
}

// The next long double after 1. Parameters must agree to the last bit, so this smallest possible
// difference already keeps a pair alive.
const long double AboveOne = std::nextafter(1.0L, 2.0L);

// Far from the origin a double's grid is coarser than the distance: two
// positions 0.002 apart round to doubles 0.25 apart near 2^50, which the test
// must still see as close; positions beyond a double's range are tested as
// they are.
const long double Far50 = 0x1p50L;

// An odd and an even slot number make opposite kinds, and an offset equal to the limit of 0.01 no
// longer counts as inside. Near 2^50 long doubles lie 2^-13 apart and doubles 2048 such steps.
// Offsets of 1015 and 1031 steps fall on either side of the midpoint 1024 and round to different
// doubles, though only 16 steps, about 0.002, apart. Offsets of 1 and 83 steps round to the same
// double, though 82 steps are 0.01001. At 2^2000 the offset 2^1937 is a single step, yet far
// outside the cube.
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
        AnnihilationCase { "TwoFixedNever", 2, 3, 1, 1, 0.005L, 0.005L, 0, 0, true, false },
        AnnihilationCase { "DoublesApartExtendedClose", 6, 7, 1, 1, 16 * 0x1p-13L, 0, 0, 0, true,
            true, Far50 + 1015 * 0x1p-13L },
        AnnihilationCase { "DoublesEqualExtendedApart", 6, 7, 1, 1, 82 * 0x1p-13L, 0, 0, 0, true,
            false, Far50 + 0x1p-13L },
        AnnihilationCase { "BeyondDoubles", 6, 7, 1, 1, 0, 0, 0, 0, true, true, 0x1p2000L },
        AnnihilationCase {
            "BeyondDoublesApart", 6, 7, 1, 1, 0x1p1937L, 0, 0, 0, true, false, 0x1p2000L },
        AnnihilationCase { "BelowDoubles", 6, 7, 1, 1, 0.009L, 0, 0, 0, true, true, 0x1p-2000L }),
    CaseName);

TEST(Annihilation, VanishedGravonTakesNoFurtherPartner)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::AcceleratZero);
    w.AnnEnabled = true;
    PutGravon(w, 6, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, 1.0L, 0.001L, 0.0L, 0.0L);
    PutGravon(w, 9, 1.0L, 1.0L, 0.0L, 0.001L, 0.0L);
    // Slot 6 is close to both 7 and 9, which are both of the other kind. The pair 6 and 7 is met
    // first, and 9 then finds 6 gone and has only 7, its own kind, beside it.
    RunPass(w, 0);
    EXPECT_FALSE(w.Present[6]);
    EXPECT_FALSE(w.Present[7]);
    EXPECT_TRUE(w.Present[9]);
}

TEST(Annihilation, SwitchedOffNoGravonEverVanishes)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::AcceleratZero);
    // Neighbouring slots are of opposite kinds, equal in A and B and 0.0001 apart, so they would
    // vanish if the test ran. The switch is not set here, so this relies on EmptyWorld leaving it
    // off.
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
    const char* Name;
    TGravonLaw law;
    // What fixed slot 2, at the origin, holds.
    long double a2, b2;
    // Where slot 8 sits and how fast it moves along x.
    long double x8, y8, v8;
    long double dt;
    const char* message;
    // How much of slot 8's x axis had been stored. In each of the cases its y and z axes must
    // still hold the starting values.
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
    // Slots 6, 7 and 9 sit about a million away from the origin and from each other, so that the
    // fault comes from slot 8 and fixed slot 2. Slot 8 lies between them in number: the slots
    // before it must be finished and the one after it untouched.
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
    // The exception leaves the loop before the callback and before the count is raised, and the
    // stop flag is not used to signal it.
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
        // Worked out here rather than by Advanced, which would also evaluate y and z and so run
        // into the very fault of OverflowAlongY.
        const long double v8 = start.NewV[8] + AccelX(start, 8) * start.Dt;
        const long double x8
            = c.reached == TReached::Position ? start.NewX[8] + v8 * start.Dt : start.NewX[8];
        EXPECT_TRUE(SameBits(w.NewV[8], v8) && SameBits(w.NewX[8], x8));
    }
    EXPECT_TRUE(SameBits(w.NewU[8], start.NewU[8]) && SameBits(w.NewY[8], start.NewY[8]));
    EXPECT_TRUE(SameBits(w.NewW[8], start.NewW[8]) && SameBits(w.NewZ[8], start.NewZ[8]));
    // Slots are integrated in rising order, so slot 9 was not reached when slot 8 failed.
    EXPECT_TRUE(SameBits(w.NewV[9], start.NewV[9]) && SameBits(w.NewY[9], start.NewY[9]));

    // Nothing was published: the saved and display values are those of the start.
    EXPECT_TRUE(SameBits(w.X, start.X) && SameBits(w.Y, start.Y) && SameBits(w.Z, start.Z));
    EXPECT_TRUE(SameBits(w.V, start.V) && SameBits(w.U, start.U) && SameBits(w.W, start.W));
    EXPECT_TRUE(SameBits(w.FigureX, start.FigureX) && SameBits(w.FigureZ, start.FigureZ));
    EXPECT_EQ(w.Present, start.Present);
}

constexpr long double LargestReal = std::numeric_limits<long double>::max();

// The largest long double is about 1.19E4932. In OverflowInTheVelocity the pull is about 3.7E4919,
// tiny beside the velocity but millions of times the spacing of numbers there, so the sum leaves
// the range before it is stored. In OverflowInThePosition the velocity of 1E4931 is fine and
// already stored when its product with Dt = 100 overflows. The OnePoint cases put slot 8 on top of
// slot 2, so the distance is 0.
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
    CaseName);

TEST(RunLoop, FlagsRaisedOutsideThePassAreNotItsFaults)
{
    TGravonWorld w = RandomWorld(9, TGravonLaw::SEGravons);
    // The volatile values keep the compiler from folding or dropping these operations, so the
    // flags really are raised at run time.
    volatile long double zero = 0.0L;
    volatile long double huge = std::numeric_limits<long double>::max();
    volatile long double sink = 1.0L / zero;
    int seen = 0;
    // Exception flags are sticky: what the callback raises here is still set when the next pass
    // begins, and must not be taken for a fault of that pass.
    EXPECT_NO_THROW(RunLoop(w, 0, [&] {
        sink = 1.0L / zero;
        sink = zero / zero;
        sink = huge * huge;
        w.StopFlag = ++seen == 3;
    }));
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(w.TimeCount, 3);
    // The flags would otherwise stay raised for whatever runs next in this process.
    std::feclearexcept(FE_ALL_EXCEPT);
}

// A literal reference: the model written out plainly and evaluated with the
// x87 exceptions unmasked, so that the unit itself stops at the first fault.
// It runs in a child process (a death test), whose exit code says what
// stopped it: 10 * pass + the kind of fault, or 0 when nothing did.
namespace Trapping {

    constexpr int Invalid = 1;
    constexpr int Overflow = 2;
    constexpr int DivisionByZero = 3;

    // Gives the texts expected from the thrown errors, which lets a test turn a caught message
    // back into an exit code.
    std::string Text(int kind)
    {
        switch (kind) {
        case Invalid:
            return "Invalid floating point operation";
        case Overflow:
            return "Floating point overflow";
        case DivisionByZero:
            return "Floating point division by zero";
        }
        return "";
    }

    // Read by the signal handler, hence the volatile sig_atomic_t.
    volatile std::sig_atomic_t Pass = 0;

    void OnFault(int, siginfo_t* info, void*)
    {
        // An invalid operation in pass 2 ends with exit code 21. The 9 marks any other cause and
        // matches none of the codes the tests expect. An exit status holds eight bits, so the pass
        // number has to stay small.
        const int kind = info->si_code == FPE_FLTINV ? Invalid
            : info->si_code == FPE_FLTOVF            ? Overflow
            : info->si_code == FPE_FLTDIV            ? DivisionByZero
                                                     : 9;
        // A handler that returned would go back to the faulting code. _exit may be called from a
        // signal handler, whereas exit, which runs cleanup code, may not.
        _exit(10 * Pass + kind);
    }

    // The x87 compare instruction: unlike the compiler's comparisons it raises
    // an invalid operation for a quiet NaN.
    bool Below(long double a, long double b)
    {
        bool below;
        // a is loaded in st(0) and b in st(1); the carry flag is set when a is less. It is set for
        // unordered operands too, so the answer counts only while the invalid exception is
        // unmasked and a NaN ends the process. The volatile keeps the instruction even where the
        // result is dropped.
        asm volatile("fcomi %%st(1), %%st" : "=@ccb"(below) : "t"(a), "u"(b));
        return below;
    }

    bool Equal(long double a, long double b)
    {
        bool equal;
        // Reads the zero flag, which is also set for unordered operands, so this too relies on the
        // trap to stop a NaN.
        asm volatile("fcomi %%st(1), %%st" : "=@ccz"(equal) : "t"(a), "u"(b));
        return equal;
    }

    // Like the x87 one, the exponential compares its argument with the end of
    // its range first.
    long double Exp(long double x)
    {
        // The result is not needed, only the fault: std::exp would hand a quiet NaN through
        // without raising anything.
        Below(std::fabs(x), 11356.0L);
        return std::exp(x);
    }

    long double Power(long double x, long double y)
    {
        // x must be positive. Power(4, 1.5) is exp(1.5 * ln 4), which is 8; for x = 0 the
        // logarithm raises the division by zero that two gravons at one point produce.
        return Exp(y * std::log(x));
    }

    long double Trig(long double (*f)(long double), long double x)
    {
        // From 2^63 upwards the result is 0 and f is not called. A NaN already traps in the
        // comparison.
        return Below(std::fabs(x), 0x1p63L) ? f(x) : 0.0L;
    }

    long double Accel(const TGravonWorld& w, int k, int axis)
    {
        if (w.Law == TGravonLaw::AcceleratZero) return 0.0L;
        long double sum = 0.0L;
        for (int i = 1; i <= w.GravonCount; ++i) {
            // A gravon is no partner of itself; its distance would be 0.
            if (!w.Present[i] || i == k) continue;
            const long double dx = w.X[k] - w.X[i], dy = w.Y[k] - w.Y[i], dz = w.Z[k] - w.Z[i];
            const long double q = (dx * dx + dy * dy) + dz * dz;
            const long double d = std::sqrt(q);
            const long double delta = axis == 0 ? dx : axis == 1 ? dy : dz;
            const long double a = w.A[i], b = w.B[i];
            // The sine and cosine are evaluated for the E and P laws as well, which do not use s
            // or sp. Their range comparison is one of the places where a NaN distance traps.
            const long double s = Trig(std::sin, LawD * d) * LawC + d;
            const long double sp = Trig(std::cos, LawD * d) * (LawC * LawD) + 1.0L;
            const long double inS = (1.0L / Power(s, 2.0L)) * (delta * (1.0L / Power(q, 1.0L)));
            // With A = B = 1 and d = 1 the E law gives -exp(-1) * delta, a pull towards the
            // partner. The P law gives (1 - 0) * 1 * delta, the +1 and -1 of the hand case above;
            // its factor 1 - ln d changes sign where d passes e.
            switch (w.Law) {
            case TGravonLaw::EGravons:
                sum = sum - Exp(-b / d) * (((delta * (1.0L / Power(q, 1.5L))) * a) * b);
                break;
            case TGravonLaw::PGravons:
                sum = (1.0L - std::log(d))
                        * (Power(d, b / d) * (((delta * (1.0L / Power(q, 1.5L))) * a) * b))
                    + sum;
                break;
            case TGravonLaw::SEGravons:
                sum = sum - Exp(-b / s) * (((sp * inS) * a) * b);
                break;
            case TGravonLaw::SPGravons:
                sum = Power(d, b / s) * ((((s - sp * (std::log(d) * d)) * inS) * a) * b) + sum;
                break;
            case TGravonLaw::AcceleratZero:
                break;
            }
        }
        return sum;
    }

    void RunPass(TGravonWorld& w)
    {
        const int n = w.GravonCount;
        for (int k = FirstMovingSlot; k <= n; ++k) {
            if (!w.Present[k]) continue;
            // Each result is stored at once, but Accel reads only the saved positions. These stay
            // unchanged until the copy phase, so the order of the slots does not influence the
            // forces.
            w.NewV[k] = w.NewV[k] + Accel(w, k, 0) * w.Dt;
            w.NewX[k] = w.NewX[k] + w.NewV[k] * w.Dt;
            w.NewU[k] = w.NewU[k] + Accel(w, k, 1) * w.Dt;
            w.NewY[k] = w.NewY[k] + w.NewU[k] * w.Dt;
            w.NewW[k] = w.NewW[k] + Accel(w, k, 2) * w.Dt;
            w.NewZ[k] = w.NewZ[k] + w.NewW[k] * w.Dt;
        }
        // The annihilation test compares the positions after the move, so they have to be
        // published first.
        CopyPhase(w);
        if (!w.AnnEnabled) return;
        for (int j = 1; j <= n; ++j) {
            for (int k = FirstMovingSlot; k <= n; ++k) {
                // Slots 6 and 7 add up to 13, odd, and are opposite; 6 and 8 add up to 14 and are
                // skipped before anything is compared. Since k starts at the first moving slot,
                // two fixed ones never meet. Present is read anew for each pair, so a gravon that
                // vanished takes no second partner.
                if (j == k || !w.Present[k] || !w.Present[j] || (j + k) % 2 == 0) continue;
                // The difference itself may fault: two infinities give an invalid operation, and
                // two huge values of opposite sign overflow. The B values are subtracted only if
                // the A values are equal.
                if (!Equal(std::fabs(w.A[k] - w.A[j]), 0.0L)
                    || !Equal(std::fabs(w.B[k] - w.B[j]), 0.0L))
                    continue;
                // The axes are tested in the order x, y, z, and a later one is formed only when
                // the earlier ones are close, so a fault can arise only on an axis that is
                // reached.
                if (Below(std::fabs(w.X[k] - w.X[j]), w.AnnDistance)
                    && Below(std::fabs(w.Y[k] - w.Y[j]), w.AnnDistance)
                    && Below(std::fabs(w.Z[k] - w.Z[j]), w.AnnDistance)) {
                    w.Present[k] = false;
                    w.Present[j] = false;
                }
            }
        }
    }

    [[noreturn]] void Run(TGravonWorld w, int passes)
    {
        struct sigaction action { };
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGFPE, &action, nullptr);
        // The handler has to be in place and old flags cleared before unmasking: an x87 flag still
        // raised would trap as soon as its exception is enabled and be charged to the first pass.
        std::feclearexcept(FE_ALL_EXCEPT);
        // Underflow and inexact results stay masked, since ordinary rounding raises inexact all
        // the time.
        feenableexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO);
        for (int pass = 1; pass <= passes; ++pass) {
            // Set before the pass begins, so that the handler reports the pass in which the fault
            // arose.
            Pass = pass;
            RunPass(w);
            // An x87 fault is delivered at the next floating-point instruction.
            asm volatile("fwait");
        }
        _exit(0);
    }

} // namespace Trapping

// The pass in which the engine faults within the given number, and the text.
struct TFaultSeen {
    // Stays 0 when no pass faulted; otherwise it is counted as TimeCount counts.
    int pass = 0;
    std::string text;
};

TFaultSeen RunUntilFault(TGravonWorld& w, int passes)
{
    TFaultSeen seen;
    try {
        RunPasses(w, passes);
    } catch (const TFloatingPointError& e) {
        // A faulted pass does not raise the count, so the pass that failed is one further: a world
        // at 7 reports 8.
        seen.pass = w.TimeCount + 1;
        seen.text = e.what();
    }
    return seen;
}

// Nothing of the faulted pass is published, and its integration is complete.
void ExpectLastCompletePass(const TGravonWorld& w, const TGravonWorld& start)
{
    // start must be the world just before the faulted pass. The New values are left out on
    // purpose, as the integration has already overwritten them.
    EXPECT_EQ(w.TimeCount, start.TimeCount);
    EXPECT_TRUE(SameBits(w.X, start.X) && SameBits(w.Y, start.Y) && SameBits(w.Z, start.Z));
    EXPECT_TRUE(SameBits(w.V, start.V) && SameBits(w.U, start.U) && SameBits(w.W, start.W));
    EXPECT_TRUE(SameBits(w.FigureX, start.FigureX) && SameBits(w.FigureY, start.FigureY)
        && SameBits(w.FigureZ, start.FigureZ));
    EXPECT_EQ(w.Present, start.Present);
}

// Slots 6 and 7 are a pair of opposite kinds far apart, each case makes
// their test hostile; fixed slot 1 and slot 20 meet in the same pass and are
// tested before them.
struct AnnihilationFaultCase {
    const char* Name;
    // Changes the finished set just before its copies are synchronised, so it may overwrite any
    // value, switch or presence.
    void (*hostile)(TGravonWorld&);
    bool enabled;
    // An empty text means that the pass must go through without a fault.
    const char* message;
};

class AnnihilationFault : public testing::TestWithParam<AnnihilationFaultCase> { };

constexpr long double Infinity = std::numeric_limits<long double>::infinity();
constexpr long double QuietNaN = std::numeric_limits<long double>::quiet_NaN();

TGravonWorld AnnihilationFaultSet(const AnnihilationFaultCase& c)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::AcceleratZero);
    w.Dt = 1.0L;
    w.AnnEnabled = c.enabled;
    w.TimeCount = 7;
    PutGravon(w, 1, 2.0L, 2.0L, 0.0L, 0.0L, 0.0L);
    // With Dt = 1 slot 20 moves from 0.5 to 0.001, right beside slot 1. Their numbers are of
    // different parity and their parameters equal, so they vanish if the test is on.
    PutGravon(w, 20, 2.0L, 2.0L, 0.5L, 0.0L, 0.0L, -0.499L);
    PutGravon(w, 6, 1.0L, 1.0L, 3.0L, 0.0L, 0.0L, 0.25L, 0.5L);
    PutGravon(w, 7, 1.0L, 1.0L, -3.0L, 0.0L, 0.0L, -0.25L);
    c.hostile(w);
    // The cases write saved values only. The working copies must follow, because the integration
    // starts from them and publishes them again.
    for (int k : { 6, 7 })
        SyncSlotCopies(w, k);
    return w;
}

TEST_P(AnnihilationFault, FaultsInThePassThatFormsItAndKeepsTheLastCompletePass)
{
    const AnnihilationFaultCase& c = GetParam();
    const TGravonWorld start = AnnihilationFaultSet(c);
    TGravonWorld w = start;
    const TFaultSeen seen = RunUntilFault(w, 1);
    EXPECT_EQ(seen.text, c.message);
    if (seen.text.empty()) {
        EXPECT_EQ(w.TimeCount, start.TimeCount + 1);
        // Without a fault slots 1 and 20 are gone in each case: the annihilation test removes
        // them, and SwitchedOff, where it does not run, takes them out beforehand.
        EXPECT_FALSE(w.Present[1] || w.Present[20]);
        return;
    }
    EXPECT_EQ(seen.pass, start.TimeCount + 1);
    // This includes Present: slots 1 and 20 are tested before the faulting pair, and yet must
    // still be present, so a fault takes back their vanishing too.
    ExpectLastCompletePass(w, start);
    // The integration of the pass was complete before the test.
    for (int k : { 6, 7, 20 }) {
        const TAdvanced a = Advanced(start, k);
        EXPECT_TRUE(SameBits(w.NewV[k], a.v) && SameBits(w.NewX[k], a.x)) << "slot " << k;
        EXPECT_TRUE(SameBits(w.NewU[k], a.u) && SameBits(w.NewY[k], a.y)) << "slot " << k;
    }
}

TEST_P(AnnihilationFault, AgreesWithTheTrappingReference)
{
    const AnnihilationFaultCase& c = GetParam();
    const TGravonWorld start = AnnihilationFaultSet(c);
    TGravonWorld w = start;
    const TFaultSeen seen = RunUntilFault(w, 1);
    // Stays 0 when nothing was thrown. Only one pass is run, so a fault gives 10 plus its kind.
    int code = 0;
    for (int kind : { Trapping::Invalid, Trapping::Overflow, Trapping::DivisionByZero }) {
        if (seen.text == Trapping::Text(kind)) code = 10 + kind;
    }
    EXPECT_EXIT(Trapping::Run(start, 1), testing::ExitedWithCode(code), "");
}

INSTANTIATE_TEST_SUITE_P(Hostile, AnnihilationFault,
    testing::Values(AnnihilationFaultCase { "InfiniteAsCancel",
                        [](TGravonWorld& w) { w.A[6] = w.A[7] = Infinity; }, true,
                        "Invalid floating point operation" },
        AnnihilationFaultCase { "InfiniteXsCancel",
            [](TGravonWorld& w) {
                w.X[6] = w.X[7] = Infinity;
                w.V[6] = w.V[7] = 0.0L;
            },
            true, "Invalid floating point operation" },
        AnnihilationFaultCase { "DifferenceOverflows",
            [](TGravonWorld& w) {
                // Each value is in range, but their difference of 2E4932 exceeds the largest long
                // double, about 1.19E4932.
                w.X[6] = 1E4932L;
                w.X[7] = -1E4932L;
            },
            true, "Floating point overflow" },
        AnnihilationFaultCase { "NaNAnnDistance", [](TGravonWorld& w) { w.AnnDistance = QuietNaN; },
            true, "Invalid floating point operation" },
        AnnihilationFaultCase { "NaNX", [](TGravonWorld& w) { w.X[7] = QuietNaN; }, true,
            "Invalid floating point operation" },
        AnnihilationFaultCase { "NaNA", [](TGravonWorld& w) { w.A[6] = QuietNaN; }, true,
            "Invalid floating point operation" },
        // The parameters of opposite kinds are compared by their difference,
        // which may leave the range though both are finite.
        AnnihilationFaultCase { "ParameterDifferenceOverflows",
            [](TGravonWorld& w) {
                w.B[6] = 1E4932L;
                w.B[7] = -1E4932L;
            },
            true, "Floating point overflow" },
        AnnihilationFaultCase { "ParametersBelowHalfTheLargestDiffer",
            [](TGravonWorld& w) {
                // The difference is 1.18E4932, just within the range, so the two are merely
                // unequal and nothing faults.
                w.B[6] = 5.9E4931L;
                w.B[7] = -5.9E4931L;
            },
            true, "" },
        // An integer bit of 0 with a non-zero exponent: no arithmetic makes
        // it, and the x87 unit refuses it as an operand.
        AnnihilationFaultCase { "UnnormalA",
            [](TGravonWorld& w) { w.A[7] = ExtendedFromBits(0x4000000000000000u, 0x3fff); }, true,
            "Invalid floating point operation" },
        AnnihilationFaultCase { "SameKindsAreNeverCompared",
            [](TGravonWorld& w) {
                // Slots 6 and 8 are both even, so their infinite A values are not subtracted from
                // each other. The odd slot 1 differs from both in A without a fault, which ends
                // the comparison before slot 8's NaN position is used.
                w.A[6] = Infinity;
                w.Present[7] = false;
                PutGravon(w, 8, Infinity, 1.0L, QuietNaN, 0.0L, 0.0L);
            },
            true, "" },
        AnnihilationFaultCase { "SwitchedOff",
            [](TGravonWorld& w) {
                w.A[6] = w.A[7] = Infinity;
                w.AnnDistance = QuietNaN;
                w.Present[1] = w.Present[20] = false;
            },
            false, "" }),
    CaseName);

// Fixed slot 2 and moving slots 6 and 7; each case puts a quiet NaN
// somewhere. Three passes are run.
struct NaNCase {
    const char* Name;
    void (*put)(TGravonWorld&);
    // The pass in which every law with a force faults, 0 for none.
    int pass;
};

class NaNFault : public testing::TestWithParam<std::tuple<TGravonLaw, NaNCase>> { };

TGravonWorld NaNSet(TGravonLaw law, const NaNCase& c)
{
    TGravonWorld w = EmptyWorld(law);
    w.Dt = 0.001L;
    PutGravon(w, 2, 1.0L, 1.0L, 0.0L, 0.0L, 0.0L);
    PutGravon(w, 6, 1.0L, 1.0L, 1.5L, 0.3L, -0.2L, 0.1L);
    PutGravon(w, 7, 0.5L, 1.5L, -1.2L, 0.8L, 0.5L, 0.0L, -0.1L);
    PutGravon(w, 9, 1.0L, 1.0L, 0.7L, 0.7L, 0.7L);
    // Slot 9 keeps its values but is not present, so that a NaN can be put where no evaluation
    // should look.
    w.Present[9] = false;
    c.put(w);
    for (int k = 1; k <= MaxGravonCount; ++k)
        SyncSlotCopies(w, k);
    return w;
}

TEST_P(NaNFault, EveryLawFaultsWhereTheNaNReachesADistance)
{
    const auto& [law, c] = GetParam();
    TGravonWorld w = NaNSet(law, c);
    // AcceleratZero forms no distances, so a NaN spreads quietly through sums and products and no
    // pass faults.
    const int expected = law == TGravonLaw::AcceleratZero ? 0 : c.pass;
    TGravonWorld before = w;
    TFaultSeen seen;
    for (int pass = 1; pass <= 3 && seen.pass == 0; ++pass) {
        // Keeps the world before each pass, since a fault in pass 2 must leave the results of pass
        // 1 and not those of the start.
        before = w;
        // The shared evaluation finds a fault exactly where the checked
        // routines do, and equals them bit for bit otherwise.
        TSlotReals ax, ay, az;
        // Called on the same world that the loop runs on just below; true means that no fault was
        // found. After false the comparison is skipped, as the checked routines would throw.
        const bool shared = PassAccelerations(w, ax, ay, az);
        EXPECT_EQ(shared, pass != expected) << "pass " << pass;
        for (int k = FirstMovingSlot; shared && k <= MaxGravonCount; ++k) {
            if (!w.Present[k]) continue;
            EXPECT_TRUE(SameBits(ax[k], AccelX(w, k)) && SameBits(ay[k], AccelY(w, k))
                && SameBits(az[k], AccelZ(w, k)))
                << "pass " << pass << " slot " << k;
        }
        seen = RunUntilFault(w, 1);
    }
    EXPECT_EQ(seen.pass, expected);
    EXPECT_EQ(seen.text, expected == 0 ? "" : "Invalid floating point operation");
    if (expected != 0) ExpectLastCompletePass(w, before);
}

TEST_P(NaNFault, AgreesWithTheTrappingReference)
{
    const auto& [law, c] = GetParam();
    const int expected = law == TGravonLaw::AcceleratZero ? 0 : c.pass;
    // A NaN shows up as an invalid operation, so the codes are 11 for the first pass and 21 for
    // the second.
    EXPECT_EXIT(Trapping::Run(NaNSet(law, c), 3),
        testing::ExitedWithCode(expected == 0 ? 0 : 10 * expected + Trapping::Invalid), "");
}

// A NaN in a moving gravon's position, or in a partner's, enters a distance in pass 1. A NaN in A
// or Dt first only passes through the arithmetic into velocities and positions; once these are
// published, pass 2 forms a distance from them and faults. The cases with 0 put it where no
// distance is formed: in an absent slot, a lone gravon, a world of fixed gravons or a fixed
// gravon's velocity.
INSTANTIATE_TEST_SUITE_P(Placements, NaNFault,
    testing::Combine(testing::ValuesIn(EveryLaw),
        testing::Values(NaNCase { "MovingX", [](TGravonWorld& w) { w.X[6] = QuietNaN; }, 1 },
            NaNCase { "FixedPartnerX", [](TGravonWorld& w) { w.X[2] = QuietNaN; }, 1 },
            NaNCase { "MovingZ", [](TGravonWorld& w) { w.Z[7] = QuietNaN; }, 1 },
            NaNCase { "PartnerA", [](TGravonWorld& w) { w.A[7] = QuietNaN; }, 2 },
            NaNCase { "Dt", [](TGravonWorld& w) { w.Dt = QuietNaN; }, 2 },
            NaNCase { "AbsentSlot", [](TGravonWorld& w) { w.X[9] = QuietNaN; }, 0 },
            NaNCase { "MovingXBesideOnlyAFixed",
                [](TGravonWorld& w) {
                    w.X[6] = QuietNaN;
                    w.Present[7] = false;
                },
                1 },
            // Without a partner, no distance is formed.
            NaNCase { "LoneMovingX",
                [](TGravonWorld& w) {
                    w.X[6] = QuietNaN;
                    w.Present[2] = w.Present[7] = false;
                },
                0 },
            NaNCase { "FixedXWithoutMovingGravons",
                [](TGravonWorld& w) {
                    w.X[2] = QuietNaN;
                    w.Present[6] = w.Present[7] = false;
                    PutGravon(w, 3, 1.0L, 1.0L, 1.0L, 1.0L, 1.0L);
                },
                0 },
            NaNCase { "FixedVelocity", [](TGravonWorld& w) { w.V[2] = QuietNaN; }, 0 })),
    [](const auto& info) {
        return LawName(std::get<0>(info.param)) + std::get<1>(info.param).Name;
    });

} // namespace

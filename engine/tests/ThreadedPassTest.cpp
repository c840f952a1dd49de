#include "CaseNames.h"
#include "Errors.h"
#include "Laws.h"
#include "PassThreads.h"
#include "RunLoop.h"
#include "TestSets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <sched.h>

namespace {

// How a run ended: its passes, and the fault that stopped it, if any.
struct TRunEnd {
    TGravonWorld World;
    int Passes = 0;
    std::string Fault;
};

TRunEnd RunOn(const TGravonWorld& start, int passes, int threads)
{
    TRunEnd end;
    end.World = start;
    end.World.StopFlag = false;
    try {
        RunLoop(
            end.World, end.World.TimeCount,
            [&] {
                if (++end.Passes == passes) end.World.StopFlag = true;
            },
            threads);
    } catch (const TFloatingPointError& e) {
        end.Fault = e.what();
    }
    return end;
}

void ExpectSameEnd(const TRunEnd& one, const TRunEnd& many)
{
    EXPECT_EQ(many.Fault, one.Fault);
    EXPECT_EQ(many.Passes, one.Passes);
    EXPECT_EQ(many.World.TimeCount, one.World.TimeCount);
    EXPECT_TRUE(SameSlots(many.World, one.World));
}

int PresentCount(const TGravonWorld& w)
{
    int n = 0;
    for (int k = 1; k <= w.GravonCount; ++k)
        n += w.Present[k];
    return n;
}

struct TThreadCase {
    TGravonLaw Law;
    bool Annihilation;
    int Threads;
};

std::string NameOf(const TThreadCase& c)
{
    return LawName(c.Law) + (c.Annihilation ? "WithAnnihilation" : "WithoutAnnihilation") + "On"
        + std::to_string(c.Threads) + "Threads";
}

void PrintTo(const TThreadCase& c, std::ostream* out)
{
    *out << NameOf(c);
}

class ThreadedRun : public testing::TestWithParam<TThreadCase> { };

std::vector<TThreadCase> ThreadCases()
{
    std::vector<TThreadCase> cases;
    for (TGravonLaw law : { TGravonLaw::EGravons, TGravonLaw::PGravons, TGravonLaw::SEGravons,
             TGravonLaw::SPGravons, TGravonLaw::AcceleratZero })
        for (bool annihilation : { false, true })
            for (int threads : { 1, 2, 3, 4 })
                cases.push_back({ law, annihilation, threads });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadedRun, testing::ValuesIn(ThreadCases()),
    [](const auto& info) { return NameOf(info.param); });

// Each value of a pass is computed by one thread with the operations of a
// run on one thread: a share that read a pair of another, lost a term or
// added one twice would change the bytes. Random sets with absent slots,
// negative parameters and gravons of one kind; with annihilation on, at a
// distance at which gravons vanish on the way, so that the shares change
// from pass to pass.
TEST_P(ThreadedRun, GivesTheBytesOfARunOnOneThread)
{
    const TThreadCase& c = GetParam();
    int vanished = 0;
    for (unsigned seed : { 1u, 2u, 3u }) {
        TGravonWorld start = RandomWorld(seed, c.Law);
        start.AnnEnabled = c.Annihilation;
        start.AnnDistance = 1.5L;
        const TRunEnd one = RunOn(start, 40, 1);
        const TRunEnd many = RunOn(start, 40, c.Threads);
        ExpectSameEnd(one, many);
        vanished += PresentCount(start) - PresentCount(one.World);
    }
    if (c.Annihilation && c.Law != TGravonLaw::AcceleratZero) {
        EXPECT_GT(vanished, 0) << "no gravon vanished: the case does not test it";
    }
}

// Slot 46 has B = -10^4: its weight on the approaching slot, exp(10^4 / d),
// leaves the extended range when that slot, moving towards it, comes closer
// than about 0.88. Its A of 10^-4945, a denormal, keeps the term small until
// then. The other gravons stay at least 2 away. With slot 45 approaching, on
// 3 and 4 threads both slots are in the last share, not the caller's; with
// slot 25, the pair lies between two workers' shares.
TGravonWorld ApproachToOverflow(int approaching = 45)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0.01L);
    for (int k = 1; k <= MaxGravonCount; ++k) {
        const int cell = k - 1;
        PutGravon(w, k, 1.0L, 1.0L, 3.0L * (cell % 4), 3.0L * (cell / 4 % 4), 3.0L * (cell / 16));
    }
    PutGravon(w, 46, 1E-4945L, -1E4L, w.X[approaching] + 1.0L, w.Y[approaching], w.Z[approaching]);
    w.NewV[approaching] = w.V[approaching] = 1.0L;
    return w;
}

TEST(ThreadedRun, AFaultInAWorkersShareIsTheFaultOfARunOnOneThreadOnTheSamePass)
{
    for (int approaching : { 45, 25 }) {
        SCOPED_TRACE("slot " + std::to_string(approaching) + " approaching");
        const TGravonWorld start = ApproachToOverflow(approaching);
        const TRunEnd one = RunOn(start, 100, 1);
        ASSERT_EQ(one.Fault, "Floating point overflow");
        ASSERT_GT(one.Passes, 5);
        for (int threads : { 2, 3, 4 }) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            ExpectSameEnd(one, RunOn(start, 100, threads));
        }
    }
}

// A full random set in which the values of one pair alone leave what pairs
// of doubles keep: two gravons 1E-160 apart near the origin, whose squared
// distance lies below a double's range; their B of 1E-200 keeps every
// weight finite. The
// share that evaluates that pair gives up on pairs of doubles, and so must
// every other, which would otherwise read what that share never wrote. The
// pair lies within one share or between two on every count of threads.
struct TOnePairBelowDoubles {
    const char* Name;
    int First, Second;
};

const TOnePairBelowDoubles OnePairBelowDoubles[] = {
    { "WithinAShare", 24, 25 },
    { "BetweenTwoShares", 19, 20 },
    { "OfTheLastSlot", 47, 48 },
};

class OnePairBelowDoublesOnThreads : public testing::TestWithParam<TOnePairBelowDoubles> { };

using CasePrinting::PrintTo;

INSTANTIATE_TEST_SUITE_P(
    Cases, OnePairBelowDoublesOnThreads, testing::ValuesIn(OnePairBelowDoubles), CaseName);

TEST_P(OnePairBelowDoublesOnThreads, GivesTheBytesOfOneThread)
{
    const TOnePairBelowDoubles& c = GetParam();
    for (TGravonLaw law : { TGravonLaw::EGravons, TGravonLaw::PGravons, TGravonLaw::SEGravons,
             TGravonLaw::SPGravons }) {
        SCOPED_TRACE(LawName(law));
        TGravonWorld w = RandomWorld(5u, law);
        // Every slot present, none at another's point.
        for (int k = 1; k <= MaxGravonCount; ++k) {
            if (w.Present[k]) continue;
            w.Present[k] = true;
            w.X[k] += 0.01L * k;
            SyncSlotCopies(w, k);
        }
        for (int k : { c.First, c.Second })
            PutGravon(w, k, 1.0L, 1E-200L, k == c.First ? 0.0L : 1E-160L, 1.0L, 1.0L);
        TSlotReals ax1, ay1, az1;
        const bool one = PassAccelerations(w, ax1, ay1, az1);
        ASSERT_TRUE(one);
        for (int threads : { 2, 3, 4 }) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            TPassThreads shared(threads);
            TSlotReals ax, ay, az;
            // Twice: the second pass finds what the first left behind.
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_EQ(PassAccelerations(w, ax, ay, az, &shared), one);
                EXPECT_TRUE(SameBits(ax, ax1) && SameBits(ay, ay1) && SameBits(az, az1));
            }
            ExpectSameEnd(RunOn(w, 3, 1), RunOn(w, 3, threads));
        }
    }
}

// The threads of this process, the test's own among them.
int ThreadsOfProcess()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// Threads beyond the processors the run may use only take turns on them,
// each waiting for the others in every pass: a run of the cloud asked for 15
// threads on 5 processors took 11 times as long as on one thread. It runs on
// as many threads as it has processors, to the same bytes.
TEST(ThreadedRun, TakesNoMoreThreadsThanItHasProcessors)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &before)) allowed.push_back(cpu);
    }
    if (allowed.size() < 2) GTEST_SKIP() << "fewer than 2 processors";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu : allowed)
        CPU_SET(cpu, &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const TGravonWorld start = RandomWorld(1u, TGravonLaw::EGravons);
    const int outside = ThreadsOfProcess();
    int during = 0;
    TGravonWorld w = start;
    w.StopFlag = false;
    int passes = 0;
    RunLoop(
        w, w.TimeCount,
        [&] {
            during = ThreadsOfProcess();
            if (++passes == 10) w.StopFlag = true;
        },
        6);
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(during - outside, 1) << "workers beside the caller";
    ExpectSameEnd(RunOn(start, 10, 1), { w, passes, "" });
}

// A fault in the first pass of a run on threads: the slot at the same point
// as another divides by zero, in the last share.
TEST(ThreadedRun, TwoGravonsAtOnePointFaultAsOnOneThread)
{
    TGravonWorld start = ApproachToOverflow();
    PutGravon(start, 46, 1.0L, 1.0L, start.X[45], start.Y[45], start.Z[45]);
    const TRunEnd one = RunOn(start, 10, 1);
    ASSERT_EQ(one.Fault, "Floating point division by zero");
    ASSERT_EQ(one.Passes, 0);
    ExpectSameEnd(one, RunOn(start, 10, 3));
}

} // namespace

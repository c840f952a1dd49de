#include "PassThreads.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

class EveryThreadCount : public testing::TestWithParam<int> { };

INSTANTIATE_TEST_SUITE_P(Counts, EveryThreadCount, testing::Values(1, 2, 3, 4),
    [](const auto& info) { return std::to_string(info.param) + "Threads"; });

// Each run calls every share once, each on a thread of its own, share 0 on
// the caller; a share that ran twice or not at all, or two shares on one
// thread, would give a pass with sums missing or computed twice.
TEST_P(EveryThreadCount, RunsEveryShareOnceOnAThreadOfItsOwn)
{
    const int count = GetParam();
    TPassThreads threads(count);
    ASSERT_EQ(threads.Count(), count);
    constexpr int Runs = 2000;
    std::vector<int> calls(static_cast<std::size_t>(count), 0);
    std::vector<std::thread::id> where(static_cast<std::size_t>(count));
    for (int run = 0; run < Runs; ++run) {
        threads.Run([&](int share) {
            ++calls[static_cast<std::size_t>(share)];
            where[static_cast<std::size_t>(share)] = std::this_thread::get_id();
        });
        // Run returns only after every share: the last one is counted too.
        ASSERT_EQ(calls[static_cast<std::size_t>(count - 1)], run + 1);
    }
    for (int share = 0; share < count; ++share)
        EXPECT_EQ(calls[static_cast<std::size_t>(share)], Runs) << "share " << share;
    EXPECT_EQ(where[0], std::this_thread::get_id());
    EXPECT_EQ(std::set<std::thread::id>(where.begin(), where.end()).size(),
        static_cast<std::size_t>(count));
}

// A pass of few gravons takes fewer shares than there are threads; the rest
// wait, and take part again in the next run that asks for them.
TEST(PassThreads, RunsOnlyTheSharesAskedFor)
{
    TPassThreads threads(4);
    std::vector<int> calls(4, 0);
    const auto count = [&](int share) { ++calls[static_cast<std::size_t>(share)]; };
    for (int run = 0; run < 500; ++run) {
        threads.Run(count, 2);
        threads.Run(count, 1);
    }
    EXPECT_EQ(calls, (std::vector<int> { 1000, 500, 0, 0 }));
    threads.Run(count);
    EXPECT_EQ(calls, (std::vector<int> { 1001, 501, 1, 1 }));
}

// Where the process may use a processor for each thread, each stays on one
// of its own for the whole run.
TEST_P(EveryThreadCount, PinsEveryThreadToAProcessorOfItsOwn)
{
    const int count = GetParam();
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < count) GTEST_SKIP() << "fewer processors than threads";
    {
        TPassThreads threads(count);
        std::vector<std::set<int>> processors(static_cast<std::size_t>(count));
        for (int run = 0; run < 200; ++run)
            threads.Run([&](int share) {
                processors[static_cast<std::size_t>(share)].insert(sched_getcpu());
            });
        std::set<int> all;
        for (const std::set<int>& p : processors) {
            if (count > 1) {
                EXPECT_EQ(p.size(), 1u);
            }
            all.insert(p.begin(), p.end());
        }
        EXPECT_EQ(all.size(), static_cast<std::size_t>(count));
    }
    // The caller is free again after the run.
    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

TEST(PassThreads, AnExceptionInAWorkersShareReachesTheCallerAndTheThreadsGoOn)
{
    TPassThreads threads(3);
    EXPECT_THROW(threads.Run([](int share) {
        if (share == 2) throw TFloatingPointError("Floating point overflow");
    }),
        TFloatingPointError);
    // Of two failing shares, the lower one's error comes first.
    try {
        threads.Run([](int share) {
            if (share > 0) throw std::runtime_error("share " + std::to_string(share));
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "share 1");
    }
    int calls = 0;
    threads.Run([&](int share) {
        if (share == 0) ++calls;
    });
    EXPECT_EQ(calls, 1);
}

// Threads that spin between runs would take the processors from everything
// else while a window waits for its user.
TEST(PassThreads, WaitingThreadsTakeNoProcessorTime)
{
    TPassThreads threads(4);
    threads.Run([](int) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    timespec start {}, end {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    const double used = static_cast<double>(end.tv_sec - start.tv_sec)
        + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
    // Three spinning workers would use 0.9 s.
    EXPECT_LT(used, 0.05);
}

struct TCountCase {
    const char* Name;
    const char* Variable; // nullptr: not set
    std::optional<int> Requested;
    int Expected; // 0: an error
};

void PrintTo(const TCountCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ThreadCountOf : public testing::TestWithParam<TCountCase> { };

const TCountCase CountCases[] = {
    { "NothingSetGivesTheFallback", nullptr, std::nullopt, 7 },
    { "AnEmptyVariableGivesTheFallback", "", std::nullopt, 7 },
    { "TheVariable", "3", std::nullopt, 3 },
    { "TheLargest", "64", std::nullopt, 64 },
    { "TheRequestBeforeTheVariable", "3", 2, 2 },
    { "ARequestOfNoneIsWrong", nullptr, 0, 0 },
    { "ARequestOfTooManyIsWrong", nullptr, 65, 0 },
    { "ZeroIsWrong", "0", std::nullopt, 0 },
    { "TooManyAreWrong", "65", std::nullopt, 0 },
    { "ANegativeNumberIsWrong", "-2", std::nullopt, 0 },
    { "AWordIsWrong", "four", std::nullopt, 0 },
    { "TrailingCharactersAreWrong", "3x", std::nullopt, 0 },
    { "ASpaceIsWrong", " 3", std::nullopt, 0 },
    { "AHugeNumberIsWrong", "99999999999999999999", std::nullopt, 0 },
};

INSTANTIATE_TEST_SUITE_P(Cases, ThreadCountOf, testing::ValuesIn(CountCases),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_P(ThreadCountOf, ComesFromTheRequestTheVariableOrTheFallback)
{
    const TCountCase& c = GetParam();
    if (c.Variable)
        setenv("KESTROVANE_THREADS", c.Variable, 1);
    else
        unsetenv("KESTROVANE_THREADS");
    if (c.Expected > 0) {
        EXPECT_EQ(PassThreadCount(c.Requested, 7), c.Expected);
    } else {
        try {
            PassThreadCount(c.Requested, 7);
            ADD_FAILURE() << "no error";
        } catch (const TGravonError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("is not a number of threads from 1 to 64"), std::string::npos)
                << text;
            if (c.Variable) {
                EXPECT_NE(text.find("KESTROVANE_THREADS"), std::string::npos);
            }
        }
    }
    unsetenv("KESTROVANE_THREADS");
}

} // namespace

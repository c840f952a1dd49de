#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

// The threads that share the passes of one run: the calling thread and
// Count() - 1 workers, each pinned to a processor of its own when the
// process may use enough of them. They are made when the run starts and kept
// until it ends. Between passes a worker spins a little, for the next pass
// usually follows at once; then it sleeps, so that a run that waits (a
// window between passes) costs no processor time.
class TPassThreads {
public:
    static constexpr int MaxCount = 64;

    // count from 1 to MaxCount. A new thread starts in the floating-point
    // environment of the thread that makes it: the workers compute in the
    // caller's.
    explicit TPassThreads(int count);
    ~TPassThreads();
    TPassThreads(const TPassThreads&) = delete;
    TPassThreads& operator=(const TPassThreads&) = delete;

    int Count() const { return count; }

    // Calls job(share) for every share from 0 to shares - 1 (at most
    // Count()), share 0 on the calling thread, and returns when all have
    // returned; the other threads only answer. An exception from a share is
    // thrown here, that of the lowest share first.
    template <class F> void Run(const F& job, int shares)
    {
        RunShares(&CallShare<F>, &job, shares);
    }
    template <class F> void Run(const F& job) { Run(job, count); }

    // Called by every share of a Run, the same number of times: returns once
    // all of them have called it, what each wrote before being seen by all.
    void Meet();

private:
    using TShare = void (*)(const void* job, int share);
    template <class F> static void CallShare(const void* job, int share)
    {
        (*static_cast<const F*>(job))(share);
    }

    void RunShares(TShare share, const void* job, int shares);
    void Work(int share, int processor);

    int count;
    TShare currentShare = nullptr;
    const void* currentJob = nullptr;
    int currentShares = 0;
    std::atomic<std::uint32_t> generation { 0 };
    std::atomic<int> sleepingWorkers { 0 };
    std::atomic<int> pending { 0 };
    std::atomic<bool> callerSleeping { false };
    std::atomic<bool> stopping { false };
    std::atomic<int> meeting { 0 };
    std::atomic<std::uint32_t> meetings { 0 };
    std::atomic<int> sleepingAtMeeting { 0 };
    std::vector<std::exception_ptr> errors;
    std::optional<cpu_set_t> callerProcessors;
    std::vector<std::jthread> workers;
};

// The number of threads a run takes: requested when given, else the value of
// KESTROVANE_THREADS when set, else fallback. Throws TGravonError with the
// user's text for a value that is not a whole number from 1 to
// TPassThreads::MaxCount.
int PassThreadCount(std::optional<int> requested, int fallback);

// The number that a text names as a thread count, or the text that says
// what is wrong with it; from names the text's source for that message.
std::optional<int> ParseThreadCount(const std::string& text);
std::string ThreadCountError(const std::string& from, const std::string& text);

// The number of threads a run asked for threads takes: no more than the
// processors it may use, for threads beyond them would only take turns on
// them, each waiting for the others in every pass.
int UsableThreadCount(int threads);

// Threads that the window runs on: as many processors as the process may
// use, at most 4.
int WindowThreadCount();

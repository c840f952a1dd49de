#include "PassThreads.h"

#include "Errors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <pthread.h>

namespace {

// About 20 us of waiting before a thread sleeps: longer than the gap
// between two passes of a run that does nothing else, far shorter than what
// a window does between passes.
constexpr int SpinRounds = 4000;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until value differs from old: spins first, then sleeps, announcing
// the sleep in sleepers so that whoever changes value knows to wake it.
template <class T, class TFlag> T WaitForChange(const std::atomic<T>& value, T old, TFlag& sleepers)
{
    for (int round = 0; round < SpinRounds; ++round) {
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        Pause();
    }
    for (;;) {
        sleepers.store(true);
        value.wait(old);
        sleepers.store(false);
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
    }
}

// The processors the process may use, in order.
std::vector<int> AllowedProcessors(const cpu_set_t& set)
{
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
    }
    return processors;
}

void PinTo(pthread_t thread, int processor)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    pthread_setaffinity_np(thread, sizeof one, &one);
}

// Counts sleeping workers; WaitForChange takes it as a flag per sleeper.
struct TSleepCount {
    std::atomic<int>& count;
    bool asleep = false;
    void store(bool now)
    {
        if (now != asleep) count.fetch_add(now ? 1 : -1);
        asleep = now;
    }
};

} // namespace

TPassThreads::TPassThreads(int threads)
    : count(std::clamp(threads, 1, MaxCount))
    , errors(static_cast<std::size_t>(count))
{
    // Pinned only when every thread has a processor of its own: the caller
    // keeps the one it is on, the workers take the others in order.
    std::vector<int> processors;
    cpu_set_t allowed;
    if (count > 1 && sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        processors = AllowedProcessors(allowed);
        if (static_cast<int>(processors.size()) < count) processors.clear();
    }
    if (!processors.empty()) {
        const int current = sched_getcpu();
        const auto here = std::find(processors.begin(), processors.end(), current);
        if (here != processors.end()) std::rotate(processors.begin(), here, here + 1);
        callerProcessors = allowed;
        PinTo(pthread_self(), processors[0]);
    }
    workers.reserve(static_cast<std::size_t>(count - 1));
    for (int share = 1; share < count; ++share) {
        const int processor = processors.empty() ? -1 : processors[static_cast<std::size_t>(share)];
        workers.emplace_back([this, share, processor] { Work(share, processor); });
    }
}

TPassThreads::~TPassThreads()
{
    stopping.store(true);
    generation.fetch_add(1);
    generation.notify_all();
    workers.clear();
    if (callerProcessors)
        pthread_setaffinity_np(pthread_self(), sizeof *callerProcessors, &*callerProcessors);
}

void TPassThreads::Work(int share, int processor)
{
    if (processor >= 0) PinTo(pthread_self(), processor);
    std::uint32_t seen = 0;
    TSleepCount sleepers { sleepingWorkers };
    for (;;) {
        seen = WaitForChange(generation, seen, sleepers);
        if (stopping.load()) return;
        try {
            if (share < currentShares) currentShare(currentJob, share);
        } catch (...) {
            errors[static_cast<std::size_t>(share)] = std::current_exception();
        }
        if (pending.fetch_sub(1) == 1 && callerSleeping.load()) pending.notify_one();
    }
}

void TPassThreads::RunShares(TShare share, const void* job, int shares)
{
    currentShare = share;
    currentJob = job;
    currentShares = std::clamp(shares, 1, count);
    // Every worker answers every run, those without a share at once: a
    // worker that could miss a run might take the next one's job for it.
    pending.store(count - 1);
    generation.fetch_add(1);
    if (sleepingWorkers.load() > 0) generation.notify_all();
    try {
        share(job, 0);
    } catch (...) {
        errors[0] = std::current_exception();
    }
    for (int left = pending.load(); left != 0; left = pending.load())
        WaitForChange(pending, left, callerSleeping);
    for (std::exception_ptr& error : errors) {
        if (error) {
            const std::exception_ptr first = error;
            std::fill(errors.begin(), errors.end(), nullptr);
            std::rethrow_exception(first);
        }
    }
}

void TPassThreads::Meet()
{
    const std::uint32_t round = meetings.load(std::memory_order_acquire);
    if (meeting.fetch_add(1, std::memory_order_acq_rel) + 1 == currentShares) {
        meeting.store(0, std::memory_order_relaxed);
        meetings.fetch_add(1);
        if (sleepingAtMeeting.load() > 0) meetings.notify_all();
        return;
    }
    TSleepCount sleepers { sleepingAtMeeting };
    WaitForChange(meetings, round, sleepers);
}

std::optional<int> ParseThreadCount(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || value < 1 || value > TPassThreads::MaxCount)
        return std::nullopt;
    return value;
}

std::string ThreadCountError(const std::string& from, const std::string& text)
{
    return from + " '" + text + "' is not a number of threads from 1 to "
        + std::to_string(TPassThreads::MaxCount);
}

int PassThreadCount(std::optional<int> requested, int fallback)
{
    if (requested) {
        if (*requested < 1 || *requested > TPassThreads::MaxCount)
            throw TGravonError(ThreadCountError("threads", std::to_string(*requested)));
        return *requested;
    }
    const char* variable = std::getenv("KESTROVANE_THREADS");
    if (!variable || !*variable) return fallback;
    const std::optional<int> count = ParseThreadCount(variable);
    if (!count) throw TGravonError(ThreadCountError("KESTROVANE_THREADS", variable));
    return *count;
}

namespace {

int AllowedProcessorCount()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    return std::max(CPU_COUNT(&allowed), 1);
}

} // namespace

int UsableThreadCount(int threads)
{
    return std::clamp(threads, 1, AllowedProcessorCount());
}

int WindowThreadCount()
{
    return UsableThreadCount(4);
}

#pragma once

#include <chrono>
#include <cstdint>

// A bar on stderr for long runs. It stays silent unless stderr is a terminal
// and the run has lasted a second, so scripts and pipes see nothing of it.
class TProgressBar {
public:
    explicit TProgressBar(std::int64_t total);
    void Update(std::int64_t done);
    // Erases the bar, so that what follows starts on a clean line.
    void Clear();

private:
    using TClock = std::chrono::steady_clock;
    std::int64_t Total;
    bool Enabled;
    bool Shown = false;
    TClock::time_point Start;
    TClock::time_point LastDrawn;
};

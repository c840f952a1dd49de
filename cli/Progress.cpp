/*
 * Keeps a one-line progress bar on stderr, redrawn in place by Update and wiped by Clear, after
 * which a later Update may draw it again.
 */
#include "Progress.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int BarWidth = 40;
constexpr std::chrono::seconds QuietStart { 1 };
constexpr std::chrono::milliseconds RedrawInterval { 100 };
// Reading the clock after every pass would cost more than a pass of a small set.
constexpr std::int64_t PassesPerClockRead = 32;

} // namespace

TProgressBar::TProgressBar(std::int64_t total)
    : Total(total)
    , Enabled(total > 0 && isatty(STDERR_FILENO) == 1)
    , Start(TClock::now())
{
}

void TProgressBar::Update(std::int64_t done)
{
    // The last pass gets through even off a multiple of 32, though the time limits below still
    // hold for it.
    if (!Enabled || (done % PassesPerClockRead != 0 && done != Total)) return;
    const auto now = TClock::now();
    if (now - Start < QuietStart || (Shown && now - LastDrawn < RedrawInterval)) return;
    const double part = static_cast<double>(done) / static_cast<double>(Total);
    // Both round down: 96 of 256 passes give 15 marks and 37%.
    const auto filled = static_cast<int>(part * BarWidth);
    const auto percent = static_cast<int>(part * 100.0);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(BarWidth, ' ');
    std::fprintf(stderr, "\r[%s] %3d%%  pass %lld of %lld", bar.c_str(), percent,
        static_cast<long long>(done), static_cast<long long>(Total));
    std::fflush(stderr);
    Shown = true;
    LastDrawn = now;
}

void TProgressBar::Clear()
{
    if (!Shown) return;
    // Returns to the first column, then erases to the line's end.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    Shown = false;
}

#pragma once

#include "World.h"

#include <cstdint>
#include <functional>

class TPassThreads;

// One pass: integration of every present moving gravon, copy phase,
// annihilation and the pass count. Returns the new pass counter. A
// floating-point fault throws TFloatingPointError from where it arose: the
// gravons integrated before it keep their advanced working copies, and
// nothing after it happens. A fault in the annihilation test comes after the
// whole integration and before anything is published: the saved values, the
// flags and the count stay those of the last complete pass. With threads the
// accelerations are shared among them, to the same bytes; the fault, if one
// arises, is found as on one thread.
std::int32_t RunPass(TGravonWorld& w, std::int32_t counter, TPassThreads* threads = nullptr);

// Publishes the working copies of every present moving gravon as its saved
// values and display copies.
void CopyPhase(TGravonWorld& w);

// Runs passes from startCount, calling afterPass after each, until
// w.StopFlag is found set after a pass; on as many threads as given, kept
// for the whole run.
void RunLoop(TGravonWorld& w, std::int32_t startCount, const std::function<void()>& afterPass,
    int threads = 1);

#pragma once

#include "World.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A gravon set as a script holds it. Between two calls its working and
// display copies equal its saved values, so that only the saved values need
// to be shown to Python; a run starts by copying them again, which is how a
// value that a script wrote into an array reaches the working copies too.
struct TPythonSet {
    TPythonSet()
    {
        World.GravonCount = MaxGravonCount;
        World.StopFlag = true;
    }
    TGravonWorld World;
    // Set, under the GIL, while a run of this set has the GIL released.
    bool Running = false;
    // Set while the set's run calls back into Python, which may read and
    // write the set but not start another run of it.
    bool InCallback = false;
};

// How a run ended: after all its passes, at a Ctrl+C, at a fault, or where a
// hook stopped it.
struct TPythonRun {
    std::int64_t PassesDone = 0;
    bool Interrupted = false;
    bool Stopped = false;
    std::optional<std::string> Fault;
};

// What a run does between its passes, besides letting Python's signal
// handlers run. A hook that returns false ends the run after that pass; one
// that calls Python leaves the exception it raised pending, and must not throw.
struct TRunHooks {
    // Without the GIL, after every pass.
    std::function<bool(std::int64_t done)> AfterPass;
    // With the GIL, after every Every-th pass.
    std::int64_t Every = 0;
    std::function<bool(std::int64_t done)> Due;
    // With the GIL, every few milliseconds.
    std::function<bool(std::int64_t done)> Heartbeat;
    // The threads the passes are shared among, to the same bytes.
    int Threads = 1;
};

// The world as it is to be shown or run: every Present byte that a script
// may have written through a numpy view read as 0 or 1, the working and
// display copies taken from the saved values.
void PrepareWorld(TGravonWorld& w);

// Runs up to passes passes of w under w.Law with the GIL released; the
// caller holds the GIL and has called PrepareWorld. Every few milliseconds
// the GIL is taken back for Python's signal handlers: one that raises
// (Ctrl+C's KeyboardInterrupt) ends the run at the end of that pass and
// leaves its exception pending. After a fault the set is put back to its
// last complete pass, as the runner's --out writes it.
TPythonRun RunPythonSet(TGravonWorld& w, std::int64_t passes, const TRunHooks& hooks = {});

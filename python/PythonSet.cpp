// Python.h comes first, as Python asks of every extension.
#include <Python.h>

#include "PythonSet.h"

#include "Errors.h"
#include "RunLoop.h"

#include <chrono>
#include <cstring>

namespace {

using TClock = std::chrono::steady_clock;

// Reading the clock after every pass would cost more than a pass of a small
// set; taking the GIL back every 20 ms keeps Ctrl+C prompt at no cost.
constexpr std::int64_t PassesPerClockRead = 32;
constexpr std::chrono::milliseconds SignalInterval { 20 };

// The GIL given up for the lifetime of the object, and taken back on every
// way out, exceptions included.
class TGilReleased {
public:
    TGilReleased()
        : State(PyEval_SaveThread())
    {
    }
    ~TGilReleased() { PyEval_RestoreThread(State); }
    TGilReleased(const TGilReleased&) = delete;
    TGilReleased& operator=(const TGilReleased&) = delete;

    // Runs f with the GIL held again.
    template <typename F> auto WithGil(F&& f)
    {
        PyEval_RestoreThread(State);
        struct TRelease {
            PyThreadState*& State;
            ~TRelease() { State = PyEval_SaveThread(); }
        } release { State };
        return f();
    }

private:
    PyThreadState* State;
};

} // namespace

void PrepareWorld(TGravonWorld& w)
{
    for (int slot = 1; slot <= MaxGravonCount; ++slot) {
        // A numpy view of a bool array can be written any byte; read it as
        // the gravon file does, any non-zero byte being true.
        unsigned char byte;
        std::memcpy(&byte, &w.Present[slot], 1);
        w.Present[slot] = byte != 0;
        SyncSlotCopies(w, slot);
    }
}

TPythonRun RunPythonSet(TGravonWorld& w, std::int64_t passes, const TRunHooks& hooks)
{
    TPythonRun run;
    if (passes <= 0) return run;
    {
        TGilReleased gil;
        TClock::time_point lastCheck = TClock::now();
        try {
            w.StopFlag = false;
            RunLoop(
                w, w.TimeCount,
                [&] {
                    const std::int64_t done = ++run.PassesDone;
                    run.Stopped = hooks.AfterPass && !hooks.AfterPass(done);
                    if (!run.Stopped && hooks.Due && done % hooks.Every == 0)
                        run.Stopped = !gil.WithGil([&] { return hooks.Due(done); });
                    if (run.Stopped || done == passes) {
                        w.StopFlag = true;
                    } else if (done % PassesPerClockRead == 0) {
                        const TClock::time_point now = TClock::now();
                        if (now - lastCheck >= SignalInterval) {
                            lastCheck = now;
                            gil.WithGil([&] {
                                if (hooks.Heartbeat && !hooks.Heartbeat(done))
                                    run.Stopped = true;
                                else
                                    run.Interrupted = PyErr_CheckSignals() != 0;
                            });
                            w.StopFlag = run.Stopped || run.Interrupted;
                        }
                    }
                },
                hooks.Threads);
        } catch (const TFloatingPointError& e) {
            run.Fault = e.what();
        }
        w.StopFlag = true;
    }
    // The faulted pass advanced only working copies; the saved values hold
    // the last complete pass, and the copies follow them again.
    if (run.Fault) PrepareWorld(w);
    return run;
}

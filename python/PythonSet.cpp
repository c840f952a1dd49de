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

    // Runs Python's pending signal handlers; false when one of them raised.
    bool SignalsAllowRun()
    {
        PyEval_RestoreThread(State);
        const bool go = PyErr_CheckSignals() == 0;
        State = PyEval_SaveThread();
        return go;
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

TPythonRun RunPythonSet(
    TGravonWorld& w, std::int64_t passes, const std::function<void(std::int64_t)>& record)
{
    TPythonRun run;
    if (passes <= 0) return run;
    {
        TGilReleased gil;
        TClock::time_point lastCheck = TClock::now();
        try {
            w.StopFlag = false;
            RunLoop(w, w.TimeCount, [&] {
                const std::int64_t done = ++run.PassesDone;
                if (record) record(done);
                if (done == passes) {
                    w.StopFlag = true;
                } else if (done % PassesPerClockRead == 0) {
                    const TClock::time_point now = TClock::now();
                    if (now - lastCheck >= SignalInterval) {
                        lastCheck = now;
                        run.Interrupted = !gil.SignalsAllowRun();
                        w.StopFlag = run.Interrupted;
                    }
                }
            });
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

#include "Runs.h"

#include <pybind11/numpy.h>

#include <array>
#include <cstring>
#include <limits>

namespace {

// The x, y, z, v, u, w of a trace frame, in that order.
constexpr std::array<TSlotReals TGravonWorld::*, 6> TracedValues {
    &TGravonWorld::X,
    &TGravonWorld::Y,
    &TGravonWorld::Z,
    &TGravonWorld::V,
    &TGravonWorld::U,
    &TGravonWorld::W,
};

constexpr long double NotANumber = std::numeric_limits<long double>::quiet_NaN();

PyObject* FloatingPointFaultType = nullptr;
PyTypeObject* TraceType = nullptr;

// Marks the set as running for the lifetime of the object.
class TRunningSet {
public:
    explicit TRunningSet(TPythonSet& s)
        : Set(s)
    {
        Set.Running = true;
    }
    ~TRunningSet() { Set.Running = false; }
    TRunningSet(const TRunningSet&) = delete;
    TRunningSet& operator=(const TRunningSet&) = delete;

private:
    TPythonSet& Set;
};

// What a call of run() or trace() asks for, read from its arguments in one
// place, before anything runs.
struct TRunRequest {
    std::int64_t Passes = 0;
    std::int64_t Every = 1;
};

TRunRequest RequestOf(TPythonSet& s, const py::handle& law, const py::handle& passes,
    const py::handle& dt, const py::handle& every)
{
    TRunRequest request;
    request.Passes = CountOf(passes, "passes", 0);
    request.Every = CountOf(every, "every", 1);
    StartRun(s, law, dt);
    return request;
}

// Raises the outcome of a run that did not complete: the exception that a
// signal handler left pending, or the fault, carrying the set and whatever
// more extra() gives.
template <typename TExtra>
void RaiseIfIncomplete(const TPythonRun& run, const py::object& self, TExtra&& extra)
{
    if (run.Interrupted) {
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        if (value != nullptr) {
            py::object pending = py::reinterpret_borrow<py::object>(value);
            // A handler may raise what takes no attributes; it goes as it is.
            try {
                extra(pending);
            } catch (const py::error_already_set&) {
            }
        }
        PyErr_Restore(type, value, traceback);
        throw py::error_already_set();
    }
    if (!run.Fault) return;
    py::object fault = py::reinterpret_borrow<py::object>(FloatingPointFaultType)(*run.Fault);
    fault.attr("passes_done") = run.PassesDone;
    fault.attr("set") = self;
    extra(fault);
    PyErr_SetObject(FloatingPointFaultType, fault.ptr());
    throw py::error_already_set();
}

void Run(
    const py::object& self, const py::object& law, const py::object& passes, const py::object& dt)
{
    TPythonSet& s = SetOf(self);
    const TRunRequest request = RequestOf(s, law, passes, dt, py::int_(1));
    TPythonRun run;
    {
        TRunningSet running(s);
        run = RunPythonSet(s.World, request.Passes);
    }
    RaiseIfIncomplete(run, self, [](py::object&) {});
}

// A trace unpacks as (frames, pass_numbers), as it always has; present is
// there by name only.
py::object NewTrace(const py::object& frames, const py::object& passes, const py::object& present)
{
    py::object trace = py::reinterpret_steal<py::object>(PyStructSequence_New(TraceType));
    if (!trace) throw py::error_already_set();
    for (int i = 0; i < 3; ++i) {
        const py::object& item = i == 0 ? frames : i == 1 ? passes : present;
        PyStructSequence_SetItem(trace.ptr(), i, item.inc_ref().ptr());
    }
    return trace;
}

py::object Trace(const py::object& self, const py::object& law, const py::object& passes,
    const py::object& every, const py::object& dt)
{
    TPythonSet& s = SetOf(self);
    const TRunRequest request = RequestOf(s, law, passes, dt, every);
    const std::int64_t frameCount = request.Passes / request.Every;
    py::array_t<long double> frames({ frameCount, std::int64_t { MaxGravonCount },
        static_cast<std::int64_t>(TracedValues.size()) });
    py::array_t<std::int64_t> passNumbers(frameCount);
    py::array_t<bool> present({ frameCount, std::int64_t { MaxGravonCount } });
    long double* frame = frames.mutable_data();
    std::int64_t* passNumber = passNumbers.mutable_data();
    bool* presentFlag = present.mutable_data();
    const TGravonWorld& w = s.World;
    const auto record = [&](std::int64_t done) {
        if (done % request.Every != 0) return;
        *passNumber++ = done;
        for (int k = 1; k <= MaxGravonCount; ++k) {
            *presentFlag++ = w.Present[k];
            // Copied as bytes, as the gravon file does, so every pattern survives.
            for (TSlotReals TGravonWorld::*value : TracedValues)
                std::memcpy(frame++, w.Present[k] ? &(w.*value)[k] : &NotANumber, sizeof *frame);
        }
    };
    TPythonRun run;
    {
        TRunningSet running(s);
        run = RunPythonSet(s.World, request.Passes, record);
    }
    RaiseIfIncomplete(run, self, [&](py::object& outcome) {
        const py::slice recorded(0, run.PassesDone / request.Every, 1);
        outcome.attr("trace")
            = NewTrace(frames[recorded], passNumbers[recorded], present[recorded]);
    });
    return NewTrace(frames, passNumbers, present);
}

} // namespace

void register_floating_point_fault(py::module_& m)
{
    FloatingPointFaultType = PyErr_NewExceptionWithDoc("kestrovane.FloatingPointFault",
        "A division by zero, an overflow or an invalid operation stopped a run.\n\n"
        "str(fault) is the program's message, such as \"Floating point division by\n"
        "zero\". passes_done counts the passes that completed before it; set is the\n"
        "GravonSet, left as the last complete pass made it (the pass in which the\n"
        "fault arose changes nothing of it). A fault raised by trace() carries the\n"
        "frames recorded until then as trace, a Trace.",
        PyExc_ArithmeticError, nullptr);
    if (FloatingPointFaultType == nullptr) throw py::error_already_set();
    m.attr("FloatingPointFault") = py::handle(FloatingPointFaultType);

    static PyStructSequence_Field fields[] = {
        { "frames",
            "numpy.longdouble array (frames, 48, 6): x, y, z, v, u, w of every slot, NaN "
            "where absent" },
        { "passes", "numpy.int64 array: the pass of each frame, counted from the call" },
        { "present", "numpy.bool_ array (frames, 48): which slots were present" },
        { nullptr, nullptr },
    };
    static PyStructSequence_Desc description = {
        "kestrovane.Trace",
        "What trace() recorded. It unpacks as (frames, passes); present is read by\n"
        "name: trace.present[i, k] tells whether slot k + 1 was present at frame i.",
        fields,
        2,
    };
    TraceType = PyStructSequence_NewType(&description);
    if (TraceType == nullptr) throw py::error_already_set();
    m.attr("Trace") = py::handle(reinterpret_cast<PyObject*>(TraceType));
}

void DefineRunMethods(py::class_<TPythonSet>& c)
{
    DefMethod(c, "run", &Run,
        "Runs passes passes under law (a Law or its name: \"E\", \"P\", \"SE\", \"SP\",\n"
        "\"zero\") on the engine of kestrovane-run, bit for bit. dt, when given,\n"
        "replaces the set's time step, as kestrovane-run --dt does: the set keeps\n"
        "it. Other Python threads run meanwhile; the set itself must not be\n"
        "touched by them until run() returns.\n\n"
        "Ctrl+C stops the run at the end of a pass and raises KeyboardInterrupt;\n"
        "the set then holds that pass's state (time_count tells which). A floating-\n"
        "point fault raises FloatingPointFault; the set keeps the state of the last\n"
        "complete pass.",
        py::arg("law"), py::arg("passes"), py::arg("dt") = py::none());
    DefMethod(c, "trace", &Trace,
        "Runs as run() does and records the set after passes every, 2*every, ...\n"
        "The Trace unpacks as (frames, passes): frames is a numpy.longdouble\n"
        "array of shape (passes // every, 48, 6) holding x, y, z, v, u, w of every\n"
        "slot, NaN for a slot absent at that pass; passes holds the pass of each\n"
        "frame, counted from this call; trace.present tells which slots were\n"
        "present. Ctrl+C or a fault raises with the frames recorded until then as\n"
        "the exception's trace.",
        py::arg("law"), py::arg("passes"), py::arg("every") = 1, py::arg("dt") = py::none());
}

void DefineRunCheck(py::module_& m)
{
    DefFunction(
        m, "_check_run",
        [](const py::object& law, const py::object& passes, const py::object& dt) {
            TPythonSet scratch;
            RequestOf(scratch, law, passes, dt, py::int_(1));
        },
        "Raises what run(law, passes, dt) would raise for its arguments, and runs\n"
        "nothing; sweep() asks before its workers start.",
        py::arg("law"), py::arg("passes"), py::arg("dt") = py::none());
}

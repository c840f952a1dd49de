// The compiled part of the package kestrovane: gravon sets, their runs and
// their files, on the engine of the program and of kestrovane-run.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "Errors.h"
#include "GravonFile.h"
#include "LawNames.h"
#include "Listing.h"
#include "NumberFormat.h"
#include "PythonSet.h"

#include <array>
#include <cstring>
#include <limits>
#include <string_view>

namespace py = pybind11;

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

TGravonLaw LawOf(const py::handle& law)
{
    const std::string Choice = ": choose " + LawChoice() + ".";
    if (py::isinstance<TGravonLaw>(law)) {
        const TGravonLaw value = law.cast<TGravonLaw>();
        if (FindLaw(value) != nullptr) return value;
        // pybind11 makes a Law of any int, and Law(7) is none of the five.
        throw py::value_error("Unknown law " + std::to_string(static_cast<int>(value)) + Choice);
    }
    if (py::isinstance<py::str>(law)) {
        const std::string name = law.cast<std::string>();
        if (const TLawName* entry = FindLaw(name)) return entry->Law;
        throw py::value_error("Unknown law '" + name + "'" + Choice);
    }
    throw py::type_error("law must be a str or a kestrovane.Law, not "
        + std::string(py::str(law.get_type().attr("__name__"))));
}

// Every real goes through numpy's longdouble: a Python float would round it
// to double on the way.
long double ExtendedOf(const py::handle& value, const char* what)
{
    // numpy would read None as NaN and parse a str at its own precision.
    const bool number
        = !value.is_none() && !py::isinstance<py::str>(value) && !py::isinstance<py::bytes>(value);
    const auto array
        = number ? py::array_t<long double, py::array::forcecast>::ensure(value) : py::object();
    if (!array) {
        throw py::type_error(std::string(what) + " must be a real number, not "
            + std::string(py::str(value.get_type().attr("__name__")))
            + " (numpy.longdouble(\"0.1\") reads a text to every bit)");
    }
    const auto extended = py::reinterpret_borrow<py::array_t<long double>>(array);
    if (extended.size() != 1)
        throw py::type_error(std::string(what) + " must be a single number, not an array");
    return *extended.data();
}

py::object ExtendedScalar(long double value)
{
    py::array_t<long double> array(py::array::ShapeContainer {});
    *array.mutable_data() = value;
    return array[py::tuple()];
}

std::string PathOf(const py::handle& path)
{
    std::string name = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
    // The system reads a name up to its first NUL, so one inside it would
    // name another file; refused with os.open's own error.
    if (name.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return name;
}

// The program's text is the message, so the file name and strerror stay
// unset: with them OSError would print its own "[Errno 2] ...: 'name'".
[[noreturn]] void RaiseFileError(const TFileError& e)
{
    const std::string_view text = e.what();
    PyObject* type = PyExc_OSError;
    if (text == "File not found" || text == "Invalid filename")
        type = PyExc_FileNotFoundError;
    else if (text == "File access denied")
        type = PyExc_PermissionError;
    py::object error = py::reinterpret_borrow<py::object>(type)(e.what());
    if (e.Errno != 0) error.attr("errno") = e.Errno;
    PyErr_SetObject(type, error.ptr());
    throw py::error_already_set();
}

TPythonSet& SetOf(const py::handle& self)
{
    TPythonSet& s = self.cast<TPythonSet&>();
    if (s.Running)
        throw std::runtime_error(
            "the GravonSet is in a run; use it again when run() or trace() returns");
    return s;
}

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

// A view of 48 slots, index 0 being slot 1, that writes into the set.
template <typename T>
py::array SlotView(const py::object& self, std::array<T, MaxGravonCount + 1> TGravonWorld::*field)
{
    TPythonSet& s = SetOf(self);
    return py::array_t<T>({ MaxGravonCount }, { sizeof(T) }, (s.World.*field).data() + 1, self);
}

template <typename T>
void AddSlotArray(py::class_<TPythonSet>& c, const char* name,
    std::array<T, MaxGravonCount + 1> TGravonWorld::*field, const char* doc)
{
    c.def_property(
        name, [field](const py::object& self) { return SlotView(self, field); },
        [field](const py::object& self, const py::object& values) {
            SlotView(self, field)[py::ellipsis()] = values;
        },
        doc);
}

void LoadRecord(TPythonSet& s, const TGravonFileRecord& record)
{
    WorldFromRecord(s.World, record);
    s.World.TimeCount = 0;
}

TGravonFileRecord RecordOf(TPythonSet& s)
{
    PrepareWorld(s.World);
    return RecordFromWorld(s.World);
}

py::bytes BytesOf(const TGravonFileRecord& record)
{
    return py::bytes(reinterpret_cast<const char*>(&record), sizeof record);
}

TPythonSet SetFromBytes(const py::handle& data)
{
    const py::buffer_info info = py::reinterpret_borrow<py::buffer>(data).request();
    const auto size = static_cast<std::size_t>(info.size * info.itemsize);
    if (size != GravonRecordSize) {
        throw py::value_error("a gravon record is " + std::to_string(GravonRecordSize)
            + " bytes, not " + std::to_string(size));
    }
    TGravonFileRecord record;
    std::memcpy(&record, info.ptr, sizeof record);
    TPythonSet s;
    LoadRecord(s, record);
    return s;
}

// Checks what a run is asked for and applies the law and the time step.
void StartRun(TPythonSet& s, const py::handle& law, std::int64_t passes, const py::handle& dt)
{
    const TGravonLaw chosen = LawOf(law);
    if (passes < 0)
        throw py::value_error("passes must be 0 or more, not " + std::to_string(passes));
    std::optional<long double> step;
    if (!dt.is_none()) step = ExtendedOf(dt, "dt");
    PrepareWorld(s.World);
    s.World.Law = chosen;
    if (step) s.World.Dt = *step;
}

// Raises the outcome of a run that did not complete: the exception that a
// signal handler left pending, or the fault, carrying the set and whatever
// more extra() gives.
template <typename TExtra>
void RaiseIfIncomplete(const TPythonRun& run, const py::object& self, TExtra&& extra)
{
    if (run.Interrupted) throw py::error_already_set();
    if (!run.Fault) return;
    py::object fault = py::reinterpret_borrow<py::object>(FloatingPointFaultType)(*run.Fault);
    fault.attr("passes_done") = run.PassesDone;
    fault.attr("set") = self;
    extra(fault);
    PyErr_SetObject(FloatingPointFaultType, fault.ptr());
    throw py::error_already_set();
}

void Run(const py::object& self, const py::object& law, std::int64_t passes, const py::object& dt)
{
    TPythonSet& s = SetOf(self);
    StartRun(s, law, passes, dt);
    TPythonRun run;
    {
        TRunningSet running(s);
        run = RunPythonSet(s.World, passes);
    }
    RaiseIfIncomplete(run, self, [](py::object&) {});
}

py::tuple Trace(const py::object& self, const py::object& law, std::int64_t passes,
    std::int64_t every, const py::object& dt)
{
    TPythonSet& s = SetOf(self);
    if (every < 1) throw py::value_error("every must be 1 or more, not " + std::to_string(every));
    StartRun(s, law, passes, dt);
    const std::int64_t frameCount = passes / every;
    py::array_t<long double> frames({ frameCount, std::int64_t { MaxGravonCount },
        static_cast<std::int64_t>(TracedValues.size()) });
    py::array_t<std::int64_t> passNumbers(frameCount);
    long double* frame = frames.mutable_data();
    std::int64_t* passNumber = passNumbers.mutable_data();
    const TGravonWorld& w = s.World;
    const auto record = [&](std::int64_t done) {
        if (done % every != 0) return;
        *passNumber++ = done;
        for (int k = 1; k <= MaxGravonCount; ++k) {
            // Copied as bytes, as the gravon file does, so every pattern survives.
            for (TSlotReals TGravonWorld::*value : TracedValues)
                std::memcpy(frame++, w.Present[k] ? &(w.*value)[k] : &NotANumber, sizeof *frame);
        }
    };
    TPythonRun run;
    {
        TRunningSet running(s);
        run = RunPythonSet(s.World, passes, record);
    }
    RaiseIfIncomplete(run, self, [&](py::object& fault) {
        const py::slice recorded(0, run.PassesDone / every, 1);
        fault.attr("trace") = py::make_tuple(frames[recorded], passNumbers[recorded]);
    });
    return py::make_tuple(frames, passNumbers);
}

std::string Listing(const py::object& self, const std::string& mode)
{
    TPythonSet& s = SetOf(self);
    if (mode != "positions" && mode != "velocities")
        throw py::value_error("listing takes positions or velocities, not '" + mode + "'");
    PrepareWorld(s.World);
    return ListingText(s.World, mode == "velocities");
}

std::string Repr(const py::object& self)
{
    TPythonSet& s = SetOf(self);
    PrepareWorld(s.World);
    int present = 0;
    for (int k = 1; k <= MaxGravonCount; ++k)
        present += s.World.Present[k] ? 1 : 0;
    return "<kestrovane.GravonSet: " + std::to_string(present) + " of 48 slots present, dt "
        + FormatGeneral(s.World.Dt) + ", pass " + std::to_string(s.World.TimeCount) + ">";
}

TPythonSet CopyOf(const py::object& source)
{
    TPythonSet s;
    s.World = SetOf(source).World;
    return s;
}

} // namespace

PYBIND11_MODULE(_kestrovane, m)
{
    m.doc() = "The compiled part of kestrovane; import kestrovane instead.";
    // Every docstring below starts with the call as Python users write it.
    py::options options;
    options.disable_function_signatures();

    py::enum_<TGravonLaw> law(m, "Law",
        "The law of a run. Wherever a law is asked for, its name as a str does too:\n"
        "\"E\", \"P\", \"SE\", \"SP\" or \"zero\". C = 1.924 and D = 2.25; A and B are the\n"
        "partner's parameters, d its distance.");
    for (const TLawName& entry : LawNames)
        law.value(entry.Name, entry.Law, entry.Formula);
    law.attr("__module__") = "kestrovane";

    FloatingPointFaultType = PyErr_NewExceptionWithDoc("kestrovane.FloatingPointFault",
        "A division by zero, an overflow or an invalid operation stopped a run.\n\n"
        "str(fault) is the program's message, such as \"Floating point division by\n"
        "zero\". passes_done counts the passes that completed before it; set is the\n"
        "GravonSet, left as the last complete pass made it (the pass in which the\n"
        "fault arose changes nothing of it). A fault raised by trace() carries the\n"
        "frames recorded until then as trace, a tuple (frames, pass_numbers).",
        PyExc_ArithmeticError, nullptr);
    if (FloatingPointFaultType == nullptr) throw py::error_already_set();
    m.attr("FloatingPointFault") = py::handle(FloatingPointFaultType);

    py::class_<TPythonSet> set(m, "GravonSet",
        "One gravon set: 48 slots, each with its law parameters A and B, position\n"
        "x, y, z, velocity v, u, w (along x, y, z) and present flag, and the run\n"
        "parameters dt, ann_distance and ann_enabled. Slots 1 to 5 hold fixed\n"
        "gravons: they act on the others but never move.\n\n"
        "Every real is numpy.longdouble, the 80-bit extended format of the program\n"
        "and of gravon files, so nothing is rounded on the way in or out. The arrays\n"
        "a, b, x, y, z, v, u, w and present are views of the set, index 0 being\n"
        "slot 1: writing into them writes into the set. Assign numpy.longdouble\n"
        "values (numpy.longdouble(\"0.1\"), not 0.1) to keep every bit.\n\n"
        "GravonSet() is an empty set: no gravon present, every value 0, dt and\n"
        "ann_distance 0 and annihilation off, like a gravon file of 3912 zero bytes.\n"
        "A set can be pickled and copied.");
    set.attr("__module__") = "kestrovane";
    set.def(py::init<>(), "GravonSet()\n\nAn empty set: every byte of its gravon file zero.");

    set.def_static(
        "load",
        [](const py::object& path) {
            TPythonSet s;
            try {
                LoadRecord(s, ReadGravonFile(PathOf(path)));
            } catch (const TFileError& e) {
                RaiseFileError(e);
            }
            return s;
        },
        py::arg("path"),
        "GravonSet.load(path) -> GravonSet\n\n"
        "Reads a gravon file (.ulv). A longer file loads from its first 3912 bytes.\n"
        "Failures raise OSError with the program's text as message, and errno set:\n"
        "FileNotFoundError for \"File not found\" and \"Invalid filename\",\n"
        "PermissionError for \"File access denied\", OSError for \"Read beyond end of\n"
        "file\", \"Too many open files\", \"Disk full\" and \"I/O error N\". A name\n"
        "with a NUL byte in it raises ValueError, as os.open does.");
    set.def_static("from_bytes", &SetFromBytes, py::arg("data"),
        "GravonSet.from_bytes(data) -> GravonSet\n\n"
        "The set that a gravon file of exactly these 3912 bytes holds.");
    set.def(
        "save",
        [](const py::object& self, const py::object& path) {
            const TGravonFileRecord record = RecordOf(SetOf(self));
            try {
                WriteGravonFile(PathOf(path), record);
            } catch (const TFileError& e) {
                RaiseFileError(e);
            }
        },
        py::arg("path"),
        "save(path)\n\n"
        "Writes the set as a gravon file. The bytes go to a new file beside the\n"
        "target, which replaces it only once all is written, so on any failure the\n"
        "old file stays whole. Failures raise OSError as load() does.");
    set.def(
        "to_bytes", [](const py::object& self) { return BytesOf(RecordOf(SetOf(self))); },
        "to_bytes() -> bytes\n\n"
        "The 3912 bytes that save() writes. Every real keeps its bit pattern; a\n"
        "present flag or the annihilation switch is written as 1 or 0.");
    set.def("copy", &CopyOf,
        "copy() -> GravonSet\n\nAn independent set with the same values and pass count.");
    set.def("__copy__", &CopyOf);
    set.def("__deepcopy__", [](const py::object& self, const py::object&) { return CopyOf(self); });
    set.def(py::pickle(
        [](const py::object& self) {
            TPythonSet& s = SetOf(self);
            return py::make_tuple(BytesOf(RecordOf(s)), s.World.TimeCount);
        },
        [](const py::tuple& state) {
            TPythonSet s = SetFromBytes(state[0]);
            s.World.TimeCount = state[1].cast<std::int32_t>();
            return s;
        }));
    set.def("__repr__", &Repr);

    AddSlotArray(set, "a", &TGravonWorld::A, "Law parameter A of slots 1 to 48 (a view).");
    AddSlotArray(set, "b", &TGravonWorld::B, "Law parameter B of slots 1 to 48 (a view).");
    AddSlotArray(set, "x", &TGravonWorld::X, "Position x of slots 1 to 48 (a view).");
    AddSlotArray(set, "y", &TGravonWorld::Y, "Position y of slots 1 to 48 (a view).");
    AddSlotArray(set, "z", &TGravonWorld::Z, "Position z of slots 1 to 48 (a view).");
    AddSlotArray(set, "v", &TGravonWorld::V, "Velocity along x of slots 1 to 48 (a view).");
    AddSlotArray(set, "u", &TGravonWorld::U, "Velocity along y of slots 1 to 48 (a view).");
    AddSlotArray(set, "w", &TGravonWorld::W, "Velocity along z of slots 1 to 48 (a view).");
    AddSlotArray(set, "present", &TGravonWorld::Present,
        "Whether slots 1 to 48 hold a gravon (a bool view). An absent slot keeps its\n"
        "values; setting it present again brings them back.");

    set.def_property(
        "dt", [](const py::object& self) { return ExtendedScalar(SetOf(self).World.Dt); },
        [](const py::object& self, const py::object& value) {
            SetOf(self).World.Dt = ExtendedOf(value, "dt");
        },
        "The time step of a pass (numpy.longdouble).");
    set.def_property(
        "ann_distance",
        [](const py::object& self) { return ExtendedScalar(SetOf(self).World.AnnDistance); },
        [](const py::object& self, const py::object& value) {
            SetOf(self).World.AnnDistance = ExtendedOf(value, "ann_distance");
        },
        "The annihilation distance (numpy.longdouble): gravons of opposite kind\n"
        "(odd and even slots) with equal A and B vanish when they are closer than\n"
        "this along each of the three axes after a pass.");
    set.def_property(
        "ann_enabled", [](const py::object& self) { return SetOf(self).World.AnnEnabled; },
        [](const py::object& self, bool value) { SetOf(self).World.AnnEnabled = value; },
        "Whether annihilation is switched on (bool).");
    set.def_property_readonly(
        "time_count", [](const py::object& self) { return SetOf(self).World.TimeCount; },
        "The passes run since the set was made or loaded, as the program counts\n"
        "them: a 32-bit counter that goes on from 2**31 - 1 at -2**31.");

    set.def("run", &Run, py::arg("law"), py::arg("passes"), py::arg("dt") = py::none(),
        "run(law, passes, dt=None)\n\n"
        "Runs passes passes under law (a Law or its name: \"E\", \"P\", \"SE\", \"SP\",\n"
        "\"zero\") on the engine of kestrovane-run, bit for bit. dt, when given,\n"
        "replaces the set's time step, as kestrovane-run --dt does: the set keeps\n"
        "it. Other Python threads run meanwhile; the set itself must not be\n"
        "touched by them until run() returns.\n\n"
        "Ctrl+C stops the run at the end of a pass and raises KeyboardInterrupt;\n"
        "the set then holds that pass's state (time_count tells which). A floating-\n"
        "point fault raises FloatingPointFault; the set keeps the state of the last\n"
        "complete pass.");
    set.def("trace", &Trace, py::arg("law"), py::arg("passes"), py::arg("every") = 1,
        py::arg("dt") = py::none(),
        "trace(law, passes, every=1, dt=None) -> (frames, pass_numbers)\n\n"
        "Runs as run() does and records the set after passes every, 2*every, ...\n"
        "frames is a numpy.longdouble array of shape (passes // every, 48, 6)\n"
        "holding x, y, z, v, u, w of every slot, NaN for a slot absent at that\n"
        "pass; pass_numbers holds the pass of each frame, counted from this call.");
    set.def("listing", &Listing, py::arg("mode") = "positions",
        "listing(mode=\"positions\") -> str\n\n"
        "The listing of kestrovane-run --list: a tab-separated header row, then for\n"
        "slots 1 to 48 the slot number, A, B and either x, y, z (\"positions\") or\n"
        "v, u, w (\"velocities\"); empty cells for an absent slot. Numbers are in\n"
        "format_number's format.");

    m.def(
        "_check_run",
        [](const py::object& law, std::int64_t passes, const py::object& dt) {
            TPythonSet scratch;
            StartRun(scratch, law, passes, dt);
        },
        py::arg("law"), py::arg("passes"), py::arg("dt") = py::none(),
        "_check_run(law, passes, dt=None)\n\n"
        "Raises what run(law, passes, dt) would raise for its arguments, and runs\n"
        "nothing; sweep() asks before its workers start.");
    m.def(
        "format_number", [](const py::object& x) { return FormatGeneral(ExtendedOf(x, "x")); },
        py::arg("x"),
        "format_number(x) -> str\n\n"
        "x in the program's general number format: rounded to 15 significant\n"
        "digits, trailing zeros dropped; fixed notation for 0 and magnitudes from\n"
        "0.0001 to below 1E15, else scientific (\"1E-5\", \"1.5E20\"); \"INF\", \"-INF\",\n"
        "\"NAN\". Pass a numpy.longdouble to format every bit of an extended value.");
}

/*
 * Binds the gravon set to Python: its values as numpy views and properties, its file, bytes and
 * pickle forms, its copies and its texts. Access from Python goes through SetOf, which refuses a
 * set that is in a run. On the way out, PrepareWorld and RecordFromWorld turn the world into a
 * record, which is then written or copied as bytes. On the way in, SetFromRecord builds a new set
 * from a record, and the pass count travels beside the record as a separate value.
 */
#include "Bindings.h"
#include "Runs.h"

#include <pybind11/numpy.h>

#include "GravonFile.h"
#include "Listing.h"
#include "NumberFormat.h"

#include <cstring>

namespace {

// A view of 48 slots, index 0 being slot 1, that writes into the set.
template <typename T>
py::array SlotView(const py::object& self, std::array<T, MaxGravonCount + 1> TGravonWorld::*field)
{
    TPythonSet& s = SetOf(self);
    // Passing self as the base makes this a view: without a base, pybind11 would copy the values
    // and writes would never reach the set. The base also keeps the set alive as long as the array
    // is.
    return py::array_t<T>({ MaxGravonCount }, { sizeof(T) }, (s.World.*field).data() + 1, self);
}

// Adds one array property; T follows from the member pointer, so the same code serves the reals
// and the present flags.
template <typename T>
void AddSlotArray(py::class_<TPythonSet>& c, const char* name,
    std::array<T, MaxGravonCount + 1> TGravonWorld::*field, const char* doc)
{
    c.def_property(
        name, [field](const py::object& self) { return SlotView(self, field); },
        [field](const py::object& self, const py::object& values) {
            // Assigns into the existing slots by numpy's rules: a single number fills all 48, a
            // sequence of 48 goes in slot by slot, and one of 3 raises ValueError.
            SlotView(self, field)[py::ellipsis()] = values;
        },
        doc);
}

// The lambdas keep name as a bare pointer, so it must outlive the class, as the string literals
// passed below do.
void AddExtendedProperty(
    py::class_<TPythonSet>& c, const char* name, long double TGravonWorld::*field, const char* doc)
{
    // Unlike the slot arrays, this hands out a numpy scalar holding a copy; the field changes only
    // through the setter.
    c.def_property(
        name, [field](const py::object& self) { return ExtendedScalar(SetOf(self).World.*field); },
        [field, name](const py::object& self, const py::object& value) {
            // A value that ExtendedOf refuses throws before the assignment, so the old value
            // stays.
            SetOf(self).World.*field = ExtendedOf(value, name);
        },
        doc);
}

// Callers get the set from SetOf first, since nothing here checks for a run.
TGravonFileRecord RecordOf(TPythonSet& s)
{
    // Must come before the world is read as a whole; Listing and Repr do the same.
    PrepareWorld(s.World);
    return RecordFromWorld(s.World);
}

// Copies the record's memory as it lies, so a change to the struct's layout changes to_bytes() and
// the pickles too.
py::bytes BytesOf(const TGravonFileRecord& record)
{
    return py::bytes(reinterpret_cast<const char*>(&record), sizeof record);
}

// The bytes of any buffer as Python sees them, in order, whatever its
// strides: a reversed or transposed view holds other bytes than those
// that follow its first element.
TPythonSet SetFromBytes(const py::handle& data)
{
    Py_buffer view;
    // Asks for the most general read-only view, so strided and read-only buffers both serve; an
    // object without a buffer raises Python's own error.
    if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_FULL_RO) != 0) throw py::error_already_set();
    // The length in bytes, not in elements, taken before the view is released.
    const auto size = static_cast<std::size_t>(view.len);
    TGravonFileRecord record;
    // The size is tested first, so the copy runs only when the bytes exactly fill the record.
    const bool whole = size == sizeof record
        && PyBuffer_ToContiguous(&record, &view, static_cast<Py_ssize_t>(sizeof record), 'C') == 0;
    // Released before any of the throws below, so no failure leaves the caller's buffer locked.
    PyBuffer_Release(&view);
    // Tells a failed copy, which has left a Python error pending, from a wrong size, which has
    // not: 3911 bytes set no error and reach the ValueError below.
    if (PyErr_Occurred()) throw py::error_already_set();
    if (!whole) {
        throw py::value_error("a gravon record is " + std::to_string(GravonRecordSize)
            + " bytes, not " + std::to_string(size));
    }
    // The pass count starts at 0; _from_state puts in the stored one afterwards.
    return SetFromRecord(record);
}

std::string Listing(const py::object& self, const std::string& mode)
{
    TPythonSet& s = SetOf(self);
    if (mode != "positions" && mode != "velocities")
        throw py::value_error("listing takes positions or velocities, not '" + mode + "'");
    PrepareWorld(s.World);
    // The check above leaves just two modes, so one bool is enough to pass on.
    return ListingText(s.World, mode == "velocities");
}

std::string Repr(const py::object& self)
{
    // Because SetOf guards this too, repr() of a set that is in a run raises RuntimeError.
    TPythonSet& s = SetOf(self);
    PrepareWorld(s.World);
    int present = 0;
    // Slots count from 1; element 0 of each array is no slot and is left out here as in the views.
    for (int k = 1; k <= MaxGravonCount; ++k)
        present += s.World.Present[k] ? 1 : 0;
    return "<kestrovane.GravonSet: " + std::to_string(present) + " of 48 slots present, dt "
        + FormatGeneral(s.World.Dt) + ", pass " + std::to_string(s.World.TimeCount) + ">";
}

// Copies the world alone, so the new set starts with its own run state, not the source's. The
// arrays lie inside the world, so the two sets share no values.
TPythonSet CopyOf(const py::object& source)
{
    TPythonSet s;
    s.World = SetOf(source).World;
    return s;
}

void DefineFiles(py::class_<TPythonSet>& c)
{
    DefStatic(
        c, "load",
        [](const py::object& path) { return SetFromRecord(FileStep(path, ReadGravonFile)); },
        "Reads a gravon file (.ulv). A longer file loads from its first 3912 bytes.\n"
        "Failures raise OSError as the os module does, with the program's text as\n"
        "strerror, errno and filename set: FileNotFoundError for \"File not found\"\n"
        "and \"Invalid filename\", PermissionError for \"File access denied\", OSError\n"
        "for \"Read beyond end of file\" (errno None), \"Too many open files\", \"Disk\n"
        "full\" and \"I/O error N\". A name with a NUL byte in it raises ValueError,\n"
        "as os.open does.",
        py::arg("path"));
    DefStatic(c, "from_bytes", &SetFromBytes,
        "The set that a gravon file of exactly these 3912 bytes holds. Any buffer\n"
        "serves, read in the order Python reads it (bytes(memoryview(data))).",
        py::arg("data"));
    DefMethod(
        c, "save",
        [](const py::object& self, const py::object& path) {
            // The record is taken while the GIL is held. The write then works from this copy, so
            // another thread may change the set meanwhile, and a repeat after a signal writes the
            // same bytes.
            const TGravonFileRecord record = RecordOf(SetOf(self));
            FileStep(path, [&](const std::string& name) { WriteGravonFile(name, record); });
        },
        "Writes the set as a gravon file. The bytes go to a new file beside the\n"
        "target, which replaces it only once all is written, so on any failure the\n"
        "old file stays whole. Failures raise OSError as load() does.",
        py::arg("path"));
    DefMethod(
        c, "to_bytes", [](const py::object& self) { return BytesOf(RecordOf(SetOf(self))); },
        "The 3912 bytes that save() writes. Every real keeps its bit pattern; a\n"
        "present flag or the annihilation switch is written as 1 or 0.");
}

void DefineCopies(py::class_<TPythonSet>& c)
{
    DefMethod(c, "copy", &CopyOf, "An independent set with the same values and pass count.");
    DefMethod(c, "__copy__", &CopyOf, "The same as copy().");
    // The memo goes unused, because the copy holds plain values and no Python objects from the
    // source.
    DefMethod(
        c, "__deepcopy__", [](const py::object& self, const py::object&) { return CopyOf(self); },
        "The same as copy().", py::arg("memo"));
    // Through a function of the package, which every pickle protocol can
    // name; object.__new__, which pybind11's own pickling uses, cannot make
    // this type under protocols 0 and 1.
    DefMethod(
        c, "__reduce__",
        [](const py::object& self) {
            TPythonSet& s = SetOf(self);
            const py::object restore = py::module_::import("kestrovane").attr("_restore");
            // The count goes beside the record because SetFromBytes alone would restore the set at
            // pass 0.
            return py::make_tuple(restore, py::make_tuple(BytesOf(RecordOf(s)), s.World.TimeCount));
        },
        "Pickling support: the record and the pass count.");
    DefStatic(
        c, "_from_state",
        [](const py::handle& record, std::int32_t timeCount) {
            // A pickle goes through the same size check as from_bytes(), so a record of the wrong
            // length raises ValueError.
            TPythonSet s = SetFromBytes(record);
            s.World.TimeCount = timeCount;
            return s;
        },
        "The set of a pickle: its record and its pass count.", py::arg("record"),
        py::arg("time_count"));
}

void DefineValues(py::class_<TPythonSet>& c)
{
    AddSlotArray(c, "a", &TGravonWorld::A, "Law parameter A of slots 1 to 48 (a view).");
    AddSlotArray(c, "b", &TGravonWorld::B, "Law parameter B of slots 1 to 48 (a view).");
    AddSlotArray(c, "x", &TGravonWorld::X, "Position x of slots 1 to 48 (a view).");
    AddSlotArray(c, "y", &TGravonWorld::Y, "Position y of slots 1 to 48 (a view).");
    AddSlotArray(c, "z", &TGravonWorld::Z, "Position z of slots 1 to 48 (a view).");
    AddSlotArray(c, "v", &TGravonWorld::V, "Velocity along x of slots 1 to 48 (a view).");
    AddSlotArray(c, "u", &TGravonWorld::U, "Velocity along y of slots 1 to 48 (a view).");
    AddSlotArray(c, "w", &TGravonWorld::W, "Velocity along z of slots 1 to 48 (a view).");
    // Clearing a flag touches only the flag, which is why the slot's values are still there when
    // it is set again.
    AddSlotArray(c, "present", &TGravonWorld::Present,
        "Whether slots 1 to 48 hold a gravon (a bool view). An absent slot keeps its\n"
        "values; setting it present again brings them back.");

    AddExtendedProperty(c, "dt", &TGravonWorld::Dt, "The time step of a pass (numpy.longdouble).");
    AddExtendedProperty(c, "ann_distance", &TGravonWorld::AnnDistance,
        "The annihilation distance (numpy.longdouble): gravons of opposite kind\n"
        "(odd and even slots) with equal A and B vanish when they are closer than\n"
        "this along each of the three axes after a pass.");
    c.def_property(
        "ann_enabled", [](const py::object& self) { return SetOf(self).World.AnnEnabled; },
        [](const py::object& self, bool value) { SetOf(self).World.AnnEnabled = value; },
        "Whether annihilation is switched on (bool).");
    // Has no setter: load() and from_bytes() start the count at 0, while copies, pickles and
    // archive snapshots bring their own.
    c.def_property_readonly(
        "time_count", [](const py::object& self) { return SetOf(self).World.TimeCount; },
        "The passes run since the set was made or loaded, as the program counts\n"
        "them: a 32-bit counter that goes on from 2**31 - 1 at -2**31.");
}

} // namespace

TPythonSet& SetOf(const py::handle& self)
{
    // Has to come before Running is read: an object that __new__ alone made has no TPythonSet
    // behind it.
    TPythonSet& s = ObjectOf<TPythonSet>(self, "GravonSet", "GravonSet()");
    // Reaches Python as RuntimeError, the way pybind11 translates std::runtime_error.
    if (s.Running)
        throw std::runtime_error(
            "the GravonSet is in a run; use it again when run() or trace() returns");
    return s;
}

// Shared by load(), from_bytes(), unpickling and the archive's snapshots.
TPythonSet SetFromRecord(const TGravonFileRecord& record, std::int32_t timeCount)
{
    TPythonSet s;
    WorldFromRecord(s.World, record);
    // Set after the world is filled, so that the argument decides the count.
    s.World.TimeCount = timeCount;
    return s;
}

void register_gravon_set(py::module_& m)
{
    py::class_<TPythonSet> c(m, "GravonSet",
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
    // Makes the class show as kestrovane.GravonSet, not under the name of the module that
    // registers it.
    c.attr("__module__") = "kestrovane";
    c.def(py::init<>(),
        Signature::Doc("__init__", "self", "An empty set: every byte of its gravon file zero.")
            .c_str());
    DefineFiles(c);
    DefineCopies(c);
    DefineValues(c);
    DefineRunMethods(c);
    DefMethod(c, "listing", &Listing,
        "The listing of kestrovane-run --list: a tab-separated header row, then for\n"
        "slots 1 to 48 the slot number, A, B and either x, y, z (\"positions\") or\n"
        "v, u, w (\"velocities\"); empty cells for an absent slot. Numbers are in\n"
        "format_number's format.",
        py::arg("mode") = "positions");
    DefMethod(c, "__repr__", &Repr, "How the set shows: its present slots, dt and pass.");
}

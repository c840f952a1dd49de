/*
 * Lets Python open a run's archive and read its snapshots as gravon sets. Opening builds one
 * shared reader, and the calls that need it fetch it through ReaderOf, which refuses a closed
 * archive. Snapshot and Passes then read through FileStep, so the GIL is released meanwhile and a
 * file error surfaces as OSError. Indexing, slicing and iteration all come down to Snapshot, which
 * takes an index that Item has already checked.
 */
#include "Bindings.h"

#include <pybind11/numpy.h>

#include "ArchiveFile.h"
#include "LawNames.h"

#include <memory>

namespace {

// An archive open for reading; closed by close(), by a with block's end or
// when Python frees it. A read holds the reader while the GIL is released,
// so that a close() in another thread meanwhile frees it only afterwards.
struct TPythonArchive {
    // Null once the archive is closed; there is no other closed flag.
    std::shared_ptr<const TArchiveReader> Reader;
    // The path as the caller gave it, kept after close() for repr and pickling.
    py::object Path;
};

// Serves a closed archive too, which close(), repr and pickling rely on; reading code goes through
// ReaderOf instead.
TPythonArchive& ArchiveOf(const py::handle& self)
{
    return ObjectOf<TPythonArchive>(self, "Archive", "Archive(path)");
}

// Returns a copy of the pointer, not a reference: the caller's share keeps the reader alive if
// Reader is reset during its read.
std::shared_ptr<const TArchiveReader> ReaderOf(const py::handle& self)
{
    TPythonArchive& archive = ArchiveOf(self);
    if (!archive.Reader) throw py::value_error("the archive is closed");
    return archive.Reader;
}

TPythonArchive OpenArchive(const py::object& path)
{
    TPythonArchive archive;
    archive.Path = path;
    // FileStep may call this again after an interrupted wait; each try then makes a new reader.
    archive.Reader = FileStep(
        path, [](const std::string& name) { return std::make_shared<TArchiveReader>(name); });
    if (archive.Reader->Torn()) {
        const std::string text
            = std::string(py::str(py::module_::import("os").attr("fspath")(path)))
            + ": the last snapshot was cut short (the run's end, or a crash) and is left out";
        // Nonzero means that a warnings filter turned the warning into an exception; the opening
        // then fails and the local archive is dropped with its reader.
        if (PyErr_WarnEx(PyExc_RuntimeWarning, text.c_str(), 1) != 0) throw py::error_already_set();
    }
    return archive;
}

// Expects an index from 0 to count - 1; negative ones are resolved in Item.
py::object Snapshot(const py::object& self, std::int64_t index)
{
    const auto reader = ReaderOf(self);
    const TArchiveSnapshot snapshot
        = FileStep(ArchiveOf(self).Path, [&](const std::string&) { return reader->Read(index); });
    // The set counts its passes from the run's start, as the program would.
    return py::cast(SetFromRecord(snapshot.Record, static_cast<std::int32_t>(snapshot.Pass)));
}

py::object Item(const py::object& self, const py::object& key)
{
    const std::int64_t count = ReaderOf(self)->Count();
    if (py::isinstance<py::slice>(key)) {
        py::ssize_t start = 0, stop = 0, step = 0, length = 0;
        // Clips the bounds as Python lists do. With 5 snapshots, [::-2] gives start 4, step -2 and
        // length 3, so the loop reads 4, 2 and 0.
        if (!py::reinterpret_borrow<py::slice>(key).compute(
                static_cast<py::ssize_t>(count), &start, &stop, &step, &length))
            throw py::error_already_set();
        py::list sets;
        // Each turn asks for the reader afresh, so a close() from another thread partway makes the
        // slice raise ValueError.
        for (py::ssize_t i = 0; i < length; ++i)
            sets.append(Snapshot(self, start + i * step));
        return sets;
    }
    if (!PyIndex_Check(key.ptr()))
        throw py::type_error("archive indices must be integers or slices, not " + TypeName(key));
    // An integer too large for py::ssize_t raises IndexError here instead of being clipped.
    const py::ssize_t index = PyNumber_AsSsize_t(key.ptr(), PyExc_IndexError);
    // -1 is both a valid index and the error mark, so only a pending Python error tells them
    // apart.
    if (index == -1 && PyErr_Occurred()) throw py::error_already_set();
    // With 5 snapshots, -1 becomes 4 and -5 becomes 0, while -6 becomes -1 and is refused below.
    const std::int64_t at = index < 0 ? index + count : index;
    if (at < 0 || at >= count) throw py::index_error("archive index out of range");
    return Snapshot(self, at);
}

py::array_t<std::int64_t> Passes(const py::object& self)
{
    const auto reader = ReaderOf(self);
    const std::vector<std::int64_t> passes
        = FileStep(ArchiveOf(self).Path, [&](const std::string&) { return reader->Passes(); });
    // Made only after FileStep returns, when the GIL is held again, as numpy needs. The array owns
    // its copy, so writing into it leaves the archive alone.
    py::array_t<std::int64_t> array(static_cast<py::ssize_t>(passes.size()));
    std::copy(passes.begin(), passes.end(), array.mutable_data());
    return array;
}

std::string Repr(const py::object& self)
{
    // Not ReaderOf, so that a closed archive can still be shown.
    TPythonArchive& archive = ArchiveOf(self);
    const std::string path = py::repr(py::module_::import("os").attr("fspath")(archive.Path));
    if (!archive.Reader) return "<kestrovane.Archive " + path + ", closed>";
    return "<kestrovane.Archive " + path + ": " + std::to_string(archive.Reader->Count())
        + " snapshots, law " + FindLaw(archive.Reader->Law())->Name + ">";
}

} // namespace

void register_archive(py::module_& m)
{
    py::class_<TPythonArchive> c(m, "Archive",
        "The snapshots of a run kept on disk, as run(..., archive=path, every=K)\n"
        "and kestrovane-run --archive write them: the set at pass 0 and after\n"
        "every K-th pass, each a whole gravon record with its pass number.\n\n"
        "len(archive) counts them; archive[i] is the GravonSet of snapshot i\n"
        "(negative i from the end), archive[i:j:k] a list of them, and iterating\n"
        "reads one at a time, so an archive of any length fits in memory.\n"
        "archive[i].run(archive.law, n) goes on bit for bit as the archived run\n"
        "did. A snapshot's set counts its passes from the run's start. A last\n"
        "snapshot that a crash cut short is left out, with a RuntimeWarning.\n"
        "docs/archive-format.md tells the file's layout.");
    // Pickle finds the class by this module name when it stores the type that __reduce__ returns.
    c.attr("__module__") = "kestrovane";
    c.def(py::init(&OpenArchive),
        Signature::Doc("__init__", "self",
            "Opens the archive. Failures raise OSError as GravonSet.load() does;\n"
            "a file of another kind \"Not an archive\".",
            py::arg("path"))
            .c_str(),
        py::arg("path"));
    DefMethod(
        c, "__len__", [](const py::object& self) { return ReaderOf(self)->Count(); },
        "The number of snapshots.");
    DefMethod(c, "__getitem__", &Item, "A snapshot's GravonSet, or a list for a slice.",
        py::arg("index"));
    DefMethod(
        c, "__iter__",
        [](const py::object& self) {
            const py::object range = py::module_::import("builtins").attr("range");
            // A lazy map over the bound __getitem__, which keeps the archive object alive. The
            // count is fixed when iteration starts, and a close() before the end makes the next
            // step raise ValueError.
            return py::module_::import("builtins")
                .attr("map")(self.attr("__getitem__"), range(ReaderOf(self)->Count()));
        },
        "The snapshots' sets in order, read one at a time.");
    c.def_property_readonly("passes", &Passes,
        "The pass number of every snapshot (numpy.int64), counted from the run's start.");
    c.def_property_readonly(
        "law", [](const py::object& self) { return ReaderOf(self)->Law(); },
        "The Law of the archived run.");
    c.def_property_readonly(
        "torn", [](const py::object& self) { return ReaderOf(self)->Torn(); },
        "Whether a last snapshot was cut short and left out.");
    // Calling it twice does no harm: resetting an empty pointer does nothing.
    DefMethod(
        c, "close", [](const py::object& self) { ArchiveOf(self).Reader.reset(); },
        "Closes the file; the archive can no longer be read.");
    DefMethod(
        c, "__enter__", [](const py::object& self) { return self; }, "The archive itself.");
    DefMethod(
        c, "__exit__",
        [](const py::object& self, const py::object&, const py::object&, const py::object&) {
            // Returns None to Python, so an exception from the with block goes on to the caller.
            ArchiveOf(self).Reader.reset();
        },
        "Closes the archive.", py::arg("type"), py::arg("value"), py::arg("traceback"));
    DefMethod(c, "__repr__", &Repr, "The archive's path, snapshots and law.");
    // As the path, which every pickle protocol can carry: without it,
    // protocols 0 and 1 abort the interpreter, as for the sets.
    DefMethod(
        c, "__reduce__",
        [](const py::object& self) {
            // The object's own type, so a Python subclass comes back as itself. A closed archive
            // comes back open, and a relative path is looked up from the directory current at
            // unpickling.
            return py::make_tuple(self.get_type(), py::make_tuple(ArchiveOf(self).Path));
        },
        "Pickling support: the archive opened again from its path.");
}

#include "Runs.h"

#include <pybind11/numpy.h>

#include "ArchiveFile.h"
#include "Errors.h"
#include "FilmHooks.h"
#include "PassThreads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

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
// place, before anything runs or changes.
struct TRunRequest {
    std::int64_t Passes = 0;
    std::int64_t Every = 1;
    // None, or the path of the archive to write.
    py::object Archive = py::none();
    // None, or what to call every Every passes.
    py::object Callback = py::none();
    // None, or the progress bar's class.
    py::object ProgressBar = py::none();
    // None, or the capsule of the film, opened, and the film's name.
    py::object Film = py::none();
    std::string FilmPath;
};

// What run()'s keywords of the film ask for; all None where no film is made.
struct TFilmRequest {
    py::object Path = py::none();
    py::object Fps = py::none();
    py::object Size = py::none();
    py::object Turn = py::none();
    py::object Zoom = py::none();
    py::object Numbers = py::none();
    py::object Trails = py::none();
};

// Whether two names of new files name the same file.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const auto x = std::filesystem::weakly_canonical(std::filesystem::absolute(a), error);
    if (error) return a == b;
    const auto y = std::filesystem::weakly_canonical(std::filesystem::absolute(b), error);
    if (error) return a == b;
    return x == y;
}

// The film's keywords checked and its file opened, by the module of the
// pictures, which says what is missing where it was not built.
py::object FilmOf(const TFilmRequest& film, const py::handle& archive)
{
    const std::pair<const char*, const py::object*> options[] = {
        { "fps", &film.Fps },
        { "size", &film.Size },
        { "turn", &film.Turn },
        { "zoom", &film.Zoom },
        { "numbers", &film.Numbers },
        { "trails", &film.Trails },
    };
    if (film.Path.is_none()) {
        for (const auto& [name, value] : options)
            if (!value->is_none()) throw py::value_error(std::string(name) + " needs film");
        return py::none();
    }
    const std::string path = PathOf(film.Path);
    if (!archive.is_none() && SameFile(path, PathOf(archive)))
        throw py::value_error("film and archive name the same file: " + path);
    const py::object pictures = py::module_::import("kestrovane").attr("_pictures")();
    return pictures.attr("open_film")(
        film.Path, film.Size, film.Turn, film.Zoom, film.Numbers, film.Trails, film.Fps);
}

py::object ProgressBarClass()
{
    try {
        return py::module_::import("tqdm.auto").attr("tqdm");
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_ImportError)) throw;
        PyErr_SetString(PyExc_ModuleNotFoundError,
            "progress=True shows a tqdm bar, and tqdm is not installed: pip install tqdm, "
            "or Debian's package python3-tqdm");
        throw py::error_already_set();
    }
}

TRunRequest RequestOf(TPythonSet& s, const py::handle& law, const py::handle& passes,
    const py::handle& dt, const py::handle& every, const py::handle& archive = py::none(),
    const py::handle& callback = py::none(), const py::handle& progress = py::bool_(false),
    const TFilmRequest& film = {})
{
    if (s.InCallback) throw std::runtime_error("a run cannot start from inside its own callback");
    TRunRequest request;
    LawOf(law);
    if (!dt.is_none()) ExtendedOf(dt, "dt");
    request.Passes = CountOf(passes, "passes", 0);
    request.Every = CountOf(every, "every", 1);
    if (!archive.is_none()) {
        PathOf(archive);
        request.Archive = py::reinterpret_borrow<py::object>(archive);
    }
    if (!callback.is_none()) {
        if (!PyCallable_Check(callback.ptr()))
            throw py::type_error("callback must be callable, not " + TypeName(callback));
        request.Callback = py::reinterpret_borrow<py::object>(callback);
    }
    if (!py::isinstance<py::bool_>(progress))
        throw py::type_error("progress must be True or False");
    if (progress.cast<bool>()) request.ProgressBar = ProgressBarClass();
    request.Film = FilmOf(film, archive);
    if (!request.Film.is_none()) request.FilmPath = PathOf(film.Path);
    StartRun(s, law, dt);
    return request;
}

// Raises the outcome of a run that did not complete: the exception that a
// signal handler or a callback left pending, or the fault, carrying the set
// and whatever more extra() gives.
template <typename TExtra>
void RaiseIfIncomplete(const TPythonRun& run, const py::object& self, TExtra&& extra)
{
    if (run.Interrupted || (run.Stopped && PyErr_Occurred() != nullptr)) {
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

// Calls f with the set open to Python, as between two runs: what f writes
// into it is what the next pass starts from. Returns false, with the
// exception pending, where f raised.
template <typename F> bool CallBack(TPythonSet& s, F&& f)
{
    s.Running = false;
    s.InCallback = true;
    bool go = true;
    try {
        go = f();
    } catch (py::error_already_set& e) {
        e.restore();
        go = false;
    }
    s.InCallback = false;
    PrepareWorld(s.World);
    s.Running = true;
    return go;
}

// The archive of a run: the set as it starts, then every Every-th pass. A
// snapshot that cannot be written ends the run after its pass.
class TRunArchive {
public:
    TRunArchive(const TRunRequest& request, const TGravonWorld& w)
        : Path(request.Archive)
        , Every(request.Every)
    {
        Writer = FileStep(Path, [&](const std::string& name) {
            auto writer = std::make_unique<TArchiveWriter>(name, w.Law);
            writer->Write(w, 0);
            return writer;
        });
    }

    bool AfterPass(const TGravonWorld& w, std::int64_t done)
    {
        if (done % Every != 0) return true;
        try {
            Writer->Write(w, done);
            return true;
        } catch (const TFileError& e) {
            Failure = e;
            return false;
        }
    }

    // Closes the file, and raises the first failure of its writes.
    void Close()
    {
        FileStep(Path, [&](const std::string&) { Writer->Close(); });
        if (Failure) RaiseFileError(*Failure, Path);
    }

private:
    py::object Path;
    std::int64_t Every;
    std::unique_ptr<TArchiveWriter> Writer;
    std::optional<TFileError> Failure;
};

// A tqdm bar of the passes done, shown while the run goes.
class TProgress {
public:
    TProgress(const py::object& barClass, std::int64_t passes)
    {
        if (barClass.is_none()) return;
        Bar = barClass(py::arg("total") = passes, py::arg("unit") = "pass");
    }
    ~TProgress()
    {
        if (!Bar) return;
        // The bar goes on the way out of every run, raised or not.
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        try {
            Bar.attr("close")();
        } catch (py::error_already_set&) {
        }
        PyErr_Restore(type, value, traceback);
    }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    explicit operator bool() const { return static_cast<bool>(Bar); }

    // Returns false, with the exception pending, where the bar raised.
    bool Show(std::int64_t done)
    {
        try {
            Bar.attr("update")(done - Shown);
            Shown = done;
            return true;
        } catch (py::error_already_set& e) {
            e.restore();
            return false;
        }
    }

private:
    py::object Bar;
    std::int64_t Shown = 0;
};

// threads=None takes KESTROVANE_THREADS, else one thread. Read before the
// run changes anything of the set. A count outside 1 to 64, however far,
// gets the one message that the runner gives.
int ThreadsOf(const py::handle& threads)
{
    std::optional<int> requested;
    if (!threads.is_none()) {
        try {
            requested = static_cast<int>(CountOf(threads, "threads", 1, TPassThreads::MaxCount));
        } catch (const py::value_error&) {
            const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(threads.ptr()));
            throw py::value_error(ThreadCountError("threads", std::string(py::str(number))));
        }
    }
    try {
        return PassThreadCount(requested, 1);
    } catch (const TGravonError& e) {
        throw py::value_error(e.what());
    }
}

// The film of a run: the set as it starts, then every Every-th pass, as the
// runner's. A frame that cannot be written ends the run after its pass, and
// the film is lost; a run stopped otherwise still finishes it.
class TRunFilm {
public:
    TRunFilm(const TRunRequest& request, const TGravonWorld& w)
        : Capsule(request.Film)
        , Path(request.FilmPath)
        , Hooks(static_cast<TFilmHooks*>(PyCapsule_GetPointer(Capsule.ptr(), FilmHooksName)))
        , Every(request.Every)
    {
        if (Hooks == nullptr) throw py::error_already_set();
        if (!Hooks->Write(Hooks->Film, w, Failure)) Raise();
    }

    bool AfterPass(const TGravonWorld& w, std::int64_t done)
    {
        Hooks->NotePass(Hooks->Film, w);
        if (done % Every != 0) return true;
        return Hooks->Write(Hooks->Film, w, Failure);
    }

    // Ends the film, and raises the first failure of its frames.
    void Close()
    {
        if (Failure.empty()) {
            py::gil_scoped_release released;
            Hooks->Finish(Hooks->Film, Failure);
        }
        if (!Failure.empty()) Raise();
    }

private:
    [[noreturn]] void Raise() const { throw py::value_error(Failure + ": " + Path); }

    py::object Capsule;
    std::string Path;
    TFilmHooks* Hooks;
    std::int64_t Every;
    std::string Failure;
};

// Runs f with the exception that the run left pending held aside.
template <typename F> void KeepingPending(F&& f)
{
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    try {
        f();
    } catch (...) {
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        throw;
    }
    PyErr_Restore(type, value, traceback);
}

void Run(const py::object& self, const py::object& law, const py::object& passes,
    const py::object& dt, const py::object& archive, const py::object& every,
    const py::object& callback, const py::object& progress, const py::object& threads,
    const py::object& film, const py::object& fps, const py::object& size, const py::object& turn,
    const py::object& zoom, const py::object& numbers, const py::object& trails)
{
    TPythonSet& s = SetOf(self);
    const int threadCount = ThreadsOf(threads);
    const TRunRequest request = RequestOf(s, law, passes, dt, every, archive, callback, progress,
        TFilmRequest { film, fps, size, turn, zoom, numbers, trails });
    std::optional<TRunArchive> runArchive;
    if (!request.Archive.is_none()) runArchive.emplace(request, s.World);
    std::optional<TRunFilm> runFilm;
    if (!request.Film.is_none()) runFilm.emplace(request, s.World);
    TProgress bar(request.ProgressBar, request.Passes);
    TRunHooks hooks;
    hooks.Threads = threadCount;
    if (runArchive || runFilm) {
        hooks.AfterPass = [&](std::int64_t done) {
            bool go = !runArchive || runArchive->AfterPass(s.World, done);
            // The film shows every pass the archive keeps, the one that failed too.
            if (runFilm) go = runFilm->AfterPass(s.World, done) && go;
            return go;
        };
    }
    if (!request.Callback.is_none()) {
        hooks.Every = request.Every;
        hooks.Due = [&](std::int64_t done) {
            // Only False stops: a callback that returns nothing lets the run go on.
            return CallBack(s, [&] { return !request.Callback(self, done).is(py::bool_(false)); });
        };
    }
    if (bar) hooks.Heartbeat = [&](std::int64_t done) { return bar.Show(done); };
    TPythonRun run;
    {
        TRunningSet running(s);
        run = RunPythonSet(s.World, request.Passes, hooks);
    }
    if (bar && PyErr_Occurred() == nullptr) bar.Show(run.PassesDone);
    // The pending exception of the run waits while the files are closed.
    if (runFilm) KeepingPending([&] { runFilm->Close(); });
    if (runArchive) KeepingPending([&] { runArchive->Close(); });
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
    const py::object& every, const py::object& dt, const py::object& threads)
{
    TPythonSet& s = SetOf(self);
    const int threadCount = ThreadsOf(threads);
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
    TRunHooks hooks;
    hooks.Threads = threadCount;
    hooks.AfterPass = [&](std::int64_t done) {
        if (done % request.Every != 0) return true;
        *passNumber++ = done;
        for (int k = 1; k <= MaxGravonCount; ++k) {
            *presentFlag++ = w.Present[k];
            // Copied as bytes, as the gravon file does, so every pattern survives.
            for (TSlotReals TGravonWorld::*value : TracedValues)
                std::memcpy(frame++, w.Present[k] ? &(w.*value)[k] : &NotANumber, sizeof *frame);
        }
        return true;
    };
    TPythonRun run;
    {
        TRunningSet running(s);
        run = RunPythonSet(s.World, request.Passes, hooks);
    }
    RaiseIfIncomplete(run, self, [&](py::object& outcome) {
        const py::slice recorded(0, run.PassesDone / request.Every, 1);
        outcome.attr("trace")
            = NewTrace(frames[recorded], passNumbers[recorded], present[recorded]);
    });
    return NewTrace(frames, passNumbers, present);
}

} // namespace

void StartRun(TPythonSet& s, const py::handle& law, const py::handle& dt)
{
    const TGravonLaw chosen = LawOf(law);
    std::optional<long double> step;
    if (!dt.is_none()) step = ExtendedOf(dt, "dt");
    PrepareWorld(s.World);
    s.World.Law = chosen;
    if (step) s.World.Dt = *step;
}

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
}

void register_trace(py::module_& m)
{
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
        "archive, a path, keeps the set as the run starts and after every every-th\n"
        "pass in a new file (an existing one is refused) that Archive reads.\n"
        "callback, when given, is called as callback(set, passes_done) after every\n"
        "every-th pass, the GIL held; it may read and change the set, and returning\n"
        "False stops the run there (an exception it raises stops it and goes on\n"
        "up). progress=True shows a tqdm bar (a notebook bar in Jupyter).\n\n"
        "Ctrl+C stops the run at the end of a pass and raises KeyboardInterrupt;\n"
        "the set then holds that pass's state (time_count tells which). A floating-\n"
        "point fault raises FloatingPointFault; the set keeps the state of the last\n"
        "complete pass. The archive keeps what was written until then.\n\n"
        "threads (1 to 64; None: KESTROVANE_THREADS, else 1) share the passes, at\n"
        "most one per processor the run may use; the results are the same bytes on\n"
        "any number.\n\n"
        "film, a path ending in .mp4 (H.264), .webm (VP9) or .mkv (FFV1, lossless),\n"
        "writes the view of the set as it starts and after every every-th pass as\n"
        "a video, the very film of kestrovane-run --film with the same options:\n"
        "fps frames per second (default 30), size (width, height) (default\n"
        "(604, 203)), turn (x, y, z) in radians, zoom (default 120), numbers and\n"
        "trails as picture() and --trails draw them. The film takes its name only\n"
        "when whole; a run that Ctrl+C or a fault stops finishes it as it stands.\n"
        "It needs the pictures of kestrovane (Qt 6 GUI and FFmpeg at its build).",
        py::arg("law"), py::arg("passes"), py::arg("dt") = py::none(), py::kw_only(),
        py::arg("archive") = py::none(), py::arg("every") = 1, py::arg("callback") = py::none(),
        py::arg("progress") = false, py::arg("threads") = py::none(), py::arg("film") = py::none(),
        py::arg("fps") = py::none(), py::arg("size") = py::none(), py::arg("turn") = py::none(),
        py::arg("zoom") = py::none(), py::arg("numbers") = py::none(),
        py::arg("trails") = py::none());
    DefMethod(c, "trace", &Trace,
        "Runs as run() does and records the set after passes every, 2*every, ...\n"
        "The Trace unpacks as (frames, passes): frames is a numpy.longdouble\n"
        "array of shape (passes // every, 48, 6) holding x, y, z, v, u, w of every\n"
        "slot, NaN for a slot absent at that pass; passes holds the pass of each\n"
        "frame, counted from this call; trace.present tells which slots were\n"
        "present. Ctrl+C or a fault raises with the frames recorded until then as\n"
        "the exception's trace. threads as in run().",
        py::arg("law"), py::arg("passes"), py::arg("every") = 1, py::arg("dt") = py::none(),
        py::kw_only(), py::arg("threads") = py::none());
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

// The pictures of the package kestrovane, in a module of their own, so that
// the package imports where Qt is missing: the window's view of a set,
// drawn offscreen by the routine that draws the window and the runner's
// frames.

#include "Bindings.h"

#include "FrameView.h"
#include "GravonFile.h"

#ifdef KESTROVANE_FILMS
#include "FilmFile.h"
#include "FilmHooks.h"
#include "RunPictures.h"
#endif

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Qt's own notes (a missing runtime folder and the like) are no concern of
// a script or a notebook.
void KeepOnlyQtErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

// The labels' fonts need a GUI application object. One that the process
// already has serves; else one on the platform that needs no display lives
// as long as the process, chosen by its arguments, so that the environment
// of the process stays as it is.
void NeedApplication()
{
    if (QCoreApplication::instance() != nullptr) {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            throw std::runtime_error("pictures need a Qt GUI application, and this process "
                                     "runs a Qt application without a GUI");
        return;
    }
    qInstallMessageHandler(KeepOnlyQtErrors);
    static int argc = 3;
    static char name[] = "kestrovane", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = { name, option, platform, nullptr };
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

int SideOf(const py::handle& value, const char* what)
{
    return static_cast<int>(CountOf(value, what, 1, MaxFrameSide));
}

// A view is seen from somewhere: as for the runner, whose options take no
// NaN or infinity, an angle or a zoom is a finite number.
long double FiniteOf(const py::handle& value, const char* what)
{
    const long double x = ExtendedOf(value, what);
    if (!std::isfinite(x)) throw py::value_error(std::string(what) + " must be finite");
    return x;
}

// The view that the keywords size, turn, zoom and numbers ask for.
TFrameView ViewOf(const py::object& size, const py::object& turn, const py::object& zoom,
    const py::object& numbers)
{
    const py::tuple sides = py::tuple(size);
    const py::tuple angles = py::tuple(turn);
    if (sides.size() != 2) throw py::value_error("size takes (width, height)");
    if (angles.size() != 3) throw py::value_error("turn takes three angles (x, y, z)");
    if (!py::isinstance<py::bool_>(numbers)) throw py::type_error("numbers must be True or False");
    TFrameView view;
    view.Width = SideOf(sides[0], "the width");
    view.Height = SideOf(sides[1], "the height");
    view.TurnX = FiniteOf(angles[0], "turn");
    view.TurnY = FiniteOf(angles[1], "turn");
    view.TurnZ = FiniteOf(angles[2], "turn");
    view.Zoom = FiniteOf(zoom, "zoom");
    view.Numbers = numbers.cast<bool>();
    return view;
}

py::bytes Draw(const py::bytes& record, const py::object& size, const py::object& turn,
    const py::object& zoom, const py::object& numbers)
{
    const TFrameView view = ViewOf(size, turn, zoom, numbers);
    const std::string bytes = record;
    TGravonFileRecord file;
    if (bytes.size() != sizeof file) throw py::value_error("a gravon record is 3912 bytes");
    std::memcpy(&file, bytes.data(), sizeof file);
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    WorldFromRecord(w, file);

    NeedApplication();
    try {
        return py::bytes(FramePng(w, view));
    } catch (const TGravonError& e) {
        throw py::value_error(std::string("no picture of ") + std::to_string(view.Width) + "x"
            + std::to_string(view.Height) + ": " + e.what());
    }
}

#ifdef KESTROVANE_FILMS
// A film of a run, as the runner makes it: the same pictures of the same
// passes, through the same writer.
struct TRunFilm {
    TRunFilm(const std::string& path, const TFrameView& view, bool trails, double rate)
        : Pictures(view, trails)
        , Writer(path, view.Width, view.Height, rate)
    {
    }
    TRunPictures Pictures;
    TFilmWriter Writer;
};

template <typename TStep> bool FilmStep(std::string& error, TStep&& step)
{
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        error = "Not enough memory for the film";
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

void NoteFilmPass(void* film, const TGravonWorld& w)
{
    static_cast<TRunFilm*>(film)->Pictures.NotePass(w);
}

bool WriteFilmFrame(void* film, const TGravonWorld& w, std::string& error)
{
    auto* f = static_cast<TRunFilm*>(film);
    return FilmStep(error, [&] { f->Writer.Write(f->Pictures.Draw(w)); });
}

bool FinishFilm(void* film, std::string& error)
{
    return FilmStep(error, [&] { static_cast<TRunFilm*>(film)->Writer.Finish(); });
}

// The film that run(film=...) writes, opened (its temporary file made)
// before the run starts, in a capsule that run() drives. A film never
// finished leaves nothing under its name. None takes the runner's default.
py::capsule OpenFilm(const py::object& path, py::object size, py::object turn, py::object zoom,
    py::object numbers, py::object trails, py::object fps)
{
    const TFrameView defaults;
    if (size.is_none()) size = py::make_tuple(defaults.Width, defaults.Height);
    if (turn.is_none()) turn = py::make_tuple(0, 0, 0);
    if (zoom.is_none()) zoom = ExtendedScalar(defaults.Zoom);
    if (numbers.is_none()) numbers = py::bool_(defaults.Numbers);
    if (trails.is_none()) trails = py::bool_(false);
    if (fps.is_none()) fps = py::float_(DefaultFilmRate);
    const std::string name = PathOf(path);
    if (!FilmKindOf(name)) {
        throw py::value_error(
            std::string("a film's name ends in ") + FilmSuffixes + ", not '" + name + "'");
    }
    const TFrameView view = ViewOf(size, turn, zoom, numbers);
    if (!py::isinstance<py::bool_>(trails)) throw py::type_error("trails must be True or False");
    const long double rate = FiniteOf(fps, "fps");
    if (!(rate >= MinFilmRate && rate <= MaxFilmRate))
        throw py::value_error("fps must be from 0.001 to 1000");
    const bool keepTrails = trails.cast<bool>();
    NeedApplication();
    std::unique_ptr<TRunFilm> film;
    try {
        FileStep(path, [&](const std::string& file) {
            film = std::make_unique<TRunFilm>(file, view, keepTrails, static_cast<double>(rate));
        });
    } catch (const TGravonError& e) {
        throw py::value_error(std::string(e.what()) + ": " + name);
    }
    auto hooks = std::make_unique<TFilmHooks>(
        TFilmHooks { film.get(), &NoteFilmPass, &WriteFilmFrame, &FinishFilm });
    py::capsule capsule(hooks.get(), FilmHooksName, [](PyObject* o) {
        auto* h = static_cast<TFilmHooks*>(PyCapsule_GetPointer(o, FilmHooksName));
        delete static_cast<TRunFilm*>(h->Film);
        delete h;
    });
    hooks.release();
    film.release();
    return capsule;
}
#endif

} // namespace

PYBIND11_MODULE(_picture, m)
{
    m.doc() = "The pictures of kestrovane; GravonSet.picture() draws them.";
    py::options options;
    options.disable_function_signatures();
    DefFunction(m, "draw", &Draw,
        "The PNG of the gravon record's set as the window's view draws it, the\n"
        "bytes that kestrovane-run --frames writes for the same set and view.",
        py::arg("record"), py::arg("size"), py::arg("turn"), py::arg("zoom"), py::arg("numbers"));
#ifdef KESTROVANE_FILMS
    DefFunction(m, "open_film", &OpenFilm,
        "The film that GravonSet.run(film=...) writes, as kestrovane-run --film\n"
        "writes it, in a capsule that run() drives.",
        py::arg("path"), py::arg("size"), py::arg("turn"), py::arg("zoom"), py::arg("numbers"),
        py::arg("trails"), py::arg("fps"));
#endif
}

// The pictures of the package kestrovane, in a module of their own, so that
// the package imports where Qt is missing: the window's view of a set,
// drawn offscreen by the routine that draws the window and the runner's
// frames.

#include "Bindings.h"

#include "FrameView.h"
#include "GravonFile.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstring>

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

py::bytes Draw(const py::bytes& record, const py::object& size, const py::object& turn,
    const py::object& zoom, const py::object& numbers)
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
}

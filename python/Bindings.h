#pragma once

// What the registration files of the module share: the conversions between
// Python's values and the engine's, and the one way a signature is written.

#include <pybind11/pybind11.h>

#include "Errors.h"
#include "GravonFile.h"
#include "PythonSet.h"
#include "World.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace py = pybind11;

// One registration a class, called in this order by the module's entry.
void register_law(py::module_& m);
void register_floating_point_fault(py::module_& m);
void register_trace(py::module_& m);
void register_gravon_set(py::module_& m);
void register_archive(py::module_& m);
void register_functions(py::module_& m);

// A Law or its name; raises ValueError or TypeError for anything else.
TGravonLaw LawOf(const py::handle& law);

// Every real goes through numpy's longdouble: a Python float would round it
// to double on the way.
long double ExtendedOf(const py::handle& value, const char* what);
py::object ExtendedScalar(long double value);

// A whole number from least to most (2**63-1 unless told): an int or
// anything with __index__.
std::int64_t CountOf(const py::handle& value, const char* what, std::int64_t least,
    std::int64_t most = std::numeric_limits<std::int64_t>::max());

// The bytes of a str, bytes or os.PathLike path, as os.fsencode gives them.
std::string PathOf(const py::handle& path);

// Raises the OSError of the program's text, with errno and the file's name.
[[noreturn]] void RaiseFileError(const TFileError& e, const py::handle& path);

// A set made from a gravon record, at that pass count.
TPythonSet SetFromRecord(const TGravonFileRecord& record, std::int32_t timeCount = 0);

// A file step for Python, with the GIL released, as Python's own file calls
// do: a wait that a signal cut short goes on unless the signal's handler
// raised (Ctrl+C's KeyboardInterrupt); a failure raises the OSError of its text.
template <typename TStep> auto FileStep(const py::handle& path, TStep&& step)
{
    const std::string name = PathOf(path);
    for (;;) {
        try {
            py::gil_scoped_release released;
            return step(name);
        } catch (const TFileError& e) {
            if (e.Errno != EINTR) RaiseFileError(e, path);
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        }
    }
}

// The name of a value's type, for messages.
std::string TypeName(const py::handle& value);

// The C++ object of a bound class behind self. __new__ alone allocates one
// that no constructor has made, and that is refused too: "this GravonSet
// was never made: call GravonSet()".
template <typename T> T& ObjectOf(const py::handle& self, const char* name, const char* call)
{
    if (!py::isinstance<T>(self))
        throw py::type_error(std::string("a ") + name + " is needed, not " + TypeName(self));
    auto* instance = reinterpret_cast<py::detail::instance*>(self.ptr());
    if (!instance->get_value_and_holder().holder_constructed())
        throw py::type_error(
            std::string("this ") + name + " was never made: call " + call + ", not __new__ alone");
    return self.cast<T&>();
}

// The set behind self, refused while it is in a run or when __init__ never
// made it.
TPythonSet& SetOf(const py::handle& self);

// Raises what a run with these arguments would raise, and applies the law
// and the time step.
void StartRun(TPythonSet& s, const py::handle& law, const py::handle& dt);

// The first line of a docstring, made from the py::arg list, so that each
// signature is written once: inspect.signature, help() and the stub check
// all read it from there.
namespace Signature {

inline void Append(std::string& list, const std::string& parameter)
{
    if (!list.empty()) list += ", ";
    list += parameter;
}
inline void Add(std::string& list, const py::arg& a)
{
    Append(list, a.name);
}
inline void Add(std::string& list, const py::arg_v& a)
{
    Append(list, std::string(a.name) + "=" + py::repr(a.value).cast<std::string>());
}
inline void Add(std::string& list, const py::kw_only&)
{
    Append(list, "*");
}
// Other extras (return policies, keep_alive) name no parameter.
template <typename T> void Add(std::string&, const T&) { }

// name(parameters) and the "--" line that makes it __text_signature__.
template <typename... TExtra>
std::string Doc(const char* name, const char* self, const char* doc, const TExtra&... extra)
{
    std::string list = self;
    (Add(list, extra), ...);
    return std::string(name) + "(" + list + ")\n--\n\n" + doc;
}

} // namespace Signature

// A method, its docstring led by its signature.
template <typename TClass, typename TFunction, typename... TExtra>
void DefMethod(TClass& c, const char* name, TFunction&& f, const char* doc, const TExtra&... extra)
{
    c.def(name, std::forward<TFunction>(f), extra...,
        Signature::Doc(name, "self", doc, extra...).c_str());
}

template <typename TClass, typename TFunction, typename... TExtra>
void DefStatic(TClass& c, const char* name, TFunction&& f, const char* doc, const TExtra&... extra)
{
    c.def_static(name, std::forward<TFunction>(f), extra...,
        Signature::Doc(name, "", doc, extra...).c_str());
}

template <typename TFunction, typename... TExtra>
void DefFunction(
    py::module_& m, const char* name, TFunction&& f, const char* doc, const TExtra&... extra)
{
    m.def(name, std::forward<TFunction>(f), extra...,
        Signature::Doc(name, "", doc, extra...).c_str());
}

#include "Bindings.h"

#include <pybind11/numpy.h>

#include <cerrno>
#include <string_view>

std::string TypeName(const py::handle& value)
{
    return py::str(value.get_type().attr("__name__"));
}

long double ExtendedOf(const py::handle& value, const char* what)
{
    // numpy would read None as NaN and parse a str at its own precision.
    const bool number
        = !value.is_none() && !py::isinstance<py::str>(value) && !py::isinstance<py::bytes>(value);
    const auto array
        = number ? py::array_t<long double, py::array::forcecast>::ensure(value) : py::object();
    if (!array) {
        throw py::type_error(std::string(what) + " must be a real number, not " + TypeName(value)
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

std::int64_t CountOf(
    const py::handle& value, const char* what, std::int64_t least, std::int64_t most)
{
    // As range() takes its numbers: an int, a numpy integer, never a float.
    if (!PyIndex_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be an int, not " + TypeName(value));
    const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    const long long count = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (count == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || count < least || count > most) {
        const std::string top = most == std::numeric_limits<std::int64_t>::max()
            ? std::string("2**63-1")
            : std::to_string(most);
        throw py::value_error(std::string(what) + " must be between " + std::to_string(least)
            + " and " + top + ", not " + std::string(py::str(number)));
    }
    return count;
}

std::string PathOf(const py::handle& path)
{
    std::string name = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
    // The system reads a name up to its first NUL, so one inside it would
    // name another file; refused with os.open's own error.
    if (name.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return name;
}

void RaiseFileError(const TFileError& e, const py::handle& path)
{
    const std::string_view text = e.what();
    PyObject* type = PyExc_OSError;
    if (text == "File not found" || text == "Invalid filename")
        type = PyExc_FileNotFoundError;
    else if (text == "File access denied")
        type = PyExc_PermissionError;
    // As open() raises it: the program's text as strerror, beside errno
    // (None where the system reported none) and the name as a str or bytes.
    const py::object number = e.Errno != 0 ? py::object(py::int_(e.Errno)) : py::object(py::none());
    const py::object name = py::module_::import("os").attr("fspath")(path);
    const py::object error
        = py::reinterpret_borrow<py::object>(type)(number, py::str(e.what()), name);
    // OSError itself makes the subclass of its errno (FileExistsError...).
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

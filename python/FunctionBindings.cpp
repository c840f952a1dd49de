/*
 * Registers the module's plain functions: what DefineRunCheck adds, and format_number, which
 * passes its argument through ExtendedOf to FormatGeneral as a long double, never as a double.
 */
#include "Bindings.h"
#include "Runs.h"

#include "NumberFormat.h"

void register_functions(py::module_& m)
{
    DefineRunCheck(m);
    DefFunction(
        m, "format_number", [](const py::object& x) { return FormatGeneral(ExtendedOf(x, "x")); },
        "x in the program's general number format: rounded to 15 significant\n"
        "digits, trailing zeros dropped; fixed notation for 0 and magnitudes from\n"
        "0.0001 to below 1E15, else scientific (\"1E-5\", \"1.5E20\"); \"INF\", \"-INF\",\n"
        "\"NAN\". Pass a numpy.longdouble to format every bit of an extended value.",
        py::arg("x"));
}

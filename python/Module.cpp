// The compiled part of the package kestrovane: gravon sets, their runs and
// their files, on the engine of the program and of kestrovane-run.

#include "Bindings.h"

PYBIND11_MODULE(_kestrovane, m)
{
    m.doc() = "The compiled part of kestrovane; import kestrovane instead.";
    // Every docstring starts with its signature, made from its py::arg list.
    py::options options;
    options.disable_function_signatures();

    register_law(m);
    register_floating_point_fault(m);
    register_trace(m);
    register_gravon_set(m);
    register_archive(m);
    register_functions(m);
}

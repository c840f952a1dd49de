#pragma once

#include "Bindings.h"

// run() and trace() of GravonSet, and _check_run(), which asks what run()
// would refuse without running.
void DefineRunMethods(py::class_<TPythonSet>& c);
void DefineRunCheck(py::module_& m);

#include "Bindings.h"

#include "LawNames.h"

TGravonLaw LawOf(const py::handle& law)
{
    const std::string Choice = ": choose " + LawChoice() + ".";
    if (py::isinstance<TGravonLaw>(law)) {
        const TGravonLaw value = law.cast<TGravonLaw>();
        if (FindLaw(value) != nullptr) return value;
        // pybind11 makes a Law of any int, and Law(7) is none of the five.
        throw py::value_error("Unknown law " + std::to_string(static_cast<int>(value)) + Choice);
    }
    if (py::isinstance<py::str>(law)) {
        const std::string name = law.cast<std::string>();
        if (const TLawName* entry = FindLaw(name)) return entry->Law;
        throw py::value_error("Unknown law '" + name + "'" + Choice);
    }
    throw py::type_error("law must be a str or a kestrovane.Law, not " + TypeName(law));
}

void register_law(py::module_& m)
{
    py::enum_<TGravonLaw> law(m, "Law",
        "The law of a run. Wherever a law is asked for, its name as a str does too:\n"
        "\"E\", \"P\", \"SE\", \"SP\" or \"zero\". C = 1.924 and D = 2.25; A and B are the\n"
        "partner's parameters, d its distance.");
    for (const TLawName& entry : LawNames)
        law.value(entry.Name, entry.Law, entry.Formula);
    law.attr("__module__") = "kestrovane";
    // pybind11's own pickling makes the object with object.__new__, which
    // protocols 0 and 1 cannot do for this type: the interpreter aborts.
    // The law by its number serves every protocol.
    law.def("__reduce__", [](const py::object& self) {
        return py::make_tuple(self.get_type(), py::make_tuple(py::int_(self)));
    });
}

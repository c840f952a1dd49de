#pragma once

#include "World.h"

#include <array>
#include <string>
#include <string_view>

// Every law by the one name that the runner, the Python module and the
// tests give it, with its acceleration in plain text. A new law gets its
// line here.
struct TLawName {
    const char* Name;
    TGravonLaw Law;
    const char* Formula;
};

inline constexpr std::array<TLawName, 5> LawNames { {
    { "E", TGravonLaw::EGravons, "-A*B*exp(-B/d)/d^2 along the line from the partner" },
    { "P", TGravonLaw::PGravons, "+A*B*d^(B/d)*(1 - ln d)/d^2 along the line from the partner" },
    { "SE", TGravonLaw::SEGravons, "-A*B*exp(-B/s)*s'/(s^2*d), s = d + C*sin(D*d)" },
    { "SP", TGravonLaw::SPGravons, "+A*B*d^(B/s)*(s - d*ln(d)*s')/(s^2*d)" },
    { "zero", TGravonLaw::AcceleratZero, "no acceleration: straight lines" },
} };

// The entry of the law with this name, or nullptr.
const TLawName* FindLaw(std::string_view name);

// The entry of a law, or nullptr for a value that is none of them.
const TLawName* FindLaw(TGravonLaw law);

// The names as a choice for a message: "E, P, SE, SP or zero".
std::string LawChoice();

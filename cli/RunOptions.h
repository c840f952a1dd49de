#pragma once

#include "Errors.h"
#include "World.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

// What the command line asks for.
struct TRunOptions {
    bool Help = false;
    bool Version = false;
    std::string SetPath;
    TGravonLaw Law = TGravonLaw::EGravons;
    std::int64_t Passes = 1;
    std::optional<long double> Dt;
    std::string OutPath;
    std::optional<bool> ListVelocities;
    std::string TracePath;
    std::int64_t Every = 1;
};

// A command line that cannot be run; the text says what is wrong.
class TUsageError : public TGravonError {
public:
    using TGravonError::TGravonError;
};

// arguments starts with the program's name, as argv does. Throws TUsageError.
TRunOptions ParseRunOptions(const QStringList& arguments);

// The text of --help.
std::string RunnerHelpText();

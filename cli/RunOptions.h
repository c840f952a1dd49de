#pragma once

#include "Camera.h"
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
    std::string ArchivePath;
    std::int64_t Every = 1;
    // The threads the passes are shared among: the same results on any number.
    int Threads = 1;
    // --frames and --film: the folder of the pictures, the film, and how
    // they are drawn.
    std::string FramesPath;
    std::string FilmPath;
    double FilmRate = 30.0;
    bool Trails = false;
    int FrameWidth = DesignedViewWidth;
    int FrameHeight = DesignedViewHeight;
    long double TurnX = 0.0L, TurnY = 0.0L, TurnZ = 0.0L;
    long double Zoom = 120.0L;
    bool Numbers = false;
    // --replace-frames: the frames of an earlier run in the folder go first.
    bool ReplaceFrames = false;
};

// A command line that cannot be run; the text says what is wrong.
class TUsageError : public TGravonError {
public:
    using TGravonError::TGravonError;
};

// The command line as the parser takes it, byte for byte.
QStringList ArgumentsOf(int argc, char** argv);

// arguments starts with the program's name, as argv does. Throws TUsageError.
TRunOptions ParseRunOptions(const QStringList& arguments);

// The text of --help.
std::string RunnerHelpText();

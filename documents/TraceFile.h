#pragma once

#include "Errors.h"
#include "FileAccess.h"
#include "World.h"

#include <cstdint>
#include <optional>
#include <string>

// The trace CSV: a header line, then pass,slot,x,y,z,v,u,w for every present
// slot. The numbers carry 21 significant digits with '.', whatever the
// process locale, so that strtold reads back the very value of the world.
// The file is replaced safely: it takes the old one's place on Close, and
// a trace that fails or is never closed leaves the old file as it was.
class TTraceFile {
public:
    // Throws TFileError.
    explicit TTraceFile(const std::string& path);

    // A failed write throws nothing; Failed tells it, and Close reports it.
    void Write(const TGravonWorld& w, std::int64_t pass);
    bool Failed() const { return Failure.has_value(); }
    // Throws TFileError with the text of the first write that failed.
    void Close();

private:
    void Flush();

    TFileReplacement File;
    std::string Buffer;
    std::optional<TFileError> Failure;
};

// Writes value as d.ddddddddddddddddddddde±x, independent of the locale; a
// pseudo-denormal as the value that the arithmetic uses.
std::string TraceNumber(long double value);

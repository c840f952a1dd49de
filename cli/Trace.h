#pragma once

#include "World.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The trace CSV: a header line, then pass,slot,x,y,z,v,u,w for every present
// slot. The numbers carry 21 significant digits with '.', whatever the
// process locale, so that strtold reads back the very value of the world.
class TTraceFile {
public:
    // Creates or empties the file and writes the header. Throws TFileError.
    explicit TTraceFile(const std::string& path);
    ~TTraceFile();
    TTraceFile(const TTraceFile&) = delete;
    TTraceFile& operator=(const TTraceFile&) = delete;

    void Write(const TGravonWorld& w, std::int64_t pass);
    // Flushes and closes; a write that failed on the way throws TFileError.
    void Close();

private:
    std::string Path;
    std::FILE* File = nullptr;
};

// Writes value as d.ddddddddddddddddddddde±x, independent of the locale; a
// pseudo-denormal as the value that the arithmetic uses.
std::string TraceNumber(long double value);

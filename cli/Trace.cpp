/*
 * Writes the trace as CSV: the constructor creates the file with its header, Write adds a line per
 * present slot through TraceNumber, and Close, called once at the end, reports write errors that
 * Write leaves unchecked.
 */
#include "Trace.h"

#include "Errors.h"
#include "FileAccess.h"
#include "FloatingPoint.h"

#include <cerrno>
#include <charconv>

namespace {

// With the digit before the point this makes 21.
constexpr int TraceDigitsAfterPoint = 20;

} // namespace

std::string TraceNumber(long double value)
{
    // At most 29 characters are needed: sign, digit, point, 20 digits and e-4932.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ArithmeticValue(value),
        std::chars_format::scientific, TraceDigitsAfterPoint);
    return std::string(buffer, result.ptr);
}

TTraceFile::TTraceFile(const std::string& path)
    : Path(path)
{
    File = std::fopen(path.c_str(), "wb");
    if (File == nullptr) ThrowFileError(errno, Path);
    std::fputs("pass,slot,x,y,z,v,u,w\n", File);
}

TTraceFile::~TTraceFile()
{
    if (File != nullptr) std::fclose(File);
}

void TTraceFile::Write(const TGravonWorld& w, std::int64_t pass)
{
    const std::string passText = std::to_string(pass);
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        std::string line = passText + ',' + std::to_string(k);
        for (long double value : { w.X[k], w.Y[k], w.Z[k], w.V[k], w.U[k], w.W[k] })
            line += ',' + TraceNumber(value);
        line += '\n';
        std::fputs(line.c_str(), File);
    }
}

void TTraceFile::Close()
{
    const bool failed = std::ferror(File) != 0;
    const int error = errno;
    const bool closeFailed = std::fclose(File) != 0;
    // Cleared before the throw below, so that the destructor does not close the file again.
    File = nullptr;
    if (failed || closeFailed) ThrowFileError(closeFailed ? errno : error, Path);
}

/*
 * Formats the present slots of a pass as CSV rows in memory and hands them to a TFileReplacement
 * in large pieces. The first failed write is kept and stops later ones; Close flushes the rest,
 * then throws that failure or commits.
 */
#include "TraceFile.h"

#include "FloatingPoint.h"

#include <charconv>

namespace {

constexpr int TraceDigitsAfterPoint = 20;
// Lines are gathered so that a pass of a full set costs one write, not 48.
constexpr std::size_t BufferSize = 1 << 16;

} // namespace

std::string TraceNumber(long double value)
{
    // A finite value needs at most 29 characters: sign, digit, point, 20 digits and an exponent
    // such as e-4932.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ArithmeticValue(value),
        std::chars_format::scientific, TraceDigitsAfterPoint);
    return std::string(buffer, result.ptr);
}

TTraceFile::TTraceFile(const std::string& path)
    : File(path)
    , Buffer("pass,slot,x,y,z,v,u,w\n")
{
}

void TTraceFile::Write(const TGravonWorld& w, std::int64_t pass)
{
    const std::string passText = std::to_string(pass);
    for (int k = 1; k <= w.GravonCount; ++k) {
        if (!w.Present[k]) continue;
        Buffer += passText + ',' + std::to_string(k);
        for (long double value : { w.X[k], w.Y[k], w.Z[k], w.V[k], w.U[k], w.W[k] })
            Buffer += ',' + TraceNumber(value);
        Buffer += '\n';
    }
    if (Buffer.size() >= BufferSize) Flush();
}

void TTraceFile::Flush()
{
    if (!Failure) {
        try {
            File.Write(Buffer.data(), Buffer.size());
        } catch (const TFileError& e) {
            Failure = e;
        }
    }
    // Emptied after a failure too, so a long run does not pile up rows.
    Buffer.clear();
}

void TTraceFile::Close()
{
    Flush();
    if (Failure) throw *Failure;
    File.Commit();
}

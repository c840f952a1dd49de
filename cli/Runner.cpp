// kestrovane-run: runs a gravon set without a window.

#include "Errors.h"
#include "GravonFile.h"
#include "Listing.h"
#include "Progress.h"
#include "RunLoop.h"
#include "RunOptions.h"
#include "Trace.h"
#include "Version.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFault = 1;
constexpr int ExitUsageOrFile = 2;

void ReportFileError(const TFileError& e, const std::string& path)
{
    std::fprintf(stderr, "%s: %s\n", e.what(), path.c_str());
}

int Run(const TRunOptions& options)
{
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    w.StopFlag = true;
    try {
        WorldFromRecord(w, ReadGravonFile(options.SetPath));
    } catch (const TFileError& e) {
        ReportFileError(e, options.SetPath);
        return ExitUsageOrFile;
    }
    if (options.Dt) w.Dt = *options.Dt;
    w.Law = options.Law;

    std::unique_ptr<TTraceFile> trace;
    if (!options.TracePath.empty()) {
        try {
            trace = std::make_unique<TTraceFile>(options.TracePath);
        } catch (const TFileError& e) {
            ReportFileError(e, options.TracePath);
            return ExitUsageOrFile;
        }
    }

    int status = ExitSuccess;
    std::int64_t completed = 0;
    TProgressBar progress(options.Passes);
    if (options.Passes > 0) {
        try {
            w.StopFlag = false;
            RunLoop(w, w.TimeCount, [&] {
                ++completed;
                if (trace && completed % options.Every == 0) trace->Write(w, completed);
                progress.Update(completed);
                if (completed == options.Passes) w.StopFlag = true;
            });
        } catch (const TFloatingPointError& e) {
            // The faulted pass only advanced working copies; the saved values
            // that --out and --list give are those of the last completed pass.
            progress.Clear();
            std::fprintf(
                stderr, "pass %lld: %s\n", static_cast<long long>(completed + 1), e.what());
            status = ExitFault;
        }
        w.StopFlag = true;
    }
    progress.Clear();

    if (trace) {
        try {
            trace->Close();
        } catch (const TFileError& e) {
            ReportFileError(e, options.TracePath);
            status = ExitUsageOrFile;
        }
    }
    if (!options.OutPath.empty()) {
        try {
            WriteGravonFile(options.OutPath, RecordFromWorld(w));
        } catch (const TFileError& e) {
            ReportFileError(e, options.OutPath);
            status = ExitUsageOrFile;
        }
    }
    if (options.ListVelocities) std::fputs(ListingText(w, *options.ListVelocities).c_str(), stdout);
    return status;
}

QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    TRunOptions options;
    try {
        options = ParseRunOptions(Arguments(argc, argv));
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "%s\nTry 'kestrovane-run --help' for the options.\n", e.what());
        return ExitUsageOrFile;
    }
    if (options.Help) {
        std::fputs(RunnerHelpText().c_str(), stdout);
        return ExitSuccess;
    }
    if (options.Version) {
        std::puts("kestrovane-run " KESTROVANE_VERSION);
        return ExitSuccess;
    }
    return Run(options);
}

// kestrovane-run: runs a gravon set without a window.

#include "ArchiveFile.h"
#include "Errors.h"
#include "FileAccess.h"
#include "FilmFile.h"
#include "Frames.h"
#include "GravonFile.h"
#include "Listing.h"
#include "Outputs.h"
#include "Progress.h"
#include "RunLoop.h"
#include "RunOptions.h"
#include "RunPictures.h"
#include "TraceFile.h"
#include "Version.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFault = 1;
constexpr int ExitUsageOrFile = 2;
// As the shell reports a program that a signal ended.
constexpr int ExitSignalBase = 128;

volatile std::sig_atomic_t StopSignal = 0;

void NoteStopSignal(int signal)
{
    StopSignal = signal;
}

// Ctrl+C, a polite kill and a closed terminal end the run after its current
// pass, and the outputs are written whole, so that no temporary file stays
// behind. A signal that the program was started with ignored stays ignored,
// as the shell meant. A reader that goes away is a write error like any
// other, reported with the output that failed, not a silent end.
void CatchStopSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    for (int signal : { SIGHUP, SIGINT, SIGTERM }) {
        struct sigaction old;
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action { };
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

void ReportFileError(const TFileError& e, const std::string& path)
{
    std::fprintf(stderr, "%s: %s\n", e.what(), path.c_str());
}

// Standard output that does not take the text (a full disk, a closed
// descriptor) fails like any file, with the error of the failing step.
bool PrintOut(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return true;
    const int error = errno;
    std::fprintf(stderr, "%s: standard output\n", FileErrorText(error, "-").c_str());
    return false;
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

    std::optional<TTraceFile> trace;
    if (!options.TracePath.empty()) {
        try {
            trace.emplace(options.TracePath);
        } catch (const TFileError& e) {
            ReportFileError(e, options.TracePath);
            return ExitUsageOrFile;
        }
    }

    // The archive starts with the set as the run starts.
    std::optional<TArchiveWriter> archive;
    if (!options.ArchivePath.empty()) {
        try {
            archive.emplace(options.ArchivePath, w.Law);
            archive->Write(w, 0);
        } catch (const TFileError& e) {
            ReportFileError(e, options.ArchivePath);
            return ExitUsageOrFile;
        }
    }

    int status = ExitSuccess;
    std::unique_ptr<QGuiApplication> gui;
    std::optional<TRunPictures> pictures;
    std::optional<TFrameWriter> frames;
    std::optional<TFilmWriter> film;
    // A step of the frames that fails ends the run; the other outputs are
    // still written, as after a fault, the first frame's failure included.
    auto framesStep = [&](auto&& step) {
        try {
            step();
            return true;
        } catch (const TGravonError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = ExitUsageOrFile;
            return false;
        }
    };
    // A snapshot that cannot be written ends the run, as a frame does.
    auto writeSnapshot = [&](std::int64_t pass) {
        try {
            archive->Write(w, pass);
            return true;
        } catch (const TFileError& e) {
            ReportFileError(e, options.ArchivePath);
            status = ExitUsageOrFile;
            return false;
        }
    };
    // A step of the film that fails loses the film, which could not be
    // finished, and ends the run as a frame does.
    auto filmStep = [&](auto&& step) {
        try {
            step();
            return true;
        } catch (const TGravonError& e) {
            std::fprintf(stderr, "%s: %s\n", e.what(), options.FilmPath.c_str());
            film.reset();
            status = ExitUsageOrFile;
            return false;
        }
    };
    // The frames and the film show the same picture of each pass that is due.
    auto writePictures = [&] {
        const QImage& picture = pictures->Draw(w);
        if (frames && !framesStep([&] { frames->Write(picture); })) return false;
        return !film || filmStep([&] { film->Write(picture); });
    };
    bool running = true;
    if (!options.FramesPath.empty() || !options.FilmPath.empty()) {
        gui = StartOffscreenGui();
        running = framesStep([&] {
            pictures.emplace(TFrameView { options.FrameWidth, options.FrameHeight, options.TurnX,
                                 options.TurnY, options.TurnZ, options.Zoom, options.Numbers },
                options.Trails);
            if (options.FramesPath.empty()) return;
            frames.emplace(options);
            if (options.ReplaceFrames) frames->RemoveOldFrames();
        });
        if (running && !options.FilmPath.empty()) {
            running = filmStep([&] {
                film.emplace(
                    options.FilmPath, options.FrameWidth, options.FrameHeight, options.FilmRate);
            });
        }
        running = running && writePictures();
    }

    std::int64_t completed = 0;
    TProgressBar progress(options.Passes);
    if (running && options.Passes > 0 && StopSignal == 0) {
        try {
            w.StopFlag = false;
            RunLoop(
                w, w.TimeCount,
                [&] {
                    ++completed;
                    const bool due = completed % options.Every == 0;
                    // An output that fails ends the run there.
                    if (trace && due) {
                        trace->Write(w, completed);
                        if (trace->Failed()) w.StopFlag = true;
                    }
                    if (archive && due && !writeSnapshot(completed)) w.StopFlag = true;
                    if (pictures) pictures->NotePass(w);
                    if (pictures && due && !writePictures()) w.StopFlag = true;
                    progress.Update(completed);
                    if (completed == options.Passes || StopSignal != 0) w.StopFlag = true;
                },
                options.Threads);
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
    if (StopSignal != 0) {
        std::fprintf(stderr, "%s: stopped after pass %lld\n", ::strsignal(StopSignal),
            static_cast<long long>(completed));
    }

    if (frames) framesStep([&] { frames->Finish(); });
    // A film that a fault or a signal ended is finished as it stands, so that
    // it plays: its last frame is the last whole pass's that was due.
    if (film) filmStep([&] { film->Finish(); });
    if (trace) {
        try {
            trace->Close();
        } catch (const TFileError& e) {
            ReportFileError(e, options.TracePath);
            status = ExitUsageOrFile;
        }
    }
    if (archive) {
        try {
            archive->Close();
        } catch (const TFileError& e) {
            ReportFileError(e, options.ArchivePath);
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
    if (options.ListVelocities && !PrintOut(ListingText(w, *options.ListVelocities)))
        status = ExitUsageOrFile;
    return status;
}

int RunCommandLine(int argc, char** argv)
{
    TRunOptions options;
    try {
        options = ParseRunOptions(ArgumentsOf(argc, argv));
        if (options.Help) return PrintOut(RunnerHelpText()) ? ExitSuccess : ExitUsageOrFile;
        if (options.Version)
            return PrintOut("kestrovane-run " KESTROVANE_VERSION "\n") ? ExitSuccess
                                                                       : ExitUsageOrFile;
        CheckOutputsStandApart(options);
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "%s\nTry 'kestrovane-run --help' for the options.\n", e.what());
        return ExitUsageOrFile;
    } catch (const TFileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return ExitUsageOrFile;
    }
    try {
        return Run(options);
    } catch (const std::bad_alloc&) {
        std::fputs("Not enough memory for the run.\n", stderr);
        return ExitUsageOrFile;
    }
}

} // namespace

int main(int argc, char** argv)
{
    CatchStopSignals();
    const int status = RunCommandLine(argc, argv);
    // A stop asked for by a signal is what the caller learns, whatever came after.
    return StopSignal != 0 ? ExitSignalBase + StopSignal : status;
}

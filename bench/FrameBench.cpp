// frame_bench: what a frame of a run costs, drawing, encoding and writing
// included, at the runner's default size and at 1920x1080: with PNG's
// general settings and a safe write per frame (as frames were written
// before), with the view's own PNG writer and one sync a second, and with
// trails and numbers; a frame of a film of each kind; each against the time
// of one pass of the example cloud under E.
//
// Usage: frame_bench [frames] [folder on the disk to measure]

#include "DesignFonts.h"
#include "FileAccess.h"
#include "FilmFile.h"
#include "GravonFile.h"
#include "PictureFile.h"
#include "RunLoop.h"
#include "SceneDrawing.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

// Passes between two frames, as --every would give.
constexpr int PassesPerFrame = 10;

struct TSize {
    const char* Name;
    int Width, Height;
    // The goals for a whole frame and for a frame of an H.264 film, in
    // milliseconds; none for the film where it is 0.
    double GoalMs;
    double FilmGoalMs;
};

TGravonWorld Cloud()
{
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    WorldFromRecord(w, ReadGravonFile(EXAMPLES_DIR "/Cloud48.ulv"));
    w.Law = TGravonLaw::EGravons;
    return w;
}

double MsPerPass(int passes)
{
    TGravonWorld w = Cloud();
    std::int32_t count = 0;
    const auto start = TClock::now();
    for (int i = 0; i < passes; ++i)
        count = RunPass(w, count);
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count() / passes;
}

// The mean cost of frame(), called after every PassesPerFrame passes of the
// cloud; the passes themselves are not counted, finish() is.
double MsPerFrame(int frames, const std::function<void(const TGravonWorld&)>& frame,
    const std::function<void()>& finish)
{
    TGravonWorld w = Cloud();
    std::int32_t count = 0;
    TClock::duration spent {};
    for (int i = 0; i < frames; ++i) {
        for (int p = 0; p < PassesPerFrame; ++p)
            count = RunPass(w, count);
        const auto start = TClock::now();
        frame(w);
        spent += TClock::now() - start;
    }
    const auto start = TClock::now();
    finish();
    spent += TClock::now() - start;
    return std::chrono::duration<double, std::milli>(spent).count() / frames;
}

std::string FrameName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", index);
    return name;
}

struct TView {
    TViewCanvas Canvas;
    TCamera Camera;
    TTrails Trails;

    explicit TView(const TSize& size)
    {
        Canvas.Font = WindowFont();
        ResizeCanvas(Canvas, size.Width, size.Height);
        UpdateViewCenter(Camera, size.Width, size.Height);
        Camera.Teta = 0.5L;
        Camera.Phi = 0.3L;
        Camera.Zoom = 90.0L;
    }
};

void MeasureSize(const TSize& size, int frames, const std::string& folder, double passMs)
{
    std::printf("\n%s (%dx%d), %d frames, one every %d passes\n", size.Name, size.Width,
        size.Height, frames, PassesPerFrame);
    auto report = [&](const char* what, double ms) {
        std::printf("  %-44s %8.3f ms  %7.1f passes\n", what, ms, ms / passMs);
    };

    TView drawOnly(size);
    report("draw",
        MsPerFrame(
            frames,
            [&](const TGravonWorld& w) { DrawGravons(drawOnly.Canvas, w, drawOnly.Camera, false); },
            [] {}));

    TView withTrails(size);
    report("draw with trails and numbers",
        MsPerFrame(
            frames,
            [&](const TGravonWorld& w) {
                RecordTrails(withTrails.Trails, w);
                DrawGravons(withTrails.Canvas, w, withTrails.Camera, true, &withTrails.Trails);
            },
            [] {}));

    TView general(size);
    int index = 0;
    report("draw + general PNG + fsync a frame",
        MsPerFrame(
            frames,
            [&](const TGravonWorld& w) {
                DrawGravons(general.Canvas, w, general.Camera, false);
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                general.Canvas.Image.save(&buffer, "PNG");
                ReplaceFileContents(folder + "/" + FrameName(index++), bytes.constData(),
                    static_cast<std::size_t>(bytes.size()));
            },
            [] {}));

    const auto ours = [&](bool trails, bool numbers) {
        TView view(size);
        TFolderWriter files(folder);
        int next = 0;
        return MsPerFrame(
            frames,
            [&](const TGravonWorld& w) {
                if (trails) RecordTrails(view.Trails, w);
                DrawGravons(view.Canvas, w, view.Camera, numbers, trails ? &view.Trails : nullptr);
                const std::string png = PngOfPicture(view.Canvas.Image);
                files.Write(FrameName(next++), png.data(), png.size());
            },
            [&] { files.Finish(); });
    };
    const double frameMs = ours(false, false);
    report("draw + our PNG + a sync a second", frameMs);
    report("  the same with trails and numbers", ours(true, true));
    std::printf(
        "  goal: a frame <= %.1f ms: %s\n", size.GoalMs, frameMs <= size.GoalMs ? "met" : "MISSED");

    const auto film = [&](const char* name) {
        TView view(size);
        TFilmWriter writer(folder + "/" + name, size.Width, size.Height, DefaultFilmRate);
        return MsPerFrame(
            frames,
            [&](const TGravonWorld& w) {
                DrawGravons(view.Canvas, w, view.Camera, false);
                writer.Write(view.Canvas.Image);
            },
            [&] { writer.Finish(); });
    };
    const double h264Ms = film("bench.mp4");
    report("draw + a frame of an H.264 film (one core)", h264Ms);
    report("draw + a frame of a VP9 film", film("bench.webm"));
    report("draw + a frame of a lossless FFV1 film", film("bench.mkv"));
    if (size.FilmGoalMs > 0.0)
        std::printf("  goal: an H.264 film frame <= %.1f ms: %s\n", size.FilmGoalMs,
            h264Ms <= size.FilmGoalMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    std::string folder
        = (argc > 2 ? std::string(argv[2]) : std::string(".")) + "/frame-bench-XXXXXX";
    if (frames <= 0 || ::mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "usage: frame_bench [frames > 0] [writable folder]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    UseDesignFonts();

    const double passMs = MsPerPass(2000);
    std::printf("one pass of the example cloud under E: %.4f ms\n", passMs);
    const TSize sizes[]
        = { { "the runner's default", DesignedViewWidth, DesignedViewHeight, 0.6, 0.0 },
              { "full HD", 1920, 1080, 10.0, 8.0 } };
    for (const TSize& size : sizes)
        MeasureSize(size, frames, folder, passMs);
    std::filesystem::remove_all(folder);
    return 0;
}

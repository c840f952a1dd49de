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

#include <time.h>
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

// Milliseconds of the clock on the wall and of this thread's processor time:
// on a busy machine the first grows with the others' work, the second far less.
struct TCost {
    double WallMs = 0.0;
    double CpuMs = 0.0;
};

double ThreadCpuMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The cost of work(), added up over calls.
class TMeter {
public:
    void Measure(const std::function<void()>& work)
    {
        const auto wall = TClock::now();
        const double cpu = ThreadCpuMs();
        work();
        Cost.CpuMs += ThreadCpuMs() - cpu;
        Cost.WallMs += std::chrono::duration<double, std::milli>(TClock::now() - wall).count();
    }
    TCost Per(int count) const { return { Cost.WallMs / count, Cost.CpuMs / count }; }

private:
    TCost Cost;
};

TCost PassCost(int passes)
{
    TGravonWorld w = Cloud();
    std::int32_t count = 0;
    TMeter meter;
    meter.Measure([&] {
        for (int i = 0; i < passes; ++i)
            count = RunPass(w, count);
    });
    return meter.Per(passes);
}

// The mean cost of frame(), called after every PassesPerFrame passes of the
// cloud; the passes themselves are not counted, finish() is.
TCost FrameCost(int frames, const std::function<void(const TGravonWorld&)>& frame,
    const std::function<void()>& finish)
{
    TGravonWorld w = Cloud();
    std::int32_t count = 0;
    TMeter meter;
    for (int i = 0; i < frames; ++i) {
        for (int p = 0; p < PassesPerFrame; ++p)
            count = RunPass(w, count);
        meter.Measure([&] { frame(w); });
    }
    meter.Measure(finish);
    return meter.Per(frames);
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

void MeasureSize(const TSize& size, int frames, const std::string& folder, const TCost& pass)
{
    std::printf("\n%s (%dx%d), %d frames, one every %d passes\n", size.Name, size.Width,
        size.Height, frames, PassesPerFrame);
    std::printf("  %-44s %9s %9s %8s\n", "", "wall ms", "cpu ms", "passes");
    auto report = [&](const char* what, const TCost& cost) {
        std::printf(
            "  %-44s %9.3f %9.3f %8.1f\n", what, cost.WallMs, cost.CpuMs, cost.CpuMs / pass.CpuMs);
    };
    const auto verdict = [](const char* goal, double limit, const TCost& cost) {
        std::printf("  goal: %s <= %.1f ms of one core: %s\n", goal, limit,
            cost.CpuMs <= limit ? "met" : "MISSED");
    };

    TView drawOnly(size);
    report("draw",
        FrameCost(
            frames,
            [&](const TGravonWorld& w) { DrawGravons(drawOnly.Canvas, w, drawOnly.Camera, false); },
            [] {}));

    TView withTrails(size);
    report("draw with trails and numbers",
        FrameCost(
            frames,
            [&](const TGravonWorld& w) {
                RecordTrails(withTrails.Trails, w);
                DrawGravons(withTrails.Canvas, w, withTrails.Camera, true, &withTrails.Trails);
            },
            [] {}));

    TView general(size);
    int index = 0;
    report("draw + general PNG + fsync a frame",
        FrameCost(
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
        return FrameCost(
            frames,
            [&](const TGravonWorld& w) {
                if (trails) RecordTrails(view.Trails, w);
                DrawGravons(view.Canvas, w, view.Camera, numbers, trails ? &view.Trails : nullptr);
                const std::string png = PngOfPicture(view.Canvas.Image);
                files.Write(FrameName(next++), png.data(), png.size());
            },
            [&] { files.Finish(); });
    };
    const TCost frameCost = ours(false, false);
    report("draw + our PNG + a sync a second", frameCost);
    report("  the same with trails and numbers", ours(true, true));
    verdict("a frame", size.GoalMs, frameCost);

    const auto film = [&](const char* name) {
        TView view(size);
        TFilmWriter writer(folder + "/" + name, size.Width, size.Height, DefaultFilmRate);
        return FrameCost(
            frames,
            [&](const TGravonWorld& w) {
                DrawGravons(view.Canvas, w, view.Camera, false);
                writer.Write(view.Canvas.Image);
            },
            [&] { writer.Finish(); });
    };
    const TCost h264Cost = film("bench.mp4");
    report("draw + a frame of an H.264 film (one core)", h264Cost);
    report("draw + a frame of a VP9 film", film("bench.webm"));
    report("draw + a frame of a lossless FFV1 film", film("bench.mkv"));
    if (size.FilmGoalMs > 0.0) verdict("an H.264 film frame", size.FilmGoalMs, h264Cost);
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

    const TCost pass = PassCost(2000);
    std::printf("one pass of the example cloud under E: %.4f ms (wall %.4f ms); frames are "
                "counted in passes of processor time\n",
        pass.CpuMs, pass.WallMs);
    const TSize sizes[]
        = { { "the runner's default", DesignedViewWidth, DesignedViewHeight, 0.6, 0.0 },
              { "full HD", 1920, 1080, 10.0, 8.0 } };
    for (const TSize& size : sizes)
        MeasureSize(size, frames, folder, pass);
    std::filesystem::remove_all(folder);
    return 0;
}

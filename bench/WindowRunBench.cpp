// window_run_bench: passes per second of a run in the main window, with the
// view drawn and the listing refreshed after every pass, against the same
// run without a window (the loop kestrovane-run runs), and the window's run
// once more with the trails shown.
//
// Usage: window_run_bench [seconds] [path of kestrovane-run]

#include "Dialogs.h"
#include "GravonFile.h"
#include "LocalPaths.h"
#include "MainForm.h"
#include "RunLoop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <cstdio>

namespace {

// Five fixed gravons on the axes and 43 moving ones on a 4 x 4 x 3 lattice
// (one site left empty) half a unit apart, away from the fixed ones.
TGravonWorld FullSet()
{
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    w.Dt = 0.0001L;
    w.AnnDistance = 0.01L;
    w.AnnEnabled = false;
    const long double fixed[FixedSlotCount][3]
        = { { 0, 0, 0 }, { 3, 0, 0 }, { -3, 0, 0 }, { 0, 3, 0 }, { 0, -3, 0 } };
    int slot = 1;
    for (const auto& p : fixed) {
        w.X[slot] = p[0];
        w.Y[slot] = p[1];
        w.Z[slot] = p[2];
        ++slot;
    }
    for (int i = 0; i < 4 && slot <= MaxGravonCount; ++i)
        for (int j = 0; j < 4 && slot <= MaxGravonCount; ++j)
            for (int k = 0; k < 3 && slot <= MaxGravonCount; ++k) {
                w.X[slot] = -0.75L + 0.5L * i;
                w.Y[slot] = -0.75L + 0.5L * j;
                w.Z[slot] = 0.25L + 0.5L * k;
                ++slot;
            }
    for (int s = 1; s <= MaxGravonCount; ++s) {
        w.Present[s] = true;
        w.A[s] = 1.0L;
        w.B[s] = 1.0L;
        SyncSlotCopies(w, s);
    }
    return w;
}

struct TMeasure {
    std::int64_t Passes = 0;
    double Seconds = 0.0;
    double Rate() const { return Seconds > 0.0 ? Passes / Seconds : 0.0; }
    void Add(const TMeasure& m)
    {
        Passes += m.Passes;
        Seconds += m.Seconds;
    }
};

constexpr int Rounds = 3;
constexpr double WarmUpSeconds = 0.5;

// The loop kestrovane-run runs: the engine and a counting after-pass.
TMeasure HeadlessRun(const TGravonWorld& set, double seconds)
{
    TGravonWorld w = set;
    w.StopFlag = false;
    TMeasure m;
    QElapsedTimer clock;
    clock.start();
    const auto limit = static_cast<qint64>(seconds * 1e9);
    RunLoop(w, 0, [&] {
        ++m.Passes;
        if (clock.nsecsElapsed() >= limit) w.StopFlag = true;
    });
    m.Seconds = clock.nsecsElapsed() / 1e9;
    return m;
}

// The real window: Open loads the set, Go starts the run and a timer clicks
// Go again to stop it.
TMeasure WindowRun(const QString& setPath, double seconds, QStringList& errors, bool trails)
{
    TProgramState state;
    TMainForm form(state);
    form.show();
    Dialogs().ChooseOpenFile = [&](QWidget*) { return setPath; };
    Dialogs().ShowError = [&](QWidget*, const QString& text) { errors << text; };
    form.Open1->trigger();
    form.ShowList->setChecked(true);
    if (trails) form.ShowTrails->trigger();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    TMeasure m;
    QElapsedTimer clock;
    QTimer::singleShot(static_cast<int>(seconds * 1000), form.Go, [&] { form.Go->click(); });
    const std::int32_t start = state.World.TimeCount;
    clock.start();
    form.Go->click();
    m.Seconds = clock.nsecsElapsed() / 1e9;
    m.Passes = state.World.TimeCount - start;
    return m;
}

// The real runner binary for as many passes as the headless loop ran.
TMeasure RunnerBinary(const QString& runner, const QString& setPath, std::int64_t passes)
{
    TMeasure m;
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(runner,
        { QStringLiteral("--law"), QStringLiteral("E"), QStringLiteral("--passes"),
            QString::number(passes), setPath });
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return m;
    m.Seconds = clock.nsecsElapsed() / 1e9;
    m.Passes = passes;
    return m;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrovane-bench"));
    // Open rewrites the start file: keep it out of the user's own folder.
    QStandardPaths::setTestModeEnabled(true);

    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 3.0;
    QString runner = argc > 2
        ? QString::fromLocal8Bit(argv[2])
        : QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("kestrovane-run"));

    QTemporaryDir folder;
    const QString setPath = folder.filePath(QStringLiteral("full48.ulv"));
    const TGravonWorld set = FullSet();
    WriteGravonFile(LocalPath(setPath), RecordFromWorld(set));

    // Rounds alternate, so that a change in the machine's load falls on
    // both sides alike.
    QStringList errors;
    TMeasure window, headless, trails;
    std::printf("full 48-slot set, E law, Show Listing ticked, %d rounds of %.1f s each\n", Rounds,
        seconds);
    // The first run of a window loads fonts and fills caches; it is not counted.
    WindowRun(setPath, WarmUpSeconds, errors, false);
    WindowRun(setPath, WarmUpSeconds, errors, true);
    HeadlessRun(set, WarmUpSeconds);
    for (int round = 1; round <= Rounds; ++round) {
        const TMeasure w = WindowRun(setPath, seconds, errors, false);
        const TMeasure h = HeadlessRun(set, seconds);
        const TMeasure t = WindowRun(setPath, seconds, errors, true);
        std::printf("round %d: window %8.0f passes/s, headless %8.0f passes/s, ratio %.3f; "
                    "with trails %8.0f passes/s, ratio to the window %.3f\n",
            round, w.Rate(), h.Rate(), h.Rate() > 0.0 ? w.Rate() / h.Rate() : 0.0, t.Rate(),
            w.Rate() > 0.0 ? t.Rate() / w.Rate() : 0.0);
        window.Add(w);
        headless.Add(h);
        trails.Add(t);
    }
    std::printf("window   : %9lld passes in %7.3f s = %8.0f passes/s\n",
        static_cast<long long>(window.Passes), window.Seconds, window.Rate());
    std::printf("headless : %9lld passes in %7.3f s = %8.0f passes/s\n",
        static_cast<long long>(headless.Passes), headless.Seconds, headless.Rate());
    std::printf("trails   : %9lld passes in %7.3f s = %8.0f passes/s\n",
        static_cast<long long>(trails.Passes), trails.Seconds, trails.Rate());
    if (QFileInfo(runner).isExecutable()) {
        const TMeasure binary = RunnerBinary(runner, setPath, headless.Passes / Rounds);
        if (binary.Passes > 0)
            std::printf("runner   : %9lld passes in %7.3f s = %8.0f passes/s\n",
                static_cast<long long>(binary.Passes), binary.Seconds, binary.Rate());
    }
    for (const QString& e : errors)
        std::printf("error box: %s\n", qPrintable(e));
    const double ratio = headless.Rate() > 0.0 ? window.Rate() / headless.Rate() : 0.0;
    std::printf("ratio window / headless: %.3f (goal at least 0.800)\n", ratio);
    const double trailsRatio = window.Rate() > 0.0 ? trails.Rate() / window.Rate() : 0.0;
    std::printf("ratio with trails / window: %.3f (goal at least 0.900)\n", trailsRatio);

    // The lattice hardly moves in a few seconds, so its trails are short; the
    // example cloud at its Dt of 0.01 draws long ones across the view.
    const QString cloud = QStringLiteral(EXAMPLES_DIR "/Cloud48.ulv");
    TMeasure plainCloud, trailsCloud;
    for (int round = 1; round <= Rounds; ++round) {
        const TMeasure w = WindowRun(cloud, seconds, errors, false);
        const TMeasure t = WindowRun(cloud, seconds, errors, true);
        std::printf("cloud round %d: window %8.0f passes/s, with trails %8.0f passes/s, "
                    "ratio %.3f\n",
            round, w.Rate(), t.Rate(), w.Rate() > 0.0 ? t.Rate() / w.Rate() : 0.0);
        plainCloud.Add(w);
        trailsCloud.Add(t);
    }
    std::printf("cloud ratio with trails / window: %.3f (goal at least 0.900)\n",
        plainCloud.Rate() > 0.0 ? trailsCloud.Rate() / plainCloud.Rate() : 0.0);
    return errors.isEmpty() ? 0 : 1;
}

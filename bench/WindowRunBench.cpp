// window_run_bench: passes per second of a run in the main window, with the
// view drawn and the listing refreshed as the run goes, against the same
// run without a window (the loop kestrovane-run runs), for the full set and
// a two-gravon set with the listing shown and not, with how late the window
// handles its events during its runs; then the window's run
// with the time label counting against the same run without it, and the
// window's run with the trails shown against the same run without them.
//
// Usage: window_run_bench [--real-display] [--rounds N] [--window-only]
//                         [seconds] [path of kestrovane-run]
//
// Without --real-display the window lives on the offscreen platform, which
// draws into memory and never waits for a server. With it the window shows on
// the X server of $DISPLAY (Xvfb with a window manager, or a desktop), where
// every frame's drawing and listing goes through the server as the user's
// would. Rounds alternate the two sides; on a machine whose load changes, the
// median of the rounds' ratios is the figure to read. --window-only stops
// after the window's runs against the headless loop.

#include "Dialogs.h"
#include "GravonFile.h"
#include "LocalPaths.h"
#include "MainForm.h"
#include "PassThreads.h"
#include "RunLoop.h"
#include "TestSets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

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

// Two moving gravons at x = +1 and -1 that attract each other.
TGravonWorld PairSet()
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons);
    PutGravon(w, 6, 1.0L, 1.0L, 1.0L, 0.0L, 0.0L);
    PutGravon(w, 7, 1.0L, 1.0L, -1.0L, 0.0L, 0.0L);
    return w;
}

struct TMeasure {
    std::int64_t Passes = 0;
    double Seconds = 0.0;
    // In the window: how late a timer's events were handled during the run,
    // as any event is, a click on Stop or a key in a field.
    int Waits = 0;
    double WaitSumMs = 0.0, WaitMaxMs = 0.0;
    double Rate() const { return Seconds > 0.0 ? Passes / Seconds : 0.0; }
    void Add(const TMeasure& m)
    {
        Passes += m.Passes;
        Seconds += m.Seconds;
        Waits += m.Waits;
        WaitSumMs += m.WaitSumMs;
        WaitMaxMs = std::max(WaitMaxMs, m.WaitMaxMs);
    }
};

void PrintTotal(const char* name, const TMeasure& m)
{
    std::printf("%-9s: %9lld passes in %7.3f s = %8.0f passes/s\n", name,
        static_cast<long long>(m.Passes), m.Seconds, m.Rate());
}

int Rounds = 5;
constexpr double WarmUpSeconds = 0.5;

double Ratio(const TMeasure& a, const TMeasure& b)
{
    return b.Rate() > 0.0 ? a.Rate() / b.Rate() : 0.0;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// On a real display the window is mapped some time after show(); a run
// before that would draw nothing.
bool WaitUntilExposed(QWidget& window)
{
    QElapsedTimer clock;
    clock.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
        if (clock.elapsed() > 10000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The window's run takes as many threads as it may, up to 4; the runs it is
// held against take as many, so that the ratio is the window's own cost.
int Threads()
{
    return PassThreadCount(std::nullopt, WindowThreadCount());
}

// The loop kestrovane-run runs: the engine and a counting after-pass.
TMeasure HeadlessRun(const TGravonWorld& set, double seconds)
{
    TGravonWorld w = set;
    w.StopFlag = false;
    TMeasure m;
    QElapsedTimer clock;
    clock.start();
    const auto limit = static_cast<qint64>(seconds * 1e9);
    RunLoop(
        w, 0,
        [&] {
            ++m.Passes;
            if (clock.nsecsElapsed() >= limit) w.StopFlag = true;
        },
        Threads());
    m.Seconds = clock.nsecsElapsed() / 1e9;
    return m;
}

// The real window: Open loads the set, Go starts the run and a timer clicks
// Go again to stop it.
TMeasure WindowRun(const QString& setPath, double seconds, QStringList& errors,
    bool showTime = false, bool trails = false, bool listing = true)
{
    TProgramState state;
    TMainForm form(state);
    form.show();
    if (!WaitUntilExposed(form)) errors << QStringLiteral("the window was never shown");
    Dialogs().ChooseOpenFile = [&](QWidget*) { return setPath; };
    Dialogs().ShowError = [&](QWidget*, const QString& text) { errors << text; };
    // The window's controls, by their design names.
    auto* go = form.findChild<QPushButton*>(QStringLiteral("Go"));
    form.findChild<QAction*>(QStringLiteral("Open1"))->trigger();
    form.findChild<QCheckBox*>(QStringLiteral("ShowList"))->setChecked(listing);
    // As a double-click on the label switches it.
    form.ShowTime = showTime;
    if (trails) form.findChild<QAction*>(QStringLiteral("ShowTrails"))->trigger();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    TMeasure m;
    QElapsedTimer clock;
    QTimer::singleShot(static_cast<int>(seconds * 1000), go, [&] { go->click(); });
    // Every few milliseconds a timer that notes how late it comes.
    constexpr qint64 probeNs = 5000000;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setSingleShot(true);
    qint64 due = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double lateMs = (clock.nsecsElapsed() - due) / 1e6;
        ++m.Waits;
        m.WaitSumMs += lateMs;
        m.WaitMaxMs = std::max(m.WaitMaxMs, lateMs);
        due = clock.nsecsElapsed() + probeNs;
        probe.start(static_cast<int>(probeNs / 1000000));
    });
    const std::int32_t start = state.World.TimeCount;
    clock.start();
    due = probeNs;
    probe.start(static_cast<int>(probeNs / 1000000));
    go->click();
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
            QString::number(passes), QStringLiteral("--threads"), QString::number(Threads()),
            setPath });
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return m;
    m.Seconds = clock.nsecsElapsed() / 1e9;
    m.Passes = passes;
    return m;
}

// Alternating rounds of one set with a window feature off and on, and their
// ratio against the goal.
void CompareOffOn(const char* setName, const char* feature, const QString& setPath, double seconds,
    QStringList& errors, bool showTime, bool trails)
{
    std::printf("\n%s, E law, Show Listing ticked, %s off and on, %d rounds of %.1f s each\n",
        setName, feature, Rounds, seconds);
    WindowRun(setPath, WarmUpSeconds, errors, showTime, trails);
    TMeasure off, on;
    std::vector<double> ratios;
    for (int round = 1; round <= Rounds; ++round) {
        const TMeasure o = WindowRun(setPath, seconds, errors);
        const TMeasure t = WindowRun(setPath, seconds, errors, showTime, trails);
        ratios.push_back(Ratio(t, o));
        std::printf("round %d: %s off %8.0f passes/s, on %8.0f passes/s, ratio %.3f\n", round,
            feature, o.Rate(), t.Rate(), ratios.back());
        off.Add(o);
        on.Add(t);
    }
    PrintTotal("off", off);
    PrintTotal("on", on);
    std::printf("ratio %s on / off, %s: %.3f, median of rounds %.3f (goal at least 0.900)\n",
        feature, setName, Ratio(on, off), Median(ratios));
}

struct TWindowAndHeadless {
    TMeasure Window, Headless;
};

// Alternating rounds of the window's run and the headless loop on one set.
TWindowAndHeadless CompareWithHeadless(const char* setName, const QString& setPath,
    const TGravonWorld& set, bool listing, double seconds, QStringList& errors)
{
    std::printf("\n%s, E law, Show Listing %s, %d rounds of %.1f s each\n", setName,
        listing ? "ticked" : "not ticked", Rounds, seconds);
    // The first run of a window loads fonts and fills caches; it is not counted.
    WindowRun(setPath, WarmUpSeconds, errors, false, false, listing);
    HeadlessRun(set, WarmUpSeconds);
    TMeasure window, headless;
    std::vector<double> ratios;
    for (int round = 1; round <= Rounds; ++round) {
        const TMeasure w = WindowRun(setPath, seconds, errors, false, false, listing);
        const TMeasure h = HeadlessRun(set, seconds);
        ratios.push_back(Ratio(w, h));
        std::printf("round %d: window %8.0f passes/s, headless %8.0f passes/s, ratio %.3f\n", round,
            w.Rate(), h.Rate(), ratios.back());
        window.Add(w);
        headless.Add(h);
    }
    PrintTotal("window", window);
    PrintTotal("headless", headless);
    if (window.Waits > 0)
        std::printf("events in the window's run handled %.2f ms late on average, %.2f ms at most\n",
            window.WaitSumMs / window.Waits, window.WaitMaxMs);
    std::printf("ratio window / headless, %s, listing %s: %.3f, median of rounds %.3f "
                "(goal at least 0.950)\n",
        setName, listing ? "on" : "off", Ratio(window, headless), Median(ratios));
    return { window, headless };
}

} // namespace

int main(int argc, char* argv[])
{
    // Each line as it is measured, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool realDisplay = arguments.removeAll(QStringLiteral("--real-display")) > 0;
    const bool windowOnly = arguments.removeAll(QStringLiteral("--window-only")) > 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--rounds")); at >= 0) {
        Rounds = at + 1 < arguments.size() ? arguments[at + 1].toInt() : 0;
        if (Rounds < 1) {
            std::fprintf(stderr, "window_run_bench: --rounds needs a whole number above 0\n");
            return 2;
        }
        arguments.remove(at, 2);
    }
    if (realDisplay) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fprintf(stderr, "window_run_bench: --real-display needs DISPLAY set\n");
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrovane-bench"));
    // Open rewrites the start file: keep it out of the user's own folder.
    QStandardPaths::setTestModeEnabled(true);
    std::printf(
        "platform: %s, %d threads a run\n", qPrintable(QGuiApplication::platformName()), Threads());

    const double seconds = arguments.size() > 0 ? arguments[0].toDouble() : 3.0;
    QString runner = arguments.size() > 1
        ? arguments[1]
        : QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("kestrovane-run"));

    QTemporaryDir folder;
    const QString setPath = folder.filePath(QStringLiteral("full48.ulv"));
    const TGravonWorld set = FullSet();
    WriteGravonFile(LocalPath(setPath), RecordFromWorld(set));

    const QString pairPath = folder.filePath(QStringLiteral("pair.ulv"));
    const TGravonWorld pair = PairSet();
    WriteGravonFile(LocalPath(pairPath), RecordFromWorld(pair));

    // Rounds alternate, so that a change in the machine's load falls on
    // both sides alike.
    QStringList errors;
    const auto finish = [&errors] {
        for (const QString& e : errors)
            std::printf("error box: %s\n", qPrintable(e));
        return errors.isEmpty() ? 0 : 1;
    };
    const TWindowAndHeadless full
        = CompareWithHeadless("full 48-slot set", setPath, set, true, seconds, errors);
    if (QFileInfo(runner).isExecutable()) {
        const TMeasure binary = RunnerBinary(runner, setPath, full.Headless.Passes / Rounds);
        if (binary.Passes > 0) {
            PrintTotal("runner", binary);
            std::printf("ratio window / runner: %.3f, headless / runner: %.3f\n",
                Ratio(full.Window, binary), Ratio(full.Headless, binary));
        }
    }
    CompareWithHeadless("full 48-slot set", setPath, set, false, seconds, errors);
    CompareWithHeadless("2-gravon set", pairPath, pair, true, seconds, errors);
    CompareWithHeadless("2-gravon set", pairPath, pair, false, seconds, errors);

    if (windowOnly) return finish();

    // The time label written after every pass must not slow the run.
    const struct {
        const char* Name;
        QString Path;
    } labelSets[] = { { "2-gravon set", pairPath }, { "48-gravon set", setPath } };
    for (const auto& set : labelSets)
        CompareOffOn(set.Name, "time label", set.Path, seconds, errors, true, false);

    // The lattice hardly moves in a few seconds, so its trails are short; the
    // example cloud at its Dt of 0.01 draws long ones across the view.
    const struct {
        const char* Name;
        QString Path;
    } trailSets[] = { { "48-gravon set", setPath },
        { "example cloud", QStringLiteral(EXAMPLES_DIR "/Cloud48.ulv") } };
    for (const auto& set : trailSets)
        CompareOffOn(set.Name, "trails", set.Path, seconds, errors, false, true);
    return finish();
}

#include "FilmReading.h"
#include "WindowFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <vector>

#include <sys/resource.h>

namespace {

// Two gravons that part along x under the law without acceleration, 0.6
// pixels a pass at the start-up zoom, and a fixed one.
TGravonWorld Parting()
{
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    w.Dt = 0.01L;
    w.AnnDistance = 0.01L;
    const auto put = [&](int k, long double x, long double v) {
        w.Present[k] = true;
        w.A[k] = 1.0L;
        w.B[k] = 1.0L;
        w.X[k] = x;
        w.V[k] = v;
        SyncSlotCopies(w, k);
    };
    put(1, 0.0L, 0.0L);
    put(6, 0.5L, 1.0L);
    put(7, -0.5L, -1.0L);
    return w;
}

// Runs until the condition holds, as a user who presses Go and then Stop.
void RunUntil(TWindow& window, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if ((done() || clock.elapsed() > 20000) && !window.World().StopFlag) {
            stopper.stop();
            QTest::mouseClick(window.Button("Go"), Qt::LeftButton);
        }
    });
    stopper.start();
    QTest::mouseClick(window.Button("Go"), Qt::LeftButton);
}

} // namespace

class FilmsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void init();
    void aFilmHoldsEveryPictureShownUntilStopped();
    void aFailureEndsTheRecordingInTheErrorBox_data();
    void aFailureEndsTheRecordingInTheErrorBox();

private:
    QTemporaryDir Folder;
    QString Path(const QString& name) const { return Folder.filePath(name); }
    void OpenParting(TWindow& window, TDialogScript& script);
};

void FilmsTest::init()
{
    PutStartFile(std::nullopt);
}

void FilmsTest::OpenParting(TWindow& window, TDialogScript& script)
{
    WriteSetFile(Path(QStringLiteral("parting.ulv")), Parting());
    script.OpenAnswers << Path(QStringLiteral("parting.ulv"));
    window.Action("Open1")->trigger();
    QTest::mouseClick(window.Button("AcceleratZero"), Qt::LeftButton);
}

// The film starts with the picture shown when recording began, follows the
// run and a turn of the view, and ends with the picture shown at the stop.
void FilmsTest::aFilmHoldsEveryPictureShownUntilStopped()
{
    TDialogScript script;
    TWindow window;
    OpenParting(window, script);
    QAction* record = window.Action("RecordFilm");
    QCOMPARE(record->text(), QStringLiteral("Record Film..."));
    const QString caption = window->windowTitle();

    const QString film = Path(QStringLiteral("parting.mkv"));
    script.FilmAnswers << film;
    record->trigger();
    QCOMPARE(record->text(), QStringLiteral("Stop Recording"));
    QCOMPARE(window->windowTitle(), caption + QStringLiteral(" \u2013 recording parting.mkv"));
    const QImage first = window->Canvas.Image.copy();
    RunUntil(window, [&] { return window.World().TimeCount >= 40; });
    QTest::mouseClick(window.Button("DaoTeta"), Qt::LeftButton);
    const QImage last = window->Canvas.Image.copy();
    record->trigger();
    QCOMPARE(record->text(), QStringLiteral("Record Film..."));
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(script.Errors, QStringList());

    const TReadFilm read = ReadFilm(film.toStdString());
    QCOMPARE(QSize(read.Width, read.Height), first.size());
    const std::vector<std::string>& frames = read.Frames;
    QVERIFY2(frames.size() >= 3, qPrintable(QString::number(frames.size())));
    QVERIFY(frames.front() == RgbOf(first, read.Width, read.Height));
    QVERIFY(frames.back() == RgbOf(last, read.Width, read.Height));
    QVERIFY(frames.front() != frames[frames.size() - 2]);
    // Nothing is recorded once it stopped.
    QTest::mouseClick(window.Button("DaoTeta"), Qt::LeftButton);
    QCOMPARE(ReadFilm(film.toStdString()).Frames.size(), frames.size());
}

void FilmsTest::aFailureEndsTheRecordingInTheErrorBox_data()
{
    QTest::addColumn<QString>("name");
    // Bytes that a file may take; 0 for no limit.
    QTest::addColumn<int>("sizeLimit");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing folder")
        << QStringLiteral("{F}/no/view.mp4") << 0 << QStringLiteral("Invalid filename.");
    QTest::newRow("no film's suffix") << QStringLiteral(
        "{F}/view.avi") << 0 << QStringLiteral("A film's name ends in .mp4, .webm or .mkv.");
    // {F}/full.mkv is a link to /dev/full.
    QTest::newRow("full device") << QStringLiteral("{F}/full.mkv") << 0
                                 << QStringLiteral("Disk full.");
    // The film grows beyond what the process may write during a run.
    QTest::newRow("file too large during a run")
        << QStringLiteral("{F}/view.mkv") << 150000 << QStringLiteral("I/O error 27.");
}

// A film that cannot be written shows the usual error box, ends the
// recording and leaves nothing new in the folder; a run goes on.
void FilmsTest::aFailureEndsTheRecordingInTheErrorBox()
{
    QFETCH(QString, name);
    QFETCH(int, sizeLimit);
    QFETCH(QString, error);
    QTemporaryDir folder;
    name.replace(QStringLiteral("{F}"), folder.path());
    const QString full = folder.filePath(QStringLiteral("full.mkv"));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
    TDialogScript script;
    TWindow window;
    OpenParting(window, script);
    script.FilmAnswers << name;
    QAction* record = window.Action("RecordFilm");
    record->trigger();
    if (sizeLimit > 0) {
        QVERIFY(window->Recording());
        // A write beyond the limit fails with EFBIG instead of ending the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const rlimit limit { static_cast<rlim_t>(sizeLimit), old.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        RunUntil(window, [&] { return !script.Errors.isEmpty(); });
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(window.World().TimeCount > 10);
    } else if (window->Recording()) {
        record->trigger();
    }
    QCOMPARE(script.Errors, QStringList { error });
    QVERIFY(!window->Recording());
    QCOMPARE(record->text(), QStringLiteral("Record Film..."));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("full.mkv") });
    QCOMPARE(QFileInfo(full).symLinkTarget(), QStringLiteral("/dev/full"));
}

QTEST_MAIN(FilmsTest)
#include "FilmsTest.moc"

#include "EditDlg.h"
#include "PixelCount.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

// A pixel of a trail: green only, dimmer than a point.
bool IsTrailPixel(QRgb pixel)
{
    return qRed(pixel) == 0 && qBlue(pixel) == 0 && qGreen(pixel) > 0 && qGreen(pixel) < 255;
}

// Under the law without acceleration, with Dt 0.01: slot 6 leaves the
// origin along x and slot 7 rises from (-2, 0, -1) along z, each by 0.6
// pixels a pass at the start-up zoom; slot 1 is fixed at (1, 0, 1).
TGravonWorld StraightLines()
{
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    w.Dt = 0.01L;
    w.AnnDistance = 0.01L;
    const auto put = [&](int k, long double x, long double z, long double v, long double wz) {
        w.Present[k] = true;
        w.A[k] = 1.0L;
        w.B[k] = 1.0L;
        w.X[k] = x;
        w.Z[k] = z;
        w.V[k] = v;
        w.W[k] = wz;
        SyncSlotCopies(w, k);
    };
    put(1, 1.0L, 1.0L, 0.0L, 0.0L);
    put(6, 0.0L, 0.0L, 1.0L, 0.0L);
    put(7, -2.0L, -1.0L, 0.0L, 1.0L);
    return w;
}

// Runs passes until at least the given number are done, as a user who
// presses Go and then Stop; pumping events after every pass, so that the run
// stops right after them.
void RunPasses(TWindow& window, int passes)
{
    window->PumpSliceNs = 0;
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (window.World().TimeCount >= passes && !window.World().StopFlag) {
            stopper.stop();
            QTest::mouseClick(window.Button("Go"), Qt::LeftButton);
        }
    });
    stopper.start();
    QTest::mouseClick(window.Button("Go"), Qt::LeftButton);
}

int NonBlackPixels(const QImage& picture)
{
    return picture.width() * picture.height() - CountPixels(picture, ViewBlack);
}

// The folder's entries, hidden ones too: what an export left there.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The format a file's bytes hold, whatever its name says.
QByteArray FormatOfContent(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() ? reader.format() : QByteArray();
}

// A tiny tmpfs on the folder, filled to the last block; it needs the right
// to mount (root in CI), and the error is empty once it is mounted.
struct TFullDisk {
    QString Folder;
    QString Error;
    explicit TFullDisk(const QString& folder)
        : Folder(folder)
    {
        const QByteArray path = QFile::encodeName(folder);
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=16k,mode=0755") != 0) {
            Error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        QFile filler(folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly)) return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    ~TFullDisk()
    {
        if (Error.isEmpty()) ::umount2(QFile::encodeName(Folder).constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
};

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void init();
    void exportEqualsTheRunnersFirstFrame();
    void exportDuringARunShowsThePassRunLast();
    void exportFailureShowsTheFileError_data();
    void exportFailureShowsTheFileError();
    void exportWritesTheFormatItsNameAsksFor_data();
    void exportWritesTheFormatItsNameAsksFor();
    void exportRefusesASuffixOfNoPictureFormat_data();
    void exportRefusesASuffixOfNoPictureFormat();
    void exportAsksBeforeReplacing_data();
    void exportAsksBeforeReplacing();
    void trailsFollowEachMovingGravonAndTheView();
    void trailsGoWithANewSet_data();
    void trailsGoWithANewSet();
    void trailsOffDrawThePictureWithoutThem();

private:
    QTemporaryDir Folder;
    QString Path(const QString& name) const { return Folder.filePath(name); }
    // Opens the set of straight lines under the law without acceleration.
    void OpenStraightLines(TWindow& window, TDialogScript& script);
};

void PicturesTest::init()
{
    PutStartFile(std::nullopt);
}

void PicturesTest::OpenStraightLines(TWindow& window, TDialogScript& script)
{
    WriteSetFile(Path(QStringLiteral("lines.ulv")), StraightLines());
    script.OpenAnswers << Path(QStringLiteral("lines.ulv"));
    window.Action("Open1")->trigger();
    QTest::mouseClick(window.Button("AcceleratZero"), Qt::LeftButton);
    QVERIFY(window.Button("AcceleratZero")->isChecked());
}

// The view as exported and the runner's frame of pass 0, of one set with
// one camera, numbers shown: the same picture, pixel for pixel.
void PicturesTest::exportEqualsTheRunnersFirstFrame()
{
    TDialogScript script;
    TWindow window;
    const QString set = QStringLiteral(EXAMPLES_DIR "/Cloud48.ulv");
    script.OpenAnswers << set;
    window.Action("Open1")->trigger();
    window.Action("ShowNumbersOfPoints")->trigger();
    // Track bar at 8: turns of 0.5 and a zoom step of 20, so Zoom becomes 180.
    window.Find<QSlider>("TrackBar")->setValue(8);
    QTest::mouseClick(window.Button("DaoTeta1"), Qt::LeftButton);
    QTest::mouseClick(window.Button("DaoPhi"), Qt::LeftButton);
    QTest::mouseClick(window.Button("DaoForvard"), Qt::LeftButton);
    QCOMPARE(window.State->Camera.Zoom, 180.0L);

    const QString exported = Path(QStringLiteral("view.png"));
    script.PictureAnswers << exported;
    window.Action("ExportPicture")->trigger();
    QVERIFY2(script.Errors.isEmpty(), qPrintable(script.Errors.join(u'\n')));
    const QImage picture(exported);
    QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), window->Canvas.Image);
    QVERIFY(CountPixels(picture, ViewLime) > 100);

    const QString frames = Path(QStringLiteral("frames"));
    QVERIFY(QDir().mkpath(frames));
    QProcess runner;
    runner.start(QStringLiteral(KESTROVANE_RUN),
        { QStringLiteral("-n"), QStringLiteral("0"), QStringLiteral("--frames"), frames,
            QStringLiteral("--size"),
            QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()),
            QStringLiteral("--turn"), QStringLiteral("0.5,0,0.5"), QStringLiteral("--zoom"),
            QStringLiteral("180"), QStringLiteral("--numbers"), set });
    QVERIFY(runner.waitForFinished(60000));
    QCOMPARE(runner.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(runner.readAllStandardError()), QString());
    QCOMPARE(
        QDir(frames).entryList(QDir::Files), QStringList { QStringLiteral("frame-000000.png") });
    const QImage frame(frames + QStringLiteral("/frame-000000.png"));
    QCOMPARE(
        frame.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
}

// During a run the view is drawn when the screen shows it, not after every
// pass; a picture exported between two passes still shows the last one, as
// the runner's frame of that pass does.
void PicturesTest::exportDuringARunShowsThePassRunLast()
{
    TDialogScript script;
    TWindow window;
    const QString set = QStringLiteral(EXAMPLES_DIR "/Cloud48.ulv");
    script.OpenAnswers << set;
    window.Action("Open1")->trigger();
    const QString exported = Path(QStringLiteral("running.png"));
    script.PictureAnswers << exported;
    std::int32_t exportedPass = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.World().TimeCount < 37) return;
        poll.stop();
        window.Action("ExportPicture")->trigger();
        exportedPass = window.World().TimeCount;
        QTest::mouseClick(window.Button("Go"), Qt::LeftButton);
    });
    poll.start(0);
    QTest::mouseClick(window.Button("Go"), Qt::LeftButton);
    QVERIFY2(script.Errors.isEmpty(), qPrintable(script.Errors.join(u'\n')));
    QVERIFY(exportedPass >= 37 && window.World().TimeCount == exportedPass);
    const QImage picture(exported);
    QVERIFY(!picture.isNull());

    const QString frames = Path(QStringLiteral("running-frames"));
    QVERIFY(QDir().mkpath(frames));
    QProcess runner;
    runner.start(QStringLiteral(KESTROVANE_RUN),
        { QStringLiteral("-n"), QString::number(exportedPass), QStringLiteral("--every"),
            QString::number(exportedPass), QStringLiteral("--frames"), frames,
            QStringLiteral("--size"),
            QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()), set });
    QVERIFY(runner.waitForFinished(60000));
    QCOMPARE(runner.exitCode(), 0);
    const QImage frame(frames + QStringLiteral("/frame-000001.png"));
    QCOMPARE(
        picture.convertToFormat(QImage::Format_RGB32), frame.convertToFormat(QImage::Format_RGB32));
}

void PicturesTest::exportFailureShowsTheFileError_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing folder")
        << QStringLiteral("{F}/no/view.png") << QStringLiteral("Invalid filename.");
    QTest::newRow("full disk") << QStringLiteral("{full}/view.png") << QStringLiteral("Disk full.");
    QTest::newRow("name of a folder")
        << QStringLiteral("{F}") << QStringLiteral("File access denied.");
}

// A picture that cannot be written gives the usual error box and leaves
// nothing in the folder.
void PicturesTest::exportFailureShowsTheFileError()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir folder;
    name.replace(QStringLiteral("{F}"), folder.path());
    std::optional<TFullDisk> disk;
    if (name.startsWith(QStringLiteral("{full}"))) {
        disk.emplace(folder.path());
        if (!disk->Error.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + disk->Error));
        name.replace(QStringLiteral("{full}"), folder.path());
    }
    const QStringList before = Entries(folder.path());
    TDialogScript script;
    TWindow window;
    script.PictureAnswers << name;
    window.Action("ExportPicture")->trigger();
    QCOMPARE(script.Errors, QStringList { error });
    QCOMPARE(Entries(folder.path()), before);
}

void PicturesTest::exportWritesTheFormatItsNameAsksFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("png") << "view.png"
                         << "view.png" << QByteArray("png") << true;
    QTest::newRow("jpg") << "view.jpg"
                         << "view.jpg" << QByteArray("jpeg") << false;
    QTest::newRow("JPEG in capitals") << "view.JPEG"
                                      << "view.JPEG" << QByteArray("jpeg") << false;
    QTest::newRow("bmp") << "view.bmp"
                         << "view.bmp" << QByteArray("bmp") << true;
    QTest::newRow("webp") << "view.webp"
                          << "view.webp" << QByteArray("webp") << false;
    QTest::newRow("no suffix") << "view"
                               << "view.png" << QByteArray("png") << true;
    QTest::newRow("a name ending in its dot") << "view."
                                              << "view.png" << QByteArray("png") << true;
    QTest::newRow("a dot in the folder's name only")
        << "sub.d/view"
        << "sub.d/view.png" << QByteArray("png") << true;
    QTest::newRow("a leading dot only") << ".view"
                                        << ".view.png" << QByteArray("png") << true;
    QTest::newRow("two suffixes, the last counts") << "view.jpg.bmp"
                                                   << "view.jpg.bmp" << QByteArray("bmp") << true;
}

// The bytes are of the format the name's suffix names, under that name or
// with ".png" added; the picture is the view's.
void PicturesTest::exportWritesTheFormatItsNameAsksFor()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    QFETCH(bool, lossless);
    if (!QImageReader::supportedImageFormats().contains(format))
        QSKIP(qPrintable(QStringLiteral("Qt here cannot read ") + QString::fromLatin1(format)));
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub.d")));
    TDialogScript script;
    TWindow window;
    script.OpenAnswers << QStringLiteral(EXAMPLES_DIR "/Cloud48.ulv");
    window.Action("Open1")->trigger();
    script.PictureAnswers << folder.filePath(name);
    window.Action("ExportPicture")->trigger();
    QVERIFY2(script.Errors.isEmpty(), qPrintable(script.Errors.join(u'\n')));
    QCOMPARE(script.Questions, QStringList());
    const QString path = folder.filePath(written);
    QCOMPARE(FormatOfContent(path), format);
    const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
    const QImage& view = window->Canvas.Image;
    QCOMPARE(picture.size(), view.size());
    if (lossless) QCOMPARE(picture, view);
    QStringList expected { QStringLiteral("sub.d") };
    if (!written.startsWith(QStringLiteral("sub.d/"))) expected << written;
    expected.sort();
    QCOMPARE(Entries(folder.path()), expected);
}

void PicturesTest::exportRefusesASuffixOfNoPictureFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("text") << "view.txt"
                          << ".txt";
    QTest::newRow("a set's suffix") << "view.ulv"
                                    << ".ulv";
    QTest::newRow("a picture's suffix before another") << "view.png.doc"
                                                       << ".doc";
    QTest::newRow("an icon, which would shrink the picture") << "view.ico"
                                                             << ".ico";
    QTest::newRow("black and white, which would lose its colours") << "view.xbm"
                                                                   << ".xbm";
    QTest::newRow("a suffix of odd letters") << "view.p\u00f1g"
                                             << ".p\u00f1g";
}

// An unknown suffix is refused with a message that names it and the ones
// that serve; no file is written, and no existing one is touched.
void PicturesTest::exportRefusesASuffixOfNoPictureFormat()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    WriteSetFile(path, StraightLines());
    const auto bytes = FileBytes(path);
    TDialogScript script;
    script.ConfirmAnswer = true;
    TWindow window;
    script.PictureAnswers << path;
    window.Action("ExportPicture")->trigger();
    QCOMPARE(script.Errors.size(), 1);
    const QString& error = script.Errors.constFirst();
    QVERIFY2(error.startsWith(QStringLiteral("Pictures cannot be written as '%1'").arg(suffix)),
        qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral(".png, ")), qPrintable(error));
    QCOMPARE(script.Questions, QStringList());
    QCOMPARE(Entries(folder.path()), QStringList { name });
    QCOMPARE(FileBytes(path), bytes);
}

void PicturesTest::exportAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("replace");
    QTest::newRow("no keeps the file") << "old.png"
                                       << "old.png" << false;
    QTest::newRow("yes replaces it") << "old.png"
                                     << "old.png" << true;
    QTest::newRow("the name with .png added is asked about") << "old"
                                                             << "old.png" << false;
}

// Replacing a file needs a yes; the question names the file that would go.
void PicturesTest::exportAsksBeforeReplacing()
{
    QFETCH(QString, name);
    QFETCH(QString, existing);
    QFETCH(bool, replace);
    QTemporaryDir folder;
    const QString path = folder.filePath(existing);
    const QByteArray old("an earlier picture");
    PutFile(path, old);
    TDialogScript script;
    script.ConfirmAnswer = replace;
    TWindow window;
    script.PictureAnswers << folder.filePath(name);
    window.Action("ExportPicture")->trigger();
    QCOMPARE(script.Errors, QStringList());
    QCOMPARE(script.Questions,
        QStringList { QStringLiteral("%1 already exists. Replace it?").arg(path) });
    QCOMPARE(Entries(folder.path()), QStringList { existing });
    if (replace)
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), window->Canvas.Image);
    else
        QCOMPARE(FileBytes(path), old);
}

void PicturesTest::trailsFollowEachMovingGravonAndTheView()
{
    TDialogScript script;
    TWindow window;
    OpenStraightLines(window, script);
    window.Action("ShowTrails")->trigger();
    QVERIFY(window.Action("ShowTrails")->isChecked());
    RunPasses(window, 100);
    const int passes = window.World().TimeCount;
    QVERIFY2(passes >= 100 && passes <= 200, qPrintable(QString::number(passes)));

    const QImage& view = window->Canvas.Image;
    const int cx = window.State->Camera.ViewCenterX, cy = window.State->Camera.ViewCenterY;
    const int reach = qRound(0.6 * passes);
    // Slot 6 at its point, its trail back to the origin, fading on the way.
    QCOMPARE(view.pixel(cx + reach, cy), ViewLime);
    for (int c = cx + 1; c < cx + reach; ++c)
        QVERIFY2(IsTrailPixel(view.pixel(c, cy)), qPrintable(QString::number(c - cx)));
    QVERIFY(qGreen(view.pixel(cx + 1, cy)) < qGreen(view.pixel(cx + reach - 1, cy)));
    // Slot 7 rose along its column.
    QCOMPARE(view.pixel(cx - 120, cy - 60 + reach), ViewLime);
    for (int r = cy - 59; r < cy - 60 + reach; ++r)
        QVERIFY2(IsTrailPixel(view.pixel(cx - 120, r)), qPrintable(QString::number(r - cy)));
    // The fixed gravon has no trail: its point alone in its neighbourhood.
    const QRect aroundFixed(cx + 60 - 3, cy + 60 - 3, 7, 7);
    QCOMPARE(view.pixel(cx + 60, cy + 60), ViewLime);
    QCOMPARE(CountPixels(view, ViewBlack, aroundFixed), 48);

    // The trails are projected anew: a shift moves them with the points.
    const QImage before = view.copy();
    QTest::keyClick(window.Form.get(), Qt::Key_Right, Qt::ControlModifier);
    const int w = before.width(), h = before.height();
    QCOMPARE(view.copy(5, 0, w - 5, h), before.copy(0, 0, w - 5, h));
    QVERIFY(view != before);
}

void PicturesTest::trailsGoWithANewSet_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("New") << QStringLiteral("New");
    QTest::newRow("Open") << QStringLiteral("Open");
    QTest::newRow("Ulvos") << QStringLiteral("Ulvos");
    QTest::newRow("Spiral") << QStringLiteral("Spiral");
}

void PicturesTest::trailsGoWithANewSet()
{
    QFETCH(QString, command);
    TDialogScript script;
    TWindow window;
    TEditDlg editor(*window.State, window.Form.get());
    window->SetDialogs(&editor, nullptr);
    OpenStraightLines(window, script);
    window.Action("ShowTrails")->trigger();
    RunPasses(window, 20);
    QVERIFY(NonBlackPixels(window->Canvas.Image) > 20);

    if (command == QStringLiteral("New")) {
        QTimer::singleShot(0, &editor, &QDialog::accept);
        window.Action("New1")->trigger();
    } else if (command == QStringLiteral("Open")) {
        script.OpenAnswers << Path(QStringLiteral("lines.ulv"));
        window.Action("Open1")->trigger();
    } else if (command == QStringLiteral("Ulvos")) {
        window.Action("Daons1")->trigger();
    } else {
        // The figure draws no trails, and every way back to a set clears
        // them too; so here the kept positions are what shows it.
        window.Action("Spiral1")->trigger();
        QVERIFY(window.World().FigureMode);
        QCOMPARE(window->Trails.Count, (std::array<int, MaxGravonCount + 1> {}));
        return;
    }
    QVERIFY2(script.Errors.isEmpty(), qPrintable(script.Errors.join(u'\n')));
    QVERIFY(window.Action("ShowTrails")->isChecked());
    // Only the three points are left.
    QCOMPARE(NonBlackPixels(window->Canvas.Image), 3);
    QCOMPARE(CountPixels(window->Canvas.Image, ViewLime), 3);
}

// A run with the trails shown, then switched off: the picture of that set
// in a window that never showed trails, the points and nothing else.
void PicturesTest::trailsOffDrawThePictureWithoutThem()
{
    TDialogScript script;
    TWindow window;
    OpenStraightLines(window, script);
    window.Action("ShowTrails")->trigger();
    RunPasses(window, 50);
    QVERIFY(NonBlackPixels(window->Canvas.Image) > 50);
    window.Action("ShowTrails")->trigger();
    QVERIFY(!window.Action("ShowTrails")->isChecked());
    const QImage off = window->Canvas.Image.copy();
    QCOMPARE(NonBlackPixels(off), 3);
    script.SaveAnswers << Path(QStringLiteral("after.ulv"));
    window.Action("Saveas1")->trigger();

    TWindow never;
    script.OpenAnswers << Path(QStringLiteral("after.ulv"));
    never.Action("Open1")->trigger();
    QVERIFY2(script.Errors.isEmpty(), qPrintable(script.Errors.join(u'\n')));
    QCOMPARE(never->Canvas.Image, off);
}

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"

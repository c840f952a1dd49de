/*
 * Drives a whole main window through its buttons, menu actions, keys and mouse, and checks what
 * they do to the camera, the figure's points and the drawn picture. Each test starts from a new
 * window with scripted dialogs, stops the timer and puts either the spiral or four gravons into
 * the world. The two modes differ in where a turn ends up: in figure mode it moves the figure's
 * own points, in gravon mode it adds to the camera's angles. The helpers compute the expected turn
 * independently, so the points can be compared with it.
 */
#include "Figures.h"
#include "MainForm.h"
#include "TestSupport.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QAction>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

using TSlotPoints = std::array<std::array<long double, 2>, SpiralPointCount + 1>;

// The figure's points 1 to 19 in the screen plane (x, y).
TSlotPoints FigurePlane(const TGravonWorld& w)
{
    // Slot 0 belongs to no point and stays zero here, so two such arrays can be compared whole
    // with ==.
    TSlotPoints p {};
    for (int k = 1; k <= SpiralPointCount; ++k)
        p[k] = { w.FigureX[k], w.FigureY[k] };
    return p;
}

// Points turned about z by angle, as the rotation matrix does it.
TSlotPoints TurnedAboutZ(const TSlotPoints& p, long double angle)
{
    // A positive angle turns x towards y: (1, 0) turned by 0.1 becomes (cos 0.1, sin 0.1). The
    // tests turn the start points once by the total angle, while the program turns them step by
    // step, so results are compared with a small tolerance.
    TSlotPoints r {};
    for (int k = 1; k <= SpiralPointCount; ++k) {
        r[k] = { std::cos(angle) * p[k][0] - std::sin(angle) * p[k][1],
            std::sin(angle) * p[k][0] + std::cos(angle) * p[k][1] };
    }
    return r;
}

// The tolerance is absolute and meant for angles of about 1 or less. Ten times 0.01L need not be
// 0.1L to the last bit, so an exact comparison could fail.
bool Near(long double a, long double b)
{
    return std::fabs(a - b) <= 1e-15L;
}

// Both values are narrowed to double for printing; 17 significant digits are enough to tell any
// two doubles apart.
QByteArray Mismatch(long double actual, long double expected)
{
    return QByteArray::number(static_cast<double>(actual), 'g', 17) + " is not "
        + QByteArray::number(static_cast<double>(expected), 'g', 17);
}

// Angles that come from pixels times a step, equal up to rounding.
#define VERIFY_NEAR(actual, expected)                                                              \
    QVERIFY2(Near((actual), (expected)), Mismatch((actual), (expected)).constData())

// The point farthest from the z axis: its angle about z shows a turn best.
int Farthest(const TSlotPoints& p)
{
    // The comparison is strict, so among equally distant points the lowest number wins.
    int best = 1;
    for (int k = 2; k <= SpiralPointCount; ++k) {
        if (std::hypot(p[k][0], p[k][1]) > std::hypot(p[best][0], p[best][1])) best = k;
    }
    return best;
}

// The largest error in any single coordinate, not a distance between points; slot 0 is left out.
long double LargestDifference(const TSlotPoints& a, const TSlotPoints& b)
{
    long double largest = 0.0L;
    for (int k = 1; k <= SpiralPointCount; ++k) {
        for (int i = 0; i < 2; ++i)
            largest = std::max(largest, std::fabs(a[k][i] - b[k][i]));
    }
    return largest;
}

} // namespace

// QtTest runs init and cleanup around every test and every data row, so camera changes never carry
// over. That is why tests can count on the start-up state: zoom 120, angles 0, track bar at 5.
class ViewControlsTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window so that it is also destroyed after it.
    std::unique_ptr<TDialogScript> Script;
    std::unique_ptr<TWindow> Window;
    // Borrowed from Window, which owns the form; valid only between init and cleanup.
    TMainForm* Form = nullptr;

    TCamera& Camera() { return Window->Camera(); }
    TGravonWorld& World() { return Window->World(); }

    // The built-in spiral, drawn once.
    void UseFigure()
    {
        World().FigureMode = true;
        // The points must be built before the redraw, which draws them.
        BuildFigure(World(), SpiralFigureKind);
        Form->RedrawView();
    }

    // Four gravons away from every axis of the view, so that each turn
    // moves some pixel.
    void UseGravons()
    {
        TGravonWorld& w = World();
        w.FigureMode = false;
        // The first three lie on the x, y and z axis, where a turn about that axis would leave a
        // point in place; the fourth lies off all three.
        const long double points[][3] = { { 1.0L, 0.0L, 0.0L }, { 0.0L, 3.0L, 0.0L },
            { 0.0L, 0.0L, 1.0L }, { 0.5L, 1.0L, -0.7L } };
        for (int k = 1; k <= 4; ++k) {
            w.Present[k] = true;
            // Slots count from 1 and the table from 0: slot 4 takes points[3], (0.5, 1, -0.7).
            w.X[k] = points[k - 1][0];
            w.Y[k] = points[k - 1][1];
            w.Z[k] = points[k - 1][2];
            SyncSlotCopies(w, k);
        }
        Form->RedrawView();
    }

    void UseMode(bool figure)
    {
        if (figure)
            UseFigure();
        else
            UseGravons();
    }

    // Sends only the press and the release, with no move between them, so the result rests on
    // these two positions. The release may lie outside the view area.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        QTest::mousePress(Window->Find("ViewArea"), button, {}, from);
        QTest::mouseRelease(Window->Find("ViewArea"), button, {}, to);
    }

private slots:
    // Runs once before the first init, so no window is made before the start file's folder has
    // been redirected.
    void initTestCase() { UseTestConfiguration(); }

    void init()
    {
        // The script comes first because the window may already speak through the dialogs while it
        // starts up.
        Script = std::make_unique<TDialogScript>();
        Window = std::make_unique<TWindow>();
        Form = Window->Form.get();
        // The timer's ticks are given by hand where a test needs them.
        Window->Find<QTimer>("Timer")->stop();
    }

    void cleanup()
    {
        // A test that expects an error has to clear the list itself, or it fails here.
        QVERIFY2(Script->Errors.isEmpty(), qPrintable(Script->Errors.join(u'\n')));
        Form = nullptr;
        // The window goes before the script, so the scripted answers are still in place while it
        // is torn down.
        Window.reset();
        Script.reset();
    }

    void startUpStepsStayUntilTheTrackBarMoves()
    {
        QSlider* trackBar = Window->Find<QSlider>("TrackBar");
        QCOMPARE(trackBar->value(), 5);
        QCOMPARE(Camera().AngleStep, 0.01L);
        QCOMPARE(Camera().ZoomStep, 3.0L);
        // Setting the slider to the value it already has signals no change, so it is moved away
        // and back. Position 5 then gives a zoom step of 7, not the start-up 3; the angle step is
        // 0.01 either way.
        trackBar->setValue(6);
        trackBar->setValue(5);
        QCOMPARE(Camera().AngleStep, 0.01L);
        QCOMPARE(Camera().ZoomStep, 7.0L);
    }

    void tetaUpThenDownRestoresThePicture()
    {
        UseGravons();
        // A deep copy, which later drawing on the canvas cannot alter.
        const QImage before = Form->Canvas.Image.copy();
        Window->Button("DaoTeta")->click();
        QCOMPARE(Camera().Teta, -0.01L);
        QVERIFY(Form->Canvas.Image != before);
        Window->Button("DaoTeta1")->click();
        // One step down and the same step up cancel without a rounding remainder, so an exact zero
        // is expected.
        QCOMPARE(Camera().Teta, 0.0L);
        QCOMPARE(Camera().DeltaTeta, 0.0L);
        QCOMPARE(Form->Canvas.Image, before);
    }

    void tenPhiPressesTurnTheFigureAndCenteringKeepsTheTurn()
    {
        UseFigure();
        const TSlotPoints start = FigurePlane(World());
        for (int i = 0; i < 10; ++i)
            Window->Button("DaoPhi")->click();
        // The turn has gone into the figure's points: the increment is used up and the camera's
        // own angle stays 0. Ten steps of 0.01 make the 0.1 below.
        QCOMPARE(Camera().DeltaPhi, 0.0L);
        QCOMPARE(Camera().Phi, 0.0L);
        const TSlotPoints turned = TurnedAboutZ(start, 0.1L);
        QVERIFY(LargestDifference(FigurePlane(World()), turned) < 1e-12L);

        // Zoom and both offsets are moved off their start values first, so that MoveToCenter has
        // something to restore.
        Window->Button("DaoForvard")->click();
        Window->Action("Right1")->trigger();
        Window->Action("Down1")->trigger();
        Window->Action("MoveToCenter")->trigger();
        QCOMPARE(Camera().Zoom, 120.0L);
        QCOMPARE(Camera().PanOffsetX, 0.0L);
        QCOMPARE(Camera().PanOffsetY, 0.0L);
        QVERIFY(LargestDifference(FigurePlane(World()), turned) < 1e-12L);
    }

    void zoomOutReducesThenDivides()
    {
        // With a step of 3, each press takes off three steps, 9, down to 21; from there it divides
        // by 3, as 21 - 9 is no longer used. The fractions are written as repeated divisions to
        // round just as repeated presses do.
        const long double expected[] = { 111, 102, 93, 84, 75, 66, 57, 48, 39, 30, 21, 7.0L,
            7.0L / 3.0L, 7.0L / 3.0L / 3.0L };
        QCOMPARE(Camera().Zoom, 120.0L);
        for (long double zoom : expected) {
            Window->Button("DaoBack")->click();
            QCOMPARE(Camera().Zoom, zoom);
        }
        // Zooming in has no such second rule: it adds 9 even to this small zoom.
        Window->Button("DaoForvard")->click();
        QCOMPARE(Camera().Zoom, 7.0L / 3.0L / 3.0L + 9.0L);
    }

    void smallZoomOutFollowsTheTrackBar_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<long double>("zoom");
        QTest::addColumn<long double>("expected");
        // These rows fit a switch at nine steps: at step 1 a zoom of 9 still loses 3, while 8 is
        // divided by 1 and stays. At step 0.5, 4 lies below 4.5 and dividing doubles it; at step
        // 50, 400 lies below 450 and becomes 8.
        row("step 0.5 doubles 4", 0, 4.0L, 8.0L);
        row("step 1 keeps 8", 1, 8.0L, 8.0L);
        row("step 1 reduces 9 by 3", 1, 9.0L, 6.0L);
        row("step 50 divides 400", 10, 400.0L, 8.0L);
    }

    void smallZoomOutFollowsTheTrackBar()
    {
        QFETCH(int, position);
        QFETCH(long double, zoom);
        QFETCH(long double, expected);
        // Positions 0, 1 and 10 all differ from the start-up 5, so the slider signals a change and
        // the step is set.
        Window->Find<QSlider>("TrackBar")->setValue(position);
        Camera().Zoom = zoom;
        Window->Button("DaoBack")->click();
        QCOMPARE(Camera().Zoom, expected);
    }

    void zoomOutWithoutAStepIsAnError()
    {
        // Start-up broken off before the steps were set; a right drag made
        // the zoom negative.
        Camera().ZoomStep = 0.0L;
        // The zoom has to be negative to reach the division: with a step of 0, nine steps are 0
        // too, and only a zoom below that is divided.
        Camera().Zoom = -5.0L;
        Window->Button("DaoBack")->click();
        // The failed division leaves the zoom as it was.
        QCOMPARE(Camera().Zoom, -5.0L);
        QCOMPARE(
            Script->Errors, QStringList { QStringLiteral("Floating point division by zero.") });
        // The error was expected; left in the list it would fail cleanup.
        Script->Errors.clear();
    }

    void rotationButtonsTurnTheirAngle_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<long double>("teta");
        QTest::addColumn<long double>("psi");
        QTest::addColumn<long double>("phi");
        // The signs are not uniform: the button without a 1 lowers Teta and Psi but raises Phi,
        // and its partner does the opposite.
        row("DaoTeta", "DaoTeta", -0.05L, 0.0L, 0.0L);
        row("DaoTeta1", "DaoTeta1", 0.05L, 0.0L, 0.0L);
        row("DaoPsi", "DaoPsi", 0.0L, -0.05L, 0.0L);
        row("DaoPsi1", "DaoPsi1", 0.0L, 0.05L, 0.0L);
        row("DaoPhi", "DaoPhi", 0.0L, 0.0L, 0.05L);
        row("DaoPhi1", "DaoPhi1", 0.0L, 0.0L, -0.05L);
    }

    // Track bar at 6: the angle step 0.05.
    void rotationButtonsTurnTheirAngle()
    {
        QFETCH(QString, button);
        QFETCH(long double, teta);
        QFETCH(long double, psi);
        QFETCH(long double, phi);
        UseGravons();
        Window->Find<QSlider>("TrackBar")->setValue(6);
        const QImage before = Form->Canvas.Image.copy();
        Window->Button(qPrintable(button))->click();
        QCOMPARE(Camera().Teta, teta);
        QCOMPARE(Camera().Psi, psi);
        QCOMPARE(Camera().Phi, phi);
        // A press leaves no increment behind; otherwise the next redraw would turn the view again.
        QCOMPARE(Camera().DeltaTeta, 0.0L);
        QCOMPARE(Camera().DeltaPsi, 0.0L);
        QCOMPARE(Camera().DeltaPhi, 0.0L);
        QVERIFY(Form->Canvas.Image != before);
    }

    void dragsTurnAndZoom_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<long double>("teta");
        QTest::addColumn<long double>("psi");
        QTest::addColumn<long double>("phi");
        QTest::addColumn<long double>("zoom");
        // Start-up steps: 0.01 radian and 3 zoom units per pixel.
        row("left right 10", Qt::LeftButton, QPoint(50, 50), QPoint(60, 50), 0.0L, 0.0L, -0.1L,
            120.0L);
        // Widget y grows downwards, so 10 pixels down give Teta +0.1, while 10 to the right give
        // Phi -0.1.
        row("left down 10", Qt::LeftButton, QPoint(50, 50), QPoint(50, 60), 0.1L, 0.0L, 0.0L,
            120.0L);
        // Same signs as the left button: 20 to the left give Phi +0.2, 5 up give Teta -0.05.
        row("middle left 20 up 5", Qt::MiddleButton, QPoint(50, 50), QPoint(30, 45), -0.05L, 0.0L,
            0.2L, 120.0L);
        // The right button turns Psi across and zooms along y: 10 up add 10 * 3 to 120.
        row("right right 10 up 10", Qt::RightButton, QPoint(50, 50), QPoint(60, 40), 0.0L, -0.1L,
            0.0L, 150.0L);
        // 120 - 50 * 3 = -30: the zoom is not stopped at zero.
        row("right down 50", Qt::RightButton, QPoint(50, 20), QPoint(50, 70), 0.0L, 0.0L, 0.0L,
            -30.0L);
        // A left release counts outside the area as well: 80 pixels to the left give Phi +0.8.
        row("left released outside", Qt::LeftButton, QPoint(50, 50), QPoint(-30, 50), 0.0L, 0.0L,
            0.8L, 120.0L);
        // Unlike the left one, this release is ignored; counted, it would give Psi 0.8 and zoom 0.
        row("right released outside", Qt::RightButton, QPoint(50, 50), QPoint(-30, 90), 0.0L, 0.0L,
            0.0L, 120.0L);
        row("middle released outside", Qt::MiddleButton, QPoint(50, 50), QPoint(50, -10), 0.0L,
            0.0L, 0.0L, 120.0L);
        row("click without movement", Qt::LeftButton, QPoint(50, 50), QPoint(50, 50), 0.0L, 0.0L,
            0.0L, 120.0L);
    }

    // In gravon mode a drag goes into the angles and the increments are
    // gone afterwards, also with ShowSpin ticked.
    void dragsTurnAndZoom()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(long double, teta);
        QFETCH(long double, psi);
        QFETCH(long double, phi);
        QFETCH(long double, zoom);
        UseGravons();
        // In gravon mode the tick must make no difference; in figure mode it would keep the
        // increment alive.
        Window->Action("ShowSpin")->trigger();
        Drag(button, from, to);
        VERIFY_NEAR(Camera().Teta, teta);
        VERIFY_NEAR(Camera().Psi, psi);
        VERIFY_NEAR(Camera().Phi, phi);
        QCOMPARE(Camera().Zoom, zoom);
        QCOMPARE(Camera().DeltaTeta, 0.0L);
        QCOMPARE(Camera().DeltaPsi, 0.0L);
        QCOMPARE(Camera().DeltaPhi, 0.0L);
    }

    // While the left button holds the mouse a right press outside the area
    // does not count; the release over it uses the last right press, at
    // (0, 0) before any.
    void rightReleaseAfterAPressElsewhereUsesTheLastPress()
    {
        UseGravons();
        QWidget* view = Window->Find("ViewArea");
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mousePress(view, Qt::RightButton, {}, QPoint(-40, 30));
        QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(60, 50));
        // Measured from (0, 0): 60 across give -0.6 and 50 down take off 150. Had the press at
        // (-40, 30) counted, Psi would be -1.0 and the zoom 60.
        VERIFY_NEAR(Camera().Psi, -0.6L);
        QCOMPARE(Camera().Zoom, 120.0L - 150.0L);
        // The left button keeps its own press position, so releasing it where it was pressed turns
        // nothing despite the right button's events.
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(Camera().Phi, 0.0L);
        QCOMPARE(Camera().Teta, 0.0L);
    }

    void clickWithoutMovementChangesNothing_data()
    {
        QTest::addColumn<bool>("figure");
        row("figure", true);
        row("gravons", false);
    }

    void clickWithoutMovementChangesNothing()
    {
        QFETCH(bool, figure);
        UseMode(figure);
        const TGravonWorld before = World();
        const QImage picture = Form->Canvas.Image.copy();
        // With ShowSpin ticked an increment outlives the drag in figure mode, so a stray one would
        // show in the checks below.
        Window->Action("ShowSpin")->trigger();
        Drag(Qt::LeftButton, QPoint(70, 40), QPoint(70, 40));
        Drag(Qt::RightButton, QPoint(30, 20), QPoint(30, 20));
        QCOMPARE(Camera().DeltaTeta, 0.0L);
        QCOMPARE(Camera().DeltaPsi, 0.0L);
        QCOMPARE(Camera().DeltaPhi, 0.0L);
        QCOMPARE(Camera().Zoom, 120.0L);
        QVERIFY(World().FigureX == before.FigureX);
        QVERIFY(World().FigureY == before.FigureY);
        QVERIFY(World().FigureZ == before.FigureZ);
        QCOMPARE(Form->Canvas.Image, picture);
    }

    void leftDragWithShowSpinSpinsTheFigureUntilStop()
    {
        UseFigure();
        Window->Action("ShowSpin")->trigger();
        QVERIFY(Form->SpinEnabled);
        const TSlotPoints start = FigurePlane(World());
        Drag(Qt::LeftButton, QPoint(100, 60), QPoint(110, 60));
        VERIFY_NEAR(Camera().DeltaPhi, -0.1L);
        // The release draws the first step, each tick one more.
        QVERIFY(LargestDifference(FigurePlane(World()), TurnedAboutZ(start, -0.1L)) < 1e-12L);
        // The release made one step of -0.1; two ticks bring the total to -0.3.
        Window->Tick();
        Window->Tick();
        QVERIFY(LargestDifference(FigurePlane(World()), TurnedAboutZ(start, -0.3L)) < 1e-12L);

        Window->Button("DaoStop")->click();
        QCOMPARE(Camera().DeltaPhi, 0.0L);
        const TSlotPoints stopped = FigurePlane(World());
        // Ticks go on after Stop, but with the increment at 0 they move no point.
        Window->Tick();
        QVERIFY(FigurePlane(World()) == stopped);
    }

    void theTimerSpinsTheFigure()
    {
        UseFigure();
        // init stopped the timer; here real ticks are wanted.
        Window->Find<QTimer>("Timer")->start();
        Window->Action("ShowSpin")->trigger();
        const TSlotPoints start = FigurePlane(World());
        const int k = Farthest(start);
        const long double first = std::atan2(start[k][1], start[k][0]);
        // Steps of -0.1 made so far: the release's and one per tick.
        auto steps = [&] {
            const long double now = std::atan2(World().FigureY[k], World().FigureX[k]);
            // The remainder brings the difference into -pi to pi, so a jump of atan2 from -pi to
            // pi does no harm. The count is unambiguous up to 31 steps, as pi / 0.1 is about 31.4.
            return std::remainder(first - now, 2 * std::acos(-1.0L)) / 0.1L;
        };
        Drag(Qt::LeftButton, QPoint(100, 60), QPoint(110, 60));
        // More than 2.5 means at least three steps: the release's and two from the timer.
        QTRY_VERIFY_WITH_TIMEOUT(steps() > 2.5L, 5000);
        // Rounding removes the noise of atan2. No events are handled between this count and the
        // check, so no tick can slip in between.
        const long double whole = std::nearbyint(steps());
        QVERIFY(
            LargestDifference(FigurePlane(World()), TurnedAboutZ(start, -0.1L * whole)) < 1e-12L);

        Window->Button("DaoStop")->click();
        const TSlotPoints stopped = FigurePlane(World());
        // Waiting handles events, so timer ticks would still arrive and show any remaining turn.
        QTest::qWait(700);
        QVERIFY(FigurePlane(World()) == stopped);
    }

    void untickingShowSpinLeavesTheIncrementPending()
    {
        UseFigure();
        Window->Action("ShowSpin")->trigger();
        Drag(Qt::LeftButton, QPoint(100, 60), QPoint(110, 60));
        // A second trigger unticks the item again.
        Window->Action("ShowSpin")->trigger();
        QVERIFY(!Form->SpinEnabled);
        QVERIFY(!Window->Action("ShowSpin")->isChecked());
        const TSlotPoints after = FigurePlane(World());
        Window->Tick();
        // With ShowSpin off a tick does not turn the figure, though the increment is still there.
        QVERIFY(FigurePlane(World()) == after);
        VERIFY_NEAR(Camera().DeltaPhi, -0.1L);
        // The next redraw turns once more; a drag without ShowSpin clears it.
        Drag(Qt::LeftButton, QPoint(100, 60), QPoint(100, 60));
        // The motionless drag does not reset the pending -0.1 beforehand: its redraw turns by it
        // once, and only then is it cleared.
        QVERIFY(LargestDifference(FigurePlane(World()), TurnedAboutZ(after, -0.1L)) < 1e-12L);
        QCOMPARE(Camera().DeltaPhi, 0.0L);
    }

    void nothingSpinsInGravonMode()
    {
        UseGravons();
        Window->Action("ShowSpin")->trigger();
        Drag(Qt::LeftButton, QPoint(100, 60), QPoint(110, 60));
        VERIFY_NEAR(Camera().Phi, -0.1L);
        const QImage picture = Form->Canvas.Image.copy();
        Window->Tick();
        Window->Tick();
        // Phi took the drag once, 10 pixels times -0.01; ticks add nothing to it.
        VERIFY_NEAR(Camera().Phi, -0.1L);
        QCOMPARE(Form->Canvas.Image, picture);
    }

    void checkItemsAndFlagsAgree()
    {
        for (int i = 0; i < 3; ++i) {
            Window->Action("ShowSpin")->trigger();
            QCOMPARE(Window->Action("ShowSpin")->isChecked(), Form->SpinEnabled);
            // Spin starts off, so it is on after the first and third trigger and off after the
            // second.
            QCOMPARE(Form->SpinEnabled, i % 2 == 0);
            // Calling the handler directly flips the flag as well; two calls bring it back, and
            // the check mark has to follow.
            Window->Handle("ShowSpinClick");
            Window->Handle("ShowSpinClick");
            QCOMPARE(Window->Action("ShowSpin")->isChecked(), Form->SpinEnabled);
        }
        UseGravons();
        const QImage plain = Form->Canvas.Image.copy();
        Window->Action("ShowNumbersOfPoints")->trigger();
        QVERIFY(Form->ShowNumbers);
        QVERIFY(Window->Action("ShowNumbersOfPoints")->isChecked());
        QVERIFY(Form->Canvas.Image != plain);
        // A single direct call this time, so the numbers go off again and the picture returns to
        // the plain one.
        Window->Handle("ShowNumbersOfPointsClick");
        QVERIFY(!Form->ShowNumbers);
        QVERIFY(!Window->Action("ShowNumbersOfPoints")->isChecked());
        QCOMPARE(Form->Canvas.Image, plain);
    }

    void functionKeysWork_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("spin");
        QTest::addColumn<bool>("numbers");
        // The cast matches the column's type, int; QtTest does not accept a key enumerator there.
        row("F6", int(Qt::Key_F6), true, false);
        row("F7", int(Qt::Key_F7), false, true);
    }

    void functionKeysWork()
    {
        QFETCH(int, key);
        QFETCH(bool, spin);
        QFETCH(bool, numbers);
        Form->activateWindow();
        // Qt delivers shortcuts only to the active window, so the keys must wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(Form));
        QTest::keyClick(Form, Qt::Key(key));
        QCOMPARE(Form->SpinEnabled, spin);
        QCOMPARE(Window->Action("ShowSpin")->isChecked(), spin);
        QCOMPARE(Form->ShowNumbers, numbers);
        QCOMPARE(Window->Action("ShowNumbersOfPoints")->isChecked(), numbers);
    }

    void hiddenManagerKeysShiftTheView_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<long double>("x");
        QTest::addColumn<long double>("y");
        // Expected offsets after two presses, so one press shifts by 5.
        row("Ctrl+Left", int(Qt::Key_Left), -10.0L, 0.0L);
        row("Ctrl+Right", int(Qt::Key_Right), 10.0L, 0.0L);
        row("Ctrl+Up", int(Qt::Key_Up), 0.0L, -10.0L);
        row("Ctrl+Down", int(Qt::Key_Down), 0.0L, 10.0L);
    }

    void hiddenManagerKeysShiftTheView()
    {
        QFETCH(int, key);
        QFETCH(long double, x);
        QFETCH(long double, y);
        UseGravons();
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form));
        // Focus on a button keeps the keys away from a widget that would use arrow keys itself.
        Window->Button("DaoStop")->setFocus();
        const QPoint origin(Camera().ScreenX[1], Camera().ScreenY[1]);
        QTest::keyClick(Form, Qt::Key(key), Qt::ControlModifier);
        QTest::keyClick(Form, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(Camera().PanOffsetX, x);
        QCOMPARE(Camera().PanOffsetY, y);
        // The offset counts whole screen pixels, with positive y downwards, so gravon 1 must move
        // by exactly that much.
        QCOMPARE(QPoint(Camera().ScreenX[1], Camera().ScreenY[1]),
            origin + QPoint(static_cast<int>(x), static_cast<int>(y)));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file, not in
// a header.
QTEST_MAIN(ViewControlsTest)
#include "ViewControlsTest.moc"

/*
 * Draws the spiral into a small real image and checks the result in three places: the turned
 * coordinates left in the world, the pixel positions left in the camera, and the colours of the
 * picture itself. init builds a fresh canvas, figure and camera before each test function and each
 * data row, because the tests share these fields and a drawing can turn the figure further. A test
 * then changes the camera or a point, redraws and compares.
 */
#include "Camera.h"
#include "Figures.h"
#include "PixelCount.h"
#include "SceneDrawing.h"
#include "TestSets.h"
#include "World.h"

#include <QRect>
#include <QtTest>

#include <cmath>
#include <limits>

// Registers long double with Qt's meta-type system, which addColumn and QFETCH go through.
Q_DECLARE_METATYPE(long double)

namespace {

// Every pixel is one of the drawing's colours: the lines are not smoothed.
bool OnlyViewColours(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c != ViewBlack && c != ViewWhite && c != ViewRed && c != ViewLime) return false;
        }
    return true;
}

} // namespace

// A 320 by 240 view with the start-up camera: the centre is (80, 120) and
// one world unit is 60 pixels, so the whole spiral is inside.
class DrawFigureTest : public QObject {
    Q_OBJECT

private:
    TViewCanvas canvas;
    TGravonWorld world;
    TCamera camera;

    void redraw(bool showNumbers = false)
    {
        DrawFigure(canvas, world, camera, SpiralFigureKind, showNumbers);
    }

private slots:
    void init();
    void zeroIncrementsKeepTheFigureBitForBit();
    void twoDrawingsTurnTwiceAsFarAsOne_data();
    void twoDrawingsTurnTwiceAsFarAsOne();
    void otherKindLeavesOnlyTheBlackView();
    void baseEdgeIsWhiteAndTheRestRed();
    void numbersSitAtThePoints();
    void farEndsAreClippedAndDrawnUpToTheEdge();
    void extremeCamerasDrawWithoutHanging_data();
    void extremeCamerasDrawWithoutHanging();
};

void DrawFigureTest::init()
{
    canvas = TViewCanvas();
    canvas.Font.setPointSize(8);
    ResizeCanvas(canvas, 320, 240);
    // Something unknown on the picture, which the next clear must remove.
    canvas.Image.fill(QColor(ViewLime));
    canvas.OnlyMarks = false;
    world = EmptyWorld();
    world.FigureMode = true;
    BuildFigure(world, SpiralFigureKind);
    camera = TCamera();
    camera.ViewCenterX = 80;
    camera.ViewCenterY = 120;
    camera.Zoom = 120.0L;
}

void DrawFigureTest::zeroIncrementsKeepTheFigureBitForBit()
{
    camera.Teta = 0.7L; // the view angles of gravon mode play no part
    const TGravonWorld before = world;
    redraw(true);
    const QImage first = canvas.Image.copy();
    redraw(true);
    for (int i = 1; i <= MaxGravonCount; ++i) {
        // Bits are compared instead of using a tolerance, because the turned points are written
        // back and even a tiny change could build up over many redraws.
        QVERIFY(SameBits(world.FigureX[i], before.FigureX[i]));
        QVERIFY(SameBits(world.FigureY[i], before.FigureY[i]));
        QVERIFY(SameBits(world.FigureZ[i], before.FigureZ[i]));
    }
    QVERIFY(canvas.Image == first);
    QCOMPARE(camera.ScreenX[2], 140);
    QCOMPARE(camera.ScreenY[2], 120);
}

void DrawFigureTest::twoDrawingsTurnTwiceAsFarAsOne_data()
{
    QTest::addColumn<long double>("deltaTeta");
    QTest::addColumn<long double>("deltaPsi");
    QTest::addColumn<long double>("deltaPhi");
    // Each row turns about one axis only: such turns add up, so two of 0.1 equal one of 0.2, while
    // the result of turns about different axes depends on their order.
    QTest::newRow("about x") << 0.1L << 0.0L << 0.0L;
    QTest::newRow("about the line of sight") << 0.0L << 0.25L << 0.0L;
    QTest::newRow("about z") << 0.0L << 0.0L << -0.3L;
}

void DrawFigureTest::twoDrawingsTurnTwiceAsFarAsOne()
{
    QFETCH(long double, deltaTeta);
    QFETCH(long double, deltaPsi);
    QFETCH(long double, deltaPhi);
    const TGravonWorld start = world;

    camera.DeltaTeta = deltaTeta;
    camera.DeltaPsi = deltaPsi;
    camera.DeltaPhi = deltaPhi;
    // The increments stay in the camera, so the second redraw turns by the same angle again.
    redraw();
    redraw();
    const TGravonWorld twice = world;

    world = start;
    camera.DeltaTeta = 2 * deltaTeta;
    camera.DeltaPsi = 2 * deltaPsi;
    camera.DeltaPhi = 2 * deltaPhi;
    redraw();

    long double moved = 0.0L;
    for (int i = 1; i <= SpiralPointCount; ++i) {
        QVERIFY(std::fabs(twice.FigureX[i] - world.FigureX[i]) < 1e-15L);
        QVERIFY(std::fabs(twice.FigureY[i] - world.FigureY[i]) < 1e-15L);
        QVERIFY(std::fabs(twice.FigureZ[i] - world.FigureZ[i]) < 1e-15L);
        moved += std::fabs(world.FigureX[i] - start.FigureX[i])
            + std::fabs(world.FigureY[i] - start.FigureY[i])
            + std::fabs(world.FigureZ[i] - start.FigureZ[i]);
    }
    // Without this check the test would also pass if no point moved at all.
    QVERIFY(moved > 0.1L);
}

void DrawFigureTest::otherKindLeavesOnlyTheBlackView()
{
    BuildFigure(world, 2);
    camera.DeltaPsi = 0.5L;
    // The marker -5 has to survive the drawing, which shows that no point is projected for this
    // kind.
    camera.ScreenX.fill(-5);
    DrawFigure(canvas, world, camera, 2, true);
    QCOMPARE(CountPixels(canvas.Image, ViewBlack), 320 * 240);
    QCOMPARE(camera.ScreenX[1], -5);
    QCOMPARE(camera.ScreenX[19], -5);
}

// Unturned, point 1 is at (80, 120), 2 at (140, 120), 3 at (110, 172) and 10
// at (199, 109).
void DrawFigureTest::baseEdgeIsWhiteAndTheRestRed()
{
    // For the base edge, columns 81 to 139 are the 59 pixels between points 1 and 2, and asking
    // for 56 allows for red drawn over it. The middle of 2-10 is near (169.5, 114.5) and that of
    // 1-3 near (95, 146), both inside the 3 by 3 boxes used below.
    redraw();
    QVERIFY(OnlyViewColours(canvas.Image));
    QCOMPARE(CountPixels(canvas.Image, ViewLime), 0);
    // Edge 5-6 crosses the base edge at column 110; otherwise it is white.
    QVERIFY(CountPixels(canvas.Image, ViewWhite, QRect(81, 120, 59, 1)) >= 56);
    QCOMPARE(canvas.Image.pixel(95, 120), ViewWhite);
    // The spine 2-10 is white too; the middle of edge 1-3 is red.
    QVERIFY(CountPixels(canvas.Image, ViewWhite, QRect(168, 113, 3, 3)) > 0);
    QVERIFY(CountPixels(canvas.Image, ViewRed, QRect(94, 145, 3, 3)) > 0);
    QVERIFY(CountPixels(canvas.Image, ViewRed) > 4 * CountPixels(canvas.Image, ViewWhite));
}

void DrawFigureTest::numbersSitAtThePoints()
{
    redraw(true);
    QVERIFY(OnlyViewColours(canvas.Image));
    // The boxes are blanked in a copy, so that where two overlap the second is still counted from
    // the full picture.
    QImage rest = canvas.Image.copy();
    for (int p = 1; p <= SpiralPointCount; ++p) {
        const QRect box(camera.ScreenX[p], camera.ScreenY[p], 24, 24);
        QVERIFY2(CountPixels(canvas.Image, ViewLime, box) > 0, qPrintable(QString::number(p)));
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (rest.rect().contains(x, y)) rest.setPixel(x, y, ViewBlack);
    }
    // No lime outside the boxes that start at the points themselves.
    QCOMPARE(CountPixels(rest, ViewLime), 0);
}

// Point 2 clamps to column 2^30 on row 120: the edge 1-2 still runs white
// from point 1 to the picture's right edge.
void DrawFigureTest::farEndsAreClippedAndDrawnUpToTheEdge()
{
    // The other points were already built from the old point 2 in init, so only the lines that end
    // at point 2 change.
    world.FigureX[2] = 1e30L;
    redraw();
    QCOMPARE(camera.ScreenX[2], PixelLimit);
    QCOMPARE(camera.ScreenY[2], 120);
    QCOMPARE(canvas.Image.pixel(319, 120), ViewWhite);
    QVERIFY(CountPixels(canvas.Image, ViewWhite, QRect(81, 120, 239, 1)) >= 200);
    // Edge 2-3 leaves the picture nearly level with point 3 (row 172).
    QVERIFY(CountPixels(canvas.Image, ViewRed, QRect(315, 170, 5, 4)) > 0);
}

void DrawFigureTest::extremeCamerasDrawWithoutHanging_data()
{
    const long double inf = std::numeric_limits<long double>::infinity();
    QTest::addColumn<long double>("zoom");
    QTest::addColumn<long double>("panX");
    QTest::newRow("huge zoom") << 1e30L << 0.0L;
    QTest::newRow("huge negative zoom") << -1e300L << 0.0L;
    QTest::newRow("infinite zoom") << inf << 0.0L;
    QTest::newRow("infinite shift") << 120.0L << -inf;
    QTest::newRow("not a number") << std::numeric_limits<long double>::quiet_NaN() << 0.0L;
}

void DrawFigureTest::extremeCamerasDrawWithoutHanging()
{
    QFETCH(long double, zoom);
    QFETCH(long double, panX);
    camera.Zoom = zoom;
    camera.PanOffsetX = panX;
    redraw(true);
    // Point 1 is left out because it is the origin, which a huge zoom leaves at the centre. One
    // clamped axis is enough: point 2 lies on the x axis, so a huge zoom drives its column to the
    // limit but not its row.
    for (int p = 2; p <= SpiralPointCount; ++p) {
        QVERIFY(
            std::abs(camera.ScreenX[p]) == PixelLimit || std::abs(camera.ScreenY[p]) == PixelLimit);
    }
    QVERIFY(OnlyViewColours(canvas.Image));
}

// Also creates the application object, which Qt needs before text can be painted.
QTEST_MAIN(DrawFigureTest)
#include "DrawFigureTest.moc"

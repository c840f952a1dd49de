#include "SceneDrawing.h"
#include "Camera.h"
#include "PixelCount.h"
#include "TestSets.h"
#include "World.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QtTest>

#include <limits>

#include <malloc.h>

Q_DECLARE_METATYPE(long double)

namespace {

constexpr long double HalfPi = 1.5707963267948966192L;

// Where the label of a point at p may put pixels: right of and below it.
QRect LabelBox(QPoint p)
{
    return QRect(p.x() + 2, p.y() + 2, 24, 24);
}

} // namespace

// A 200 by 150 view with the start-up camera: the centre is (100, 75) and
// one world unit is 60 pixels.
class SceneDrawingTest : public QObject {
    Q_OBJECT

private:
    TViewCanvas canvas;
    TGravonWorld world;
    TCamera camera;

    // A gravon at (x, y, z), where the view finds it.
    void place(int slot, long double x, long double y, long double z)
    {
        PutGravon(world, slot, 1.0L, 1.0L, x, y, z);
    }

private slots:
    void initTestCase();
    void init();
    void resizeGivesABlackPictureOfTheViewSize_data();
    void resizeGivesABlackPictureOfTheViewSize();
    void emptySetLeavesOnlyBlack();
    void onePixelPerPresentGravon_data();
    void onePixelPerPresentGravon();
    void numbersSitLowerRightOfTheirPoints();
    void labelIsTheSlotNumber();
    void absentSlotsKeepTheirScreenValues();
    void pixelsOutsideThePictureAreSkipped();
    void extremePositionsDrawNothingAndDoNotCrash();
    void canvasWithoutAreaStillProjects();
    void aMovedSetLeavesNoTraceOfTheLastDrawing_data();
    void aMovedSetLeavesNoTraceOfTheLastDrawing();
    void atAPixelRatioAGravonCoversTheDevicePixelsOfItsPixel_data();
    void atAPixelRatioAGravonCoversTheDevicePixelsOfItsPixel();
    void atTwiceTheRatioNumbersAreDrawnFinerThanDoubledPixels();
    void trailsKeepTheLast256PositionsBeneathThePoints();
    void trailsOnlyForPresentMovingGravons();
};

void SceneDrawingTest::init()
{
    canvas = TViewCanvas();
    canvas.Font.setPointSize(8);
    ResizeCanvas(canvas, 200, 150);
    // Something unknown on the picture, which the next clear must remove.
    canvas.Image.fill(QColor(ViewRed));
    canvas.OnlyMarks = false;
    world = EmptyWorld();
    camera = TCamera();
    UpdateViewCenter(camera, 200, 150);
    camera.Zoom = 120.0L;
}

void SceneDrawingTest::initTestCase()
{
    // Fresh memory comes filled with a non-zero byte, as a block that held
    // an earlier picture would be: a new picture must not show it.
    mallopt(M_PERTURB, 0x55);
}

void SceneDrawingTest::resizeGivesABlackPictureOfTheViewSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("the designed view") << QSize(604, 203);
    QTest::newRow("the size it had") << QSize(200, 150);
    QTest::newRow("smaller") << QSize(20, 10);
    QTest::newRow("maximised") << QSize(1920, 1000);
}

void SceneDrawingTest::resizeGivesABlackPictureOfTheViewSize()
{
    QFETCH(QSize, size);
    // After a drawing, a clear wipes only what that drawing marked.
    place(7, 0.0L, 0.0L, 0.0L);
    DrawGravons(canvas, world, camera, true);
    ResizeCanvas(canvas, size.width(), size.height());
    QCOMPARE(canvas.Image.size(), size);
    QCOMPARE(CountPixels(canvas.Image, ViewBlack), size.width() * size.height());
}

void SceneDrawingTest::emptySetLeavesOnlyBlack()
{
    DrawGravons(canvas, world, camera, true);
    QCOMPARE(CountPixels(canvas.Image, ViewBlack), 200 * 150);
}

void SceneDrawingTest::onePixelPerPresentGravon_data()
{
    QTest::addColumn<long double>("teta");
    QTest::addColumn<long double>("psi");
    QTest::addColumn<long double>("deltaPsi");
    QTest::addColumn<QList<QPoint>>("pixels");

    // Slots 1, 5, 9 at the origin, (1, 0, 0) and (0, 0, -1).
    const QList<QPoint> unturned { { 100, 75 }, { 160, 75 }, { 100, 15 } };
    QTest::newRow("unturned") << 0.0L << 0.0L << 0.0L << unturned;
    QTest::newRow("increments play no part") << 0.0L << 0.0L << 1.5L << unturned;
    // A quarter turn in the screen plane: x goes up, -z goes left.
    QTest::newRow("quarter Psi") << 0.0L << HalfPi << 0.0L
                                 << QList<QPoint> { { 100, 75 }, { 100, 15 }, { 40, 75 } };
    // A tilt about the horizontal axis keeps the x axis and turns z into depth.
    QTest::newRow("quarter Teta") << HalfPi << 0.0L << 0.0L
                                  << QList<QPoint> { { 100, 75 }, { 160, 75 }, { 100, 75 } };
}

void SceneDrawingTest::onePixelPerPresentGravon()
{
    QFETCH(long double, teta);
    QFETCH(long double, psi);
    QFETCH(long double, deltaPsi);
    QFETCH(QList<QPoint>, pixels);
    camera.Teta = teta;
    camera.Psi = psi;
    camera.DeltaPsi = deltaPsi;
    place(1, 0.0L, 0.0L, 0.0L);
    place(5, 1.0L, 0.0L, 0.0L);
    place(9, 0.0L, 0.0L, -1.0L);
    const TGravonWorld before = world;

    DrawGravons(canvas, world, camera, false);

    const int present[] = { 1, 5, 9 };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QPoint(camera.ScreenX[present[i]], camera.ScreenY[present[i]]), pixels[i]);
        QCOMPARE(canvas.Image.pixel(pixels[i]), ViewLime);
    }
    const int distinct = pixels[0] == pixels[2] ? 2 : 3;
    QCOMPARE(CountPixels(canvas.Image, ViewLime), distinct);
    QCOMPARE(CountPixels(canvas.Image, ViewBlack), 200 * 150 - distinct);
    QVERIFY(world.FigureX == before.FigureX);
    QVERIFY(world.FigureY == before.FigureY);
    QVERIFY(world.FigureZ == before.FigureZ);
}

void SceneDrawingTest::numbersSitLowerRightOfTheirPoints()
{
    place(1, 0.0L, 0.0L, 0.0L);
    place(5, 1.0L, 0.0L, 0.0L);
    place(9, 0.0L, 0.0L, -1.0L);
    DrawGravons(canvas, world, camera, true);

    const QPoint points[] = { { 100, 75 }, { 160, 75 }, { 100, 15 } };
    int inBoxes = 0;
    for (const QPoint& p : points) {
        QCOMPARE(canvas.Image.pixel(p), ViewLime);
        const int label = CountPixels(canvas.Image, ViewLime, LabelBox(p));
        QVERIFY2(label > 0, "no label pixels right below a point");
        inBoxes += label + 1;
    }
    // Nothing lime anywhere else, so no label sits left of or above its point.
    QCOMPARE(CountPixels(canvas.Image, ViewLime), inBoxes);
    QCOMPARE(CountPixels(canvas.Image, ViewRed), 0);
}

// A running count would label a lone gravon "1" whatever its slot.
void SceneDrawingTest::labelIsTheSlotNumber()
{
    place(9, 0.0L, 0.0L, 0.0L);
    DrawGravons(canvas, world, camera, true);
    const QImage nine = canvas.Image.copy(LabelBox({ 100, 75 }));

    world = TGravonWorld();
    world.GravonCount = MaxGravonCount;
    place(1, 0.0L, 0.0L, 0.0L);
    DrawGravons(canvas, world, camera, true);
    const QImage one = canvas.Image.copy(LabelBox({ 100, 75 }));

    QVERIFY(CountPixels(nine, ViewLime) > 0);
    QVERIFY(CountPixels(one, ViewLime) > 0);
    QVERIFY(nine != one);
}

void SceneDrawingTest::absentSlotsKeepTheirScreenValues()
{
    camera.ScreenX[2] = 1234;
    camera.ScreenY[2] = -77;
    world.FigureX[2] = 1.0L;
    place(3, 1.0L, 0.0L, 0.0L);
    DrawGravons(canvas, world, camera, true);
    QCOMPARE(camera.ScreenX[2], 1234);
    QCOMPARE(camera.ScreenY[2], -77);
    QCOMPARE(camera.ScreenX[3], 160);

    // An annihilated gravon is no longer drawn but keeps its last pixel.
    world.Present[3] = false;
    DrawGravons(canvas, world, camera, false);
    QCOMPARE(camera.ScreenX[3], 160);
    QCOMPARE(CountPixels(canvas.Image, ViewBlack), 200 * 150);
}

void SceneDrawingTest::pixelsOutsideThePictureAreSkipped()
{
    place(1, 1.65L, 0.0L, 0.0L); // column 199, the last one
    place(2, 100.0L / 60.0L, 0.0L, 0.0L); // column 200, just outside
    place(3, 0.0L, 0.0L, -76.0L / 60.0L); // row -1
    place(4, 0.0L, 0.0L, 74.0L / 60.0L); // row 149, the last one
    place(5, -101.0L / 60.0L, 0.0L, 0.0L); // column -1
    DrawGravons(canvas, world, camera, false);
    QCOMPARE(camera.ScreenX[2], 200);
    QCOMPARE(camera.ScreenY[3], -1);
    QCOMPARE(camera.ScreenX[5], -1);
    QCOMPARE(canvas.Image.pixel(199, 75), ViewLime);
    QCOMPARE(canvas.Image.pixel(100, 149), ViewLime);
    QCOMPARE(CountPixels(canvas.Image, ViewLime), 2);
}

void SceneDrawingTest::extremePositionsDrawNothingAndDoNotCrash()
{
    const long double inf = std::numeric_limits<long double>::infinity();
    place(1, 1e4000L, 0.0L, -1e4000L);
    place(2, std::numeric_limits<long double>::quiet_NaN(), 0.0L, 0.0L);
    place(3, -inf, 0.0L, inf);
    place(4, 0.0L, 0.0L, 0.0L);
    DrawGravons(canvas, world, camera, true);
    QCOMPARE(camera.ScreenX[1], PixelLimit);
    QCOMPARE(camera.ScreenY[1], -PixelLimit);
    QCOMPARE(camera.ScreenX[2], NotANumberPixel);
    // The zeros of the matrix times an infinity make the row not a number.
    QCOMPARE(camera.ScreenX[3], -PixelLimit);
    QCOMPARE(camera.ScreenY[3], NotANumberPixel);
    const int label = CountPixels(canvas.Image, ViewLime, LabelBox({ 100, 75 }));
    QVERIFY(label > 0);
    QCOMPARE(CountPixels(canvas.Image, ViewLime), label + 1);
}

void SceneDrawingTest::canvasWithoutAreaStillProjects()
{
    ResizeCanvas(canvas, 0, 150);
    QVERIFY(canvas.Image.isNull());
    place(7, 1.0L, 0.0L, 1.0L);
    DrawGravons(canvas, world, camera, true);
    QCOMPARE(camera.ScreenX[7], 160);
    QCOMPARE(camera.ScreenY[7], 135);
}

void SceneDrawingTest::aMovedSetLeavesNoTraceOfTheLastDrawing_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("at the window's pixels") << 1.0;
    QTest::newRow("at 1.25 device pixels a pixel") << 1.25;
    QTest::newRow("at 1.5") << 1.5;
    QTest::newRow("at 2") << 2.0;
}

// A run redraws after every pass, clearing only what the last drawing
// marked; the picture must still be exactly a fresh drawing, also where a
// pixel of the window covers parts of device pixels.
void SceneDrawingTest::aMovedSetLeavesNoTraceOfTheLastDrawing()
{
    QFETCH(qreal, ratio);
    ResizeCanvas(canvas, 200, 150, ratio);
    canvas.Image.fill(QColor(ViewRed));
    canvas.OnlyMarks = false;
    place(1, 0.0L, 0.0L, 0.0L);
    place(7, 1.0L, 0.0L, 0.5L);
    place(30, -1.2L, 0.0L, -0.9L);
    DrawGravons(canvas, world, camera, true);
    place(1, 0.3L, 0.0L, 0.2L);
    place(7, -0.5L, 0.0L, 0.1L);
    world.Present[30] = false;
    DrawGravons(canvas, world, camera, false);
    DrawGravons(canvas, world, camera, true);

    TViewCanvas fresh;
    fresh.Font = canvas.Font;
    ResizeCanvas(fresh, 200, 150, ratio);
    TCamera freshCamera = camera;
    DrawGravons(fresh, world, freshCamera, true);
    QCOMPARE(canvas.Image, fresh.Image);
}

void SceneDrawingTest::atAPixelRatioAGravonCoversTheDevicePixelsOfItsPixel_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("1.25") << 1.25 << QSize(250, 188);
    QTest::newRow("1.5") << 1.5 << QSize(300, 225);
    QTest::newRow("2") << 2.0 << QSize(400, 300);
    QTest::newRow("3") << 3.0 << QSize(600, 450);
}

// The picture holds the view at the ratio, whole device pixels round it up;
// a gravon is lime in exactly the device pixels whose middles lie in its
// window pixel, so gravons appear as large as at a ratio of 1.
void SceneDrawingTest::atAPixelRatioAGravonCoversTheDevicePixelsOfItsPixel()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, pictureSize);
    ResizeCanvas(canvas, 200, 150, ratio);
    QCOMPARE(canvas.Image.size(), pictureSize);
    QCOMPARE(canvas.Area, QSize(200, 150));
    // One unit is 60 window pixels: (100, 75), (101, 75), (160, 45), (40, 105),
    // the last row and column (199, 149) and the first (0, 0).
    const QList<QPoint> pixels { { 100, 75 }, { 101, 75 }, { 160, 45 }, { 40, 105 }, { 199, 149 },
        { 0, 0 } };
    int slot = 6;
    for (const QPoint p : pixels)
        place(slot++, (p.x() - 100) / 60.0L, 0.0L, (p.y() - 75) / 60.0L);
    DrawGravons(canvas, world, camera, false);
    for (int j = 0; j < pictureSize.height(); ++j) {
        for (int i = 0; i < pictureSize.width(); ++i) {
            const QPoint of(qFloor((i + 0.5) / ratio), qFloor((j + 0.5) / ratio));
            const QRgb expected = pixels.contains(of) ? ViewLime : ViewBlack;
            if (canvas.Image.pixel(i, j) != expected)
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) of window pixel (%3, %4)")
                                     .arg(i)
                                     .arg(j)
                                     .arg(of.x())
                                     .arg(of.y())));
        }
    }
}

// Text at twice the ratio is set at twice the resolution: the glyphs have
// edges within the pairs of device rows and columns that a doubled picture
// would fill alike. The point itself is the doubled pixel.
void SceneDrawingTest::atTwiceTheRatioNumbersAreDrawnFinerThanDoubledPixels()
{
    place(23, 0.0L, 0.0L, 0.0L);
    DrawGravons(canvas, world, camera, true);
    const QImage single = canvas.Image.copy();
    ResizeCanvas(canvas, 200, 150, 2.0);
    DrawGravons(canvas, world, camera, true);
    const QImage& fine = canvas.Image;
    QCOMPARE(single.pixel(100, 75), ViewLime);
    QCOMPARE(CountPixels(fine, ViewLime, QRect(200, 150, 2, 2)), 4);
    int unevenBlocks = 0;
    for (int y = 2 * 77; y < 2 * (77 + 20); y += 2)
        for (int x = 2 * 102; x < 2 * (102 + 20); x += 2) {
            const QRgb p = fine.pixel(x, y);
            if (fine.pixel(x + 1, y) != p || fine.pixel(x, y + 1) != p
                || fine.pixel(x + 1, y + 1) != p)
                ++unevenBlocks;
        }
    QVERIFY2(unevenBlocks > 0, "the label is the single-ratio one, doubled");
    QVERIFY(CountPixels(fine, ViewLime, LabelBox(QPoint(200, 150)).adjusted(0, 0, 24, 24)) > 10);
}

namespace {

bool IsTrailPixel(QRgb pixel)
{
    return qRed(pixel) == 0 && qBlue(pixel) == 0 && qGreen(pixel) > 0 && qGreen(pixel) < 255;
}

} // namespace

// Slot 6 moves a quarter pixel a pass along the row of the centre, 300
// times: the trail reaches back 256 positions to column 111 (the 45th
// position, 100 + 45 / 4), fades on the way and passes beneath slot 7's
// point at column 150.
void SceneDrawingTest::trailsKeepTheLast256PositionsBeneathThePoints()
{
    TTrails trails;
    place(7, 50.0L / 60.0L, 0.0L, 0.0L);
    for (int k = 1; k <= 300; ++k) {
        place(6, k * 0.25L / 60.0L, 0.0L, 0.0L);
        RecordTrails(trails, world);
    }
    QCOMPARE(trails.Count[6], TrailLength);
    DrawGravons(canvas, world, camera, false, &trails);

    const QImage& view = canvas.Image;
    QCOMPARE(view.pixel(175, 75), ViewLime);
    QCOMPARE(view.pixel(150, 75), ViewLime);
    for (int c = 111; c < 175; ++c) {
        if (c != 150) QVERIFY2(IsTrailPixel(view.pixel(c, 75)), qPrintable(QString::number(c)));
    }
    QVERIFY(qGreen(view.pixel(112, 75)) < qGreen(view.pixel(140, 75)));
    QVERIFY(qGreen(view.pixel(140, 75)) < qGreen(view.pixel(174, 75)));
    // Nothing older, and nothing off the trail's row.
    QCOMPARE(CountPixels(view, ViewBlack, QRect(0, 75, 111, 1)), 111);
    QCOMPARE(CountPixels(view, ViewBlack), 200 * 150 - (175 - 111 + 1));
}

// Fixed gravons keep no trail, and a gravon that is gone loses its own; the
// picture is then the one drawn without trails.
void SceneDrawingTest::trailsOnlyForPresentMovingGravons()
{
    TTrails trails;
    for (int k = 1; k <= 20; ++k) {
        place(5, k / 60.0L, 0.0L, 0.0L);
        place(6, 0.0L, 0.0L, k / 60.0L);
        RecordTrails(trails, world);
    }
    QCOMPARE(trails.Count[5], 0);
    QCOMPARE(trails.Count[6], 20);
    world.Present[6] = false;
    RecordTrails(trails, world);
    QCOMPARE(trails.Count[6], 0);
    world.Present[6] = true;
    DrawGravons(canvas, world, camera, true, &trails);
    const QImage withTrails = canvas.Image.copy();

    TViewCanvas plain;
    plain.Font = canvas.Font;
    ResizeCanvas(plain, 200, 150);
    DrawGravons(plain, world, camera, true);
    QCOMPARE(withTrails, plain.Image);
}

QTEST_MAIN(SceneDrawingTest)
#include "SceneDrawingTest.moc"

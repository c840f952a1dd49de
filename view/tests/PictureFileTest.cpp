/*
 * Encodes pictures with PngOfPicture, reads them back through Qt's PNG reader and compares pixels,
 * while two header bytes show which palette depth or colour type was chosen. The table-driven test
 * builds its pictures from a number of colours, another uses a real drawing of the view, and the
 * last expects an exception.
 */
#include "PictureFile.h"
#include "Errors.h"
#include "SceneDrawing.h"
#include "TestSets.h"

#include <QtTest>

namespace {

// Colour i of a picture's colours: all distinct for i below 1024, black for 0
// when the picture has black.
QRgb NthColour(int i, bool black, int alpha)
{
    if (black && i == 0) return qRgba(0, 0, 0, alpha);
    // Red takes the low byte and green the bits above it: 0 gives (0, 7, 200) and 256 gives (0,
    // 71, 200). Below 1024 green stays at most 199.
    return qRgba(i & 0xff, 64 * (i >> 8) + 7, 200, alpha);
}

// A picture whose colours all appear, spread so that rows differ and runs
// of every length occur.
QImage PictureOf(QSize size, int colours, bool black, bool translucent)
{
    QImage image(size, translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    int i = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The first pixels take each colour once in reading order, so the size must offer at
            // least as many pixels as colours.
            const int n = i < colours ? i : (x * x + 3 * y) % colours;
            // Even colours get alpha 128 and odd ones 255, so a translucent picture mixes both.
            const int alpha = translucent ? 128 + 127 * (n % 2) : 255;
            image.setPixel(x, y, NthColour(n, black, alpha));
            ++i;
        }
    return image;
}

// The bit depth and colour type of the file's header.
QPair<int, int> HeaderOf(const std::string& png)
{
    // The 8-byte signature, the chunk's length and type, and the width and height fill bytes 0 to
    // 23.
    return { static_cast<unsigned char>(png.at(24)), static_cast<unsigned char>(png.at(25)) };
}

constexpr int Palette = 3;
constexpr int Rgb = 2;
constexpr int Rgba = 6;

} // namespace

class PictureFileTest : public QObject {
    Q_OBJECT

private slots:
    void everyPixelComesBack_data();
    void everyPixelComesBack();
    void theViewWithTrailsAndNumbersComesBack();
    void aPictureWithoutAreaIsRefused();
};

void PictureFileTest::everyPixelComesBack_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("black");
    QTest::addColumn<bool>("translucent");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("type");

    QTest::newRow("one pixel") << QSize(1, 1) << 1 << true << false << 1 << Palette;
    QTest::newRow("two colours in 1 bit") << QSize(604, 203) << 2 << true << false << 1 << Palette;
    // At 1 bit a pixel, a row of 9 ends in a second byte with 7 bits unused.
    QTest::newRow("no black, odd width") << QSize(9, 3) << 2 << false << false << 1 << Palette;
    QTest::newRow("three colours in 2 bits") << QSize(13, 7) << 3 << true << false << 2 << Palette;
    QTest::newRow("16 colours in 4 bits") << QSize(17, 5) << 16 << true << false << 4 << Palette;
    QTest::newRow("17 colours in 8 bits") << QSize(33, 9) << 17 << true << false << 8 << Palette;
    QTest::newRow("256 colours in 8 bits") << QSize(64, 64) << 256 << true << false << 8 << Palette;
    // One colour more than a palette holds; the 8 bits now count for each channel.
    QTest::newRow("257 colours in true colour")
        << QSize(64, 64) << 257 << true << false << 8 << Rgb;
    QTest::newRow("translucent palette") << QSize(11, 4) << 3 << false << true << 2 << Palette;
    QTest::newRow("translucent true colour") << QSize(40, 30) << 300 << false << true << 8 << Rgba;
}

void PictureFileTest::everyPixelComesBack()
{
    QFETCH(QSize, size);
    QFETCH(int, colours);
    QFETCH(bool, black);
    QFETCH(bool, translucent);
    QFETCH(int, bits);
    QFETCH(int, type);

    const QImage picture = PictureOf(size, colours, black, translucent);
    const std::string png = PngOfPicture(picture);
    QCOMPARE(HeaderOf(png), qMakePair(bits, type));
    const QImage read = QImage::fromData(
        reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    QCOMPARE(read.size(), size);
    // The reader may choose another format, and images of different formats never compare equal,
    // so both are converted, keeping alpha.
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32),
        picture.convertToFormat(QImage::Format_ARGB32));
}

// Trails fade in many shades of green beside the lime points and labels.
void PictureFileTest::theViewWithTrailsAndNumbersComesBack()
{
    TViewCanvas canvas;
    canvas.Font.setPointSize(8);
    ResizeCanvas(canvas, 604, 203);
    TCamera camera;
    UpdateViewCenter(camera, 604, 203);
    camera.Zoom = 40.0L;
    TGravonWorld world = RandomWorld(7, TGravonLaw::EGravons);
    TTrails trails;
    // More steps than TrailLength, so the rings wrap and the oldest positions are overwritten.
    for (int step = 0; step < 300; ++step) {
        for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k)
            world.FigureX[k] += 0.003L * (k % 5 - 2);
        RecordTrails(trails, world);
    }
    DrawGravons(canvas, world, camera, true, &trails);

    const std::string png = PngOfPicture(canvas.Image);
    // Up to 64 trail shades, black and lime make at most 66 colours: within a palette, but 8 bits
    // are expected only above 16.
    QCOMPARE(HeaderOf(png), qMakePair(8, Palette));
    const QImage read = QImage::fromData(
        reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    QCOMPARE(read.convertToFormat(QImage::Format_RGB32), canvas.Image);
}

void PictureFileTest::aPictureWithoutAreaIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(TGravonError, PngOfPicture(QImage()));
    QVERIFY_THROWS_EXCEPTION(TGravonError, PngOfPicture(QImage(0, 5, QImage::Format_RGB32)));
}

// Supplies the application object that drawing the labels' text needs.
QTEST_MAIN(PictureFileTest)
#include "PictureFileTest.moc"

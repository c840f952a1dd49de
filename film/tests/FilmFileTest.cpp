/*
 * Writes short films of computed pictures, reads them back from disk and compares size, rate,
 * frame count and pixels. Picture draws a frame from its number alone, so the images handed to the
 * writer also serve as the expected result. The .mkv films are compared pixel for pixel, the lossy
 * ones by signal-to-noise ratio. The remaining tests abandon a film, ask for impossible ones or
 * fill the disk, then check which files the folder still holds.
 */
#include "FilmFile.h"
#include "CaseNames.h"
#include "Errors.h"
#include "FilmReading.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using CasePrinting::PrintTo;

// Frame n of a film: black with lime points and short fading green lines
// that move from frame to frame, about as many as the view shows of a full
// set, and a few squares of other colours; with noise, a corner of colours
// that only a lossless film keeps.
QImage Picture(int width, int height, int n, bool noise = false)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised, so without this the background would be undefined.
    picture.fill(qRgb(0, 0, 0));
    // 1920 x 1080 gives 518 points; 64 x 48 gives 0, which the floor raises to 8.
    const int points = std::max(8, width * height / 4000);
    for (int i = 0; i < points; ++i) {
        const int x = (i * 37 + n * 5) % width;
        const int y = (i * 23 + n * 3) % height;
        picture.setPixel(x, y, qRgb(0, 255, 0));
        // The tail fades through green 176, 128 and 80, and stops at the right edge instead of
        // wrapping.
        for (int k = 1; k < 4 && x + k < width; ++k)
            picture.setPixel(x + k, y, qRgb(0, 224 - 48 * k, 0));
    }
    // Squares of 2 x 2 in the primaries, which 4:2:0 keeps whole.
    const QRgb primaries[] = { qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255) };
    for (int i = 0; i < 12; ++i) {
        // Doubling keeps the square on even coordinates, so it covers one whole chroma sample. At
        // width 605 the largest x is 602, so x + 1 still fits. A width or height below 2 would
        // make the remainder divide by zero.
        const int x = 2 * ((i * 41 + n) % (width / 2));
        const int y = 2 * ((i * 17) % (height / 2));
        for (int k = 0; k < 4; ++k)
            picture.setPixel(x + k % 2, y + k / 2, primaries[i % 3]);
    }
    // Drawn last, so that no point or square covers the corner. Only red depends on n.
    for (int y = 0; noise && y < std::min(height, 8); ++y)
        for (int x = 0; x < std::min(width, 8); ++x)
            picture.setPixel(x, y, qRgb((x * 71 + n) & 0xff, (y * 113) & 0xff, (x * y * 7) & 0xff));
    return picture;
}

std::vector<QImage> Pictures(int width, int height, int count, bool noise = false)
{
    std::vector<QImage> pictures;
    for (int n = 0; n < count; ++n)
        pictures.push_back(Picture(width, height, n, noise));
    return pictures;
}

// The first picture sets the film's size, so the list must not be empty. An exception from Write
// or Finish destroys the writer unfinished and reaches the caller.
void WriteFilm(const std::string& path, const std::vector<QImage>& pictures, double rate)
{
    TFilmWriter film(path, pictures.front().width(), pictures.front().height(), rate);
    for (const QImage& picture : pictures)
        film.Write(picture);
    film.Finish();
}

TEST(FilmFileTest, ALosslessFilmGivesBackEveryPixel)
{
    TTestFolder folder;
    // Both sides are odd, and the film must keep them: FFV1 gets no black margin.
    const std::vector<QImage> pictures = Pictures(605, 203, 12, true);
    WriteFilm(folder / "run.mkv", pictures, 30.0);
    const TReadFilm film = ReadFilm(folder / "run.mkv");
    EXPECT_EQ(film.Width, 605);
    EXPECT_EQ(film.Height, 203);
    EXPECT_EQ(film.Rate, "30/1");
    // Fatal on a mismatch, because the loop below indexes the film's frames by the pictures'
    // count.
    ASSERT_EQ(film.Frames.size(), pictures.size());
    for (std::size_t n = 0; n < pictures.size(); ++n)
        EXPECT_TRUE(film.Frames[n] == RgbOf(pictures[n], 605, 203)) << "frame " << n;
    EXPECT_EQ(folder.Names(), std::set<std::string> { "run.mkv" });
}

struct TLossyCase {
    const char* Name;
    const char* File;
    int Width, Height;
    double Rate;
    // What the film holds: even sizes, the odd ones with a black margin.
    int FilmWidth, FilmHeight;
    const char* ReadRate;
};

class LossyFilmTest : public testing::TestWithParam<TLossyCase> { };

TEST_P(LossyFilmTest, HoldsEveryFrameAtItsSizeAndRate)
{
    const TLossyCase& c = GetParam();
    TTestFolder folder;
    const std::vector<QImage> pictures = Pictures(c.Width, c.Height, 25);
    WriteFilm(folder / c.File, pictures, c.Rate);
    const TReadFilm film = ReadFilm(folder / c.File);
    EXPECT_EQ(film.Width, c.FilmWidth);
    EXPECT_EQ(film.Height, c.FilmHeight);
    EXPECT_EQ(film.Rate, c.ReadRate);
    ASSERT_EQ(film.Frames.size(), pictures.size());
    for (std::size_t n : { std::size_t(0), pictures.size() - 1 }) {
        // The expected image has the film's size, so the black margin is compared too. With a peak
        // of 255, 40 dB is a mean square error of about 6.5.
        const double psnr = Psnr(film.Frames[n], RgbOf(pictures[n], c.FilmWidth, c.FilmHeight));
        EXPECT_GE(psnr, 40.0) << "frame " << n;
    }
    EXPECT_EQ(folder.Names(), std::set<std::string> { c.File });
}

// The upper-case suffix checks that case is ignored. 29.97 must come back as 2997/100, not as the
// 30000/1001 of broadcast NTSC.
INSTANTIATE_TEST_SUITE_P(Kinds, LossyFilmTest,
    testing::Values(TLossyCase { "H264Default", "run.mp4", 604, 203, 30.0, 604, 204, "30/1" },
        TLossyCase { "H264FullHdAtPal", "run.MP4", 1920, 1080, 25.0, 1920, 1080, "25/1" },
        TLossyCase { "H264OddWidthAndNtsc", "run.mp4", 801, 300, 29.97, 802, 300, "2997/100" },
        TLossyCase { "Vp9", "run.webm", 640, 361, 12.0, 640, 362, "12/1" }),
    CaseName);

// The window's view may change its size while a film is made of it.
TEST(FilmFileTest, PicturesOfAnotherSizeAreCutOrWidenedAtTheTopLeft)
{
    TTestFolder folder;
    const QImage wider = Picture(80, 30, 1, true);
    const QImage taller = Picture(50, 70, 2, true);
    {
        // The 80 x 30 picture loses 16 columns and gains 18 black rows; the 50 x 70 one loses 22
        // rows and gains 14 black columns.
        TFilmWriter film(folder / "run.mkv", 64, 48, 30.0);
        film.Write(wider);
        film.Write(taller);
        film.Finish();
    }
    const TReadFilm film = ReadFilm(folder / "run.mkv");
    ASSERT_EQ(film.Frames.size(), 2u);
    EXPECT_TRUE(film.Frames[0] == RgbOf(wider.copy(0, 0, 64, 30), 64, 48));
    EXPECT_TRUE(film.Frames[1] == RgbOf(taller.copy(0, 0, 50, 48), 64, 48));
}

TEST(FilmFileTest, AnUnfinishedFilmLeavesTheOldFileAndNoTemporary)
{
    TTestFolder folder;
    WriteBytes(folder / "run.mp4", "old film");
    {
        // The inner scope destroys the writer without Finish, before the folder is examined.
        TFilmWriter film(folder / "run.mp4", 64, 48, 30.0);
        for (const QImage& picture : Pictures(64, 48, 5))
            film.Write(picture);
    }
    EXPECT_EQ(ReadBytes(folder / "run.mp4"), "old film");
    EXPECT_EQ(folder.Names(), std::set<std::string> { "run.mp4" });
}

TEST(FilmFileTest, RefusesWhatNoFilmCanBe)
{
    TTestFolder folder;
    // Returns the message, or a marker that matches no expected text if nothing is thrown. Another
    // type of exception escapes and fails the test.
    const auto refused = [](const std::function<void()>& make) {
        try {
            make();
        } catch (const TGravonError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(refused([&] { TFilmWriter(folder / "run.avi", 64, 48, 30.0); }),
        "A film's name ends in .mp4, .webm or .mkv");
    EXPECT_EQ(refused([&] { TFilmWriter(folder / "run.mp4", 0, 48, 30.0); }),
        "A film needs a picture with area");
    // NaN compares false with both limits, so a plain test for too low or too high would let it
    // pass.
    for (double rate : { 0.0, -1.0, 1e9, std::nan("") })
        EXPECT_EQ(refused([&] { TFilmWriter(folder / "run.mkv", 64, 48, rate); }),
            "A film has from 0.001 to 1000 frames per second")
            << rate;
    EXPECT_EQ(refused([&] { TFilmWriter(folder / "missing/run.mkv", 64, 48, 30.0); }),
        "Invalid filename");
    EXPECT_TRUE(folder.Names().empty());
}

class FilmDiskTest : public MountedFolderTest { };

TEST_F(FilmDiskTest, AFullDiskKeepsTheOldFileAndNoTemporary)
{
    // The old film must be written first, while there is still room for it.
    WriteBytes(Folder / "run.mkv", "old film");
    FillDisk();
    const auto write = [&] { WriteFilm(Folder / "run.mkv", Pictures(320, 200, 20), 30.0); };
    try {
        write();
        ADD_FAILURE() << "a film fits into a full disk";
    } catch (const TFileError& e) {
        EXPECT_STREQ(e.what(), "Disk full");
    }
    EXPECT_EQ(ReadBytes(Folder / "run.mkv"), "old film");
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(Folder.Names(), (std::set<std::string> { "filler", "run.mkv" }));
}

} // namespace

#include "CaseNames.h"
#include "FilmReading.h"
#include "TestFiles.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using CasePrinting::PrintTo;

const std::string Cloud = EXAMPLES_DIR "/Cloud48.ulv";

struct TRun {
    int Status = -1;
    // The signal that ended the runner, when one did.
    int Signal = 0;
    std::string Err;
};

// The runner with these arguments, its standard error into the folder.
pid_t StartRunner(const TTestFolder& folder, const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, 2, (folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> texts { KESTROVANE_RUN };
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, KESTROVANE_RUN, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TRun Finish(const TTestFolder& folder, pid_t pid)
{
    TRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
    }
    run.Err = ReadBytes(folder / "stderr");
    std::filesystem::remove(folder / "stderr");
    return run;
}

TRun RunRunner(const TTestFolder& folder, const std::vector<std::string>& arguments)
{
    return Finish(folder, StartRunner(folder, arguments));
}

// "width,height,rate,frames" of the film as ffprobe and ffmpeg read it;
// ",,," with no frames for a file that does not play.
std::string Probe(const std::string& path)
{
    const TReadFilm film = ReadFilm(path);
    if (film.Width <= 0) return "";
    return std::to_string(film.Width) + "," + std::to_string(film.Height) + "," + film.Rate + ","
        + std::to_string(film.Frames.size());
}

QImage Frame(const TTestFolder& folder, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame-%06d.png", index);
    return QImage(QString::fromStdString(folder / name));
}

// A run of the example cloud, 11 pictures turned and zoomed, into the film.
std::vector<std::string> CloudRun(const std::string& film, const std::vector<std::string>& more)
{
    std::vector<std::string> arguments { "-n", "60", "--every", "6", "--turn", "0.5,0,0.3",
        "--zoom", "90", "--film", film };
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(Cloud);
    return arguments;
}

TEST(FilmRunTest, ALosslessFilmIsTheFramesOfTheSameRunPixelForPixel)
{
    TTestFolder folder;
    std::filesystem::create_directory(folder / "frames");
    const TRun run = RunRunner(folder,
        CloudRun(folder / "cloud.mkv", { "--numbers", "--trails", "--frames", folder / "frames" }));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Probe(folder / "cloud.mkv"), "604,203,30/1,11");
    const std::vector<std::string> frames = ReadFilm(folder / "cloud.mkv").Frames;
    ASSERT_EQ(frames.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        const QImage picture = Frame(folder, i);
        ASSERT_FALSE(picture.isNull()) << "frame " << i;
        EXPECT_TRUE(frames[static_cast<std::size_t>(i)] == RgbOf(picture, 604, 203))
            << "frame " << i;
    }
    // The trails are drawn: shades of green that are not the points' lime.
    const QImage last = Frame(folder, 10);
    int shades = 0;
    for (int y = 0; y < last.height(); ++y)
        for (int x = 0; x < last.width(); ++x) {
            const QRgb c = last.pixel(x, y);
            shades += qRed(c) == 0 && qBlue(c) == 0 && qGreen(c) > 0 && qGreen(c) < 224;
        }
    EXPECT_GT(shades, 50);
}

TEST(FilmRunTest, AnH264FilmHasTheFramesSizeAndRateAskedAndLooksLikeTheFrames)
{
    TTestFolder folder;
    std::filesystem::create_directory(folder / "frames");
    const TRun run = RunRunner(folder,
        CloudRun(folder / "cloud.mp4",
            { "--fps", "24", "--size", "640x361", "--frames", folder / "frames" }));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Probe(folder / "cloud.mp4"), "640,362,24/1,11");
    const std::vector<std::string> frames = ReadFilm(folder / "cloud.mp4").Frames;
    ASSERT_EQ(frames.size(), 11u);
    EXPECT_GE(Psnr(frames.front(), RgbOf(Frame(folder, 0), 640, 362)), 40.0);
}

// The ends of the range of --fps: 0.001, which read as an extended real lies
// below the double 0.001, was refused.
TEST(FilmRunTest, TheRatesAtTheEndsOfTheRangeAreTaken)
{
    TTestFolder folder;
    for (const char* fps : { "0.001", "1000" }) {
        const TRun run = RunRunner(folder, { "--film", folder / "run.mp4", "--fps", fps, Cloud });
        EXPECT_EQ(run.Status, 0) << fps << ": " << run.Err;
        // Pass 0 and pass 1.
        EXPECT_EQ(ReadFilm(folder / "run.mp4").Frames.size(), 2u) << fps;
    }
}

struct TRefusalCase {
    const char* Name;
    std::vector<std::string> Arguments; // {F} is the test's folder
    const char* Error;
};

class FilmRefusalTest : public testing::TestWithParam<TRefusalCase> { };

// Refused before any pass: nothing is written.
TEST_P(FilmRefusalTest, ExitsTwoAndWritesNothing)
{
    TTestFolder folder;
    WriteBytes(folder / "set.ulv", ReadBytes(Cloud));
    std::vector<std::string> arguments;
    for (std::string a : GetParam().Arguments) {
        if (const auto at = a.find("{F}"); at != std::string::npos) a.replace(at, 3, folder.Path);
        arguments.push_back(a);
    }
    arguments.push_back(folder / "set.ulv");
    const TRun run = RunRunner(folder, arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(GetParam().Error), std::string::npos) << run.Err;
    EXPECT_EQ(folder.Names(), std::set<std::string> { "set.ulv" });
    EXPECT_EQ(ReadBytes(folder / "set.ulv"), ReadBytes(Cloud));
}

INSTANTIATE_TEST_SUITE_P(Films, FilmRefusalTest,
    testing::Values(TRefusalCase { "NoFilmSuffix", { "--film", "{F}/run.avi" },
                        "--film: a film's name ends in .mp4, .webm or .mkv" },
        TRefusalCase { "RateZero", { "--film", "{F}/run.mp4", "--fps", "0" }, "--fps takes" },
        TRefusalCase { "RateNotANumber", { "--film", "{F}/run.mp4", "--fps", "nan" }, "--fps" },
        TRefusalCase { "RateTooHigh", { "--film", "{F}/run.mp4", "--fps", "1e9" }, "--fps takes" },
        TRefusalCase { "RateWithoutFilm", { "--fps", "25" }, "--fps needs --film" },
        TRefusalCase {
            "TrailsWithoutPictures", { "--trails" }, "--trails needs --frames or --film" },
        TRefusalCase { "FilmIsOut", { "--film", "{F}/run.mkv", "-o", "{F}/run.mkv" },
            "--film and --out name the same file" },
        TRefusalCase { "FilmIsTrace", { "--film", "{F}/run.mkv", "--trace", "{F}/run.mkv" },
            "--film and --trace name the same file" },
        TRefusalCase { "MissingFolder", { "--film", "{F}/no/run.mp4" }, "Invalid filename: " }),
    CaseName);

// The set itself under a film's name, through a link: still the set.
TEST(FilmRunTest, AFilmThatWouldBeTheSetIsRefused)
{
    TTestFolder folder;
    WriteBytes(folder / "set.ulv", ReadBytes(Cloud));
    std::filesystem::create_symlink(folder / "set.ulv", folder / "set.mkv");
    const TRun run = RunRunner(folder, { "--film", folder / "set.mkv", folder / "set.ulv" });
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("--film names the gravon set that is run"), std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadBytes(folder / "set.ulv"), ReadBytes(Cloud));
}

class FilmDiskTest : public MountedFolderTest { };

// The film does not fit: no film under the name, the other outputs as after
// a fault.
TEST_F(FilmDiskTest, AFullDiskLeavesNoFilmAndWritesTheOtherOutputs)
{
    TTestFolder work;
    const TRun run = RunRunner(work,
        { "-n", "400", "--every", "1", "--size", "320x200", "--film", Folder / "run.mkv", "-o",
            work / "out.ulv", Cloud });
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("Disk full: " + Folder / "run.mkv"), std::string::npos) << run.Err;
    EXPECT_TRUE(Folder.Names().empty());
    EXPECT_EQ(work.Names(), std::set<std::string> { "out.ulv" });
}

// Ctrl+C, SIGTERM and SIGHUP at any moment, during the last write too:
// the film under its name plays, or there is none, and no temporary file.
TEST(FilmRunTest, InterruptsLeaveAPlayableFilmOrNone)
{
    std::mt19937 random(19);
    const int signals[] = { SIGINT, SIGTERM, SIGHUP };
    const char* films[] = { "run.mp4", "run.mkv", "run.webm" };
    int played = 0;
    for (int i = 0; i < 40; ++i) {
        TTestFolder folder;
        const std::string film = folder / films[i % 3];
        const pid_t pid = StartRunner(
            folder, { "-n", "400", "--every", "2", "--size", "320x200", "--film", film, Cloud });
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
        const int signal = signals[random() % 3];
        ::kill(pid, signal);
        const TRun run = Finish(folder, pid);
        const std::set<std::string> names = folder.Names();
        // Before the runner took the signals over, they end it as any
        // program; it has written nothing then.
        if (run.Signal == signal) {
            EXPECT_TRUE(names.empty()) << i << ": " << *names.begin();
            continue;
        }
        if (run.Status == 0) {
            EXPECT_EQ(names, std::set<std::string> { films[i % 3] }) << i;
            continue;
        }
        EXPECT_EQ(run.Status, 128 + signal) << i << ": " << run.Err;
        EXPECT_TRUE(names.empty() || names == std::set<std::string> { films[i % 3] })
            << i << ": " << *names.begin();
        if (names.empty()) continue;
        const std::string probe = Probe(film);
        EXPECT_NE(probe.rfind("320,200,30/1,", 0), std::string::npos) << i << ": " << probe;
        ++played;
    }
    // Most interrupts come while the film is made, so most leave one.
    EXPECT_GT(played, 10);
}

} // namespace

#include "Camera.h"
#include "CaseNames.h"
#include "GravonFile.h"
#include "TestFiles.h"
#include "TestSets.h"
#include "World.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using CasePrinting::PrintTo;

namespace fs = std::filesystem;

const std::string Examples = EXAMPLES_DIR;

struct TRunResult {
    int Status = -1;
    int Signal = 0;
    std::string Out;
    std::string Err;
};

// What the runner wrote to a standard stream; nothing when it went elsewhere.
std::string StreamBytes(const std::string& path)
{
    return fs::exists(path) ? ReadBytes(path) : "";
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator && separator != '\n') parts.emplace_back();
    return parts;
}

// A row of the listing: the slot number and its five cells.
std::vector<std::string> ListingRow(const std::string& listing, int row)
{
    const auto lines = Split(listing, '\n');
    return Split(lines.at(static_cast<std::size_t>(row)), '\t');
}

// How the runner is started. Standard output goes to the file "stdout" in
// the folder, unless a path is given (opened with these flags), or closed
// when the path is empty, or to the descriptor Fd when it is one. Environment
// holds NAME=value entries in addition to the test's own environment, and
// AddressSpace limits the runner's memory (bytes, 0 for none).
struct TStdout {
    std::optional<std::string> Path;
    int Flags = O_WRONLY | O_CREAT | O_TRUNC;
    int Fd = -1;
    std::vector<std::string> Environment = {};
    long AddressSpace = 0;
};

// Every test gets a fresh folder for the files it writes.
class RunnerTest : public testing::Test {
protected:
    TTestFolder Folder;

    std::string PathOf(const std::string& name) const { return Folder / name; }

    std::string Expand(std::string text) const
    {
        if (text == "SET") return Examples + "/Orbit.ulv";
        const auto at = text.find("{F}");
        return at == std::string::npos ? text : text.replace(at, 3, Folder.Path);
    }

    std::string WriteSet(const std::string& name, const TGravonWorld& w) const
    {
        const std::string path = PathOf(name);
        WriteGravonFile(path, RecordFromWorld(w));
        return path;
    }

    TGravonWorld ReadSet(const std::string& path) const
    {
        TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0);
        WorldFromRecord(w, ReadGravonFile(path));
        return w;
    }

    // Starts the runner; -1 when it does not start.
    pid_t Start(const std::vector<std::string>& arguments, const TStdout& out = {}) const
    {
        const std::string outPath = out.Path.value_or(PathOf("stdout"));
        const std::string errPath = PathOf("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (out.Fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, out.Fd, 1);
        else if (outPath.empty())
            posix_spawn_file_actions_addclose(&actions, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), out.Flags, 0644);
        posix_spawn_file_actions_addopen(
            &actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The shell sets the limit for the runner alone, as a user's ulimit does.
        std::vector<std::string> texts;
        if (out.AddressSpace > 0) {
            texts = { "/bin/sh", "-c",
                "ulimit -v " + std::to_string(out.AddressSpace / 1024) + " && exec \"$0\" \"$@\"" };
        }
        texts.push_back(KESTROVANE_RUN);
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& t : texts)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = out.Environment;
        const auto overridden = [&](const std::string& entry) {
            for (const std::string& v : out.Environment)
                if (entry.compare(0, v.find('=') + 1, v, 0, v.find('=') + 1) == 0) return true;
            return false;
        };
        for (char** e = environ; *e; ++e)
            if (!overridden(*e)) variables.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);

        pid_t pid = 0;
        const int spawned
            = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << KESTROVANE_RUN;
            return -1;
        }
        return pid;
    }

    // Waits for the runner. Status is the exit code, or -1 when a signal ended
    // it, with the signal in Signal.
    TRunResult Finish(pid_t pid) const
    {
        TRunResult result;
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
        return Result(status);
    }

    // As Finish, but a runner that has not ended within the time is killed
    // and the test fails: it hung.
    TRunResult FinishWithin(pid_t pid, std::chrono::seconds limit) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (pid >= 0 && waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the runner did not end within " << limit.count() << " s";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Result(status);
    }

    TRunResult Result(int status) const
    {
        TRunResult result;
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        result.Out = StreamBytes(PathOf("stdout"));
        result.Err = StreamBytes(PathOf("stderr"));
        return result;
    }

    TRunResult Run(const std::vector<std::string>& arguments, const TStdout& out = {}) const
    {
        return Finish(Start(arguments, out));
    }

    // Sends the signal to runs with these arguments at random moments, from
    // the start to as long as a whole run takes, however long this build takes
    // to start. A run ends by the signal (before the runner is ready for it,
    // and so before any file is made), with the signal's status, or done, and
    // some must have caught it, or nothing was tested. check looks at the
    // files after each run and readies them for the next.
    void SignalAtRandomMoments(const std::vector<std::string>& arguments, int signal, int attempts,
        const std::function<void(int attempt)>& check)
    {
        const auto before = std::chrono::steady_clock::now();
        ASSERT_EQ(Run(arguments).Status, 0);
        const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - before);
        check(-1);
        std::mt19937 random(static_cast<std::mt19937::result_type>(signal));
        std::uniform_int_distribution<std::int64_t> delay(0, whole.count());
        std::map<std::string, int> outcomes;
        for (int attempt = 0; attempt < attempts && !HasFatalFailure(); ++attempt) {
            const pid_t pid = Start(arguments);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(pid, signal);
            const TRunResult r = Finish(pid);
            const bool ended = r.Signal == signal, done = r.Status == 0;
            const bool caught = r.Status == 128 + signal;
            ASSERT_TRUE(ended || caught || done) << "status " << r.Status << ": " << r.Err;
            ++outcomes[ended ? "ended" : caught ? "caught" : "done"];
            check(attempt);
        }
        for (const auto& [outcome, count] : outcomes)
            RecordProperty(outcome, count);
        EXPECT_GT(outcomes["caught"], 0);
    }

    // The names in the folder, the runner's stdout and stderr aside.
    std::set<std::string> Names() const
    {
        std::set<std::string> names = Folder.Names();
        names.erase("stdout");
        names.erase("stderr");
        return names;
    }
};

TEST_F(RunnerTest, HelpListsEveryOption)
{
    const TRunResult r = Run({ "--help" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
    for (const char* option :
        { "Usage: kestrovane-run [options] SET.ulv", "-l, --law <LAW>", "-n, --passes <N>",
            "--dt <VALUE>", "-o, --out <FILE>", "--list <MODE>", "--trace <FILE>", "--every <K>",
            "--threads <N>", "--frames <DIR>", "--size <WxH>", "--turn <AX,AY,AZ>", "--zoom <Z>",
            "--numbers", "--replace-frames", "--help", "--version", "pass 0", "129, 130, 143" })
        EXPECT_NE(r.Out.find(option), std::string::npos) << option;

    const TRunResult v = Run({ "--version" });
    EXPECT_EQ(v.Status, 0);
    EXPECT_EQ(v.Out.rfind("kestrovane-run ", 0), 0u) << v.Out;
}

struct TListingCase {
    const char* Name;
    const char* Mode;
    const char* Header;
    const char* Slot1;
    const char* Slot6;
};

class OrbitListingTest : public RunnerTest, public testing::WithParamInterface<TListingCase> { };

// The orbit: slot 1 fixed at the origin with A = 4, B = 1; slot 6 at (2, 0, 0)
// with A = B = 1 and the circular speed sqrt(4 * exp(-1/2) / 2) = 1.10139062980637
// along y.
TEST_P(OrbitListingTest, ListsTheSetAsRead)
{
    const TListingCase& c = GetParam();
    const TRunResult r = Run({ "-n", "0", "--list", c.Mode, Examples + "/Orbit.ulv" });
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::string expected = std::string(c.Header) + "\n";
    for (int slot = 1; slot <= MaxGravonCount; ++slot) {
        if (slot == 1)
            expected += std::string(c.Slot1) + "\n";
        else if (slot == 6)
            expected += std::string(c.Slot6) + "\n";
        else
            expected += std::to_string(slot) + "\t\t\t\t\t\n";
    }
    EXPECT_EQ(r.Out, expected);
    EXPECT_EQ(r.Err, "");
}

INSTANTIATE_TEST_SUITE_P(Modes, OrbitListingTest,
    testing::Values(TListingCase { "Positions", "positions", "=A= false\tA\tB\tX\tY\tZ",
                        "1\t4\t1\t0\t0\t0", "6\t1\t1\t2\t0\t0" },
        TListingCase { "Velocities", "velocities", "=A= false\tA\tB\tu(x)\tu(y)\tu(z)",
            "1\t4\t1\t0\t0\t0", "6\t1\t1\t0\t1.10139062980637\t0" }),
    CaseName);

// A circular orbit keeps its radius of 2; one turn is 2*pi*2/1.10139 / 0.01,
// about 1141 passes, after which the gravon is back near (2, 0, 0).
TEST_F(RunnerTest, OrbitStaysCircularAndComesRound)
{
    const std::string trace = PathOf("orbit.csv");
    const TRunResult r
        = Run({ "-n", "1141", "--every", "50", "--trace", trace, Examples + "/Orbit.ulv" });
    ASSERT_EQ(r.Status, 0) << r.Err;
    int points = 0;
    for (const std::string& line : Split(ReadBytes(trace), '\n')) {
        const auto cells = Split(line, ',');
        if (cells.at(0) == "pass" || cells.at(1) != "6") continue;
        const long double x = std::strtold(cells.at(2).c_str(), nullptr);
        const long double y = std::strtold(cells.at(3).c_str(), nullptr);
        EXPECT_NEAR(static_cast<double>(std::hypot(x, y)), 2.0, 0.01) << line;
        ++points;
    }
    EXPECT_EQ(points, 1141 / 50);

    const TRunResult end = Run({ "-n", "1141", "--list", "positions", Examples + "/Orbit.ulv" });
    const auto row = ListingRow(end.Out, 6);
    EXPECT_NEAR(std::strtod(row.at(3).c_str(), nullptr), 2.0, 0.02);
    EXPECT_NEAR(std::strtod(row.at(4).c_str(), nullptr), 0.0, 0.02);
}

struct TPairCase {
    const char* Name;
    const char* Passes;
    bool Present;
};

class AnnihilationTest : public RunnerTest, public testing::WithParamInterface<TPairCase> { };

// The pair starts 0.25 apart in x and closes by 0.01 a pass: after 20 passes
// it is still about 0.05 apart, after 40 it has met.
TEST_P(AnnihilationTest, PairVanishesOnlyOnceItHasMet)
{
    const TPairCase& c = GetParam();
    const TRunResult r
        = Run({ "-n", c.Passes, "--list", "positions", Examples + "/AnnihilatingPair.ulv" });
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ListingRow(r.Out, 0).at(0), "=A= true");
    for (int slot : { 6, 7 }) {
        const auto row = ListingRow(r.Out, slot);
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[0], std::to_string(slot));
        EXPECT_EQ(row[1].empty(), !c.Present) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, AnnihilationTest,
    testing::Values(
        TPairCase { "StillApartAfter20", "20", true }, TPairCase { "GoneAfter40", "40", false }),
    CaseName);

struct TFaultCase {
    const char* Name;
    TGravonWorld Set;
    const char* Message;
    TGravonWorld Saved;
    const char* Law = "E";
};

// Two gravons at one point fault in pass 1, and the file keeps the set as read.
TFaultCase SamePointAtStart()
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0.01L);
    PutGravon(w, 6, 1, 1, 1, 0, 0, 0);
    PutGravon(w, 7, 1, 1, 1, 0, 0, 0);
    return { "SamePointAtStart", w, "pass 1: Floating point division by zero\n", w };
}

// Partners with A = 0 exert nothing, so slots 6 and 7 move at 1 with Dt = 0.5:
// slot 7 reaches slot 1 at the origin after 4 passes and pass 5 faults, after
// slot 6 has advanced its working copy to 12.5. The file holds pass 4: 12 and 0.
TFaultCase CollisionInPassFive()
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0.5L);
    PutGravon(w, 1, 0, 1, 0, 0, 0, 0);
    PutGravon(w, 6, 0, 1, 10, 0, 0, 1);
    PutGravon(w, 7, 0, 1, -2, 0, 0, 1);
    TGravonWorld saved = w;
    saved.X[6] = 12;
    saved.X[7] = 0;
    return { "CollisionInPassFive", w, "pass 5: Floating point division by zero\n", saved };
}

constexpr long double Infinity = std::numeric_limits<long double>::infinity();
constexpr long double QuietNaN = std::numeric_limits<long double>::quiet_NaN();

// Slots 6 and 7 are of opposite kinds with equal parameters, 6 apart: their
// annihilation test is made hostile.
TGravonWorld AnnihilationPair(long double a, long double x6, long double x7, long double v6)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 1);
    w.AnnEnabled = true;
    PutGravon(w, 6, a, 1, x6, 0, 0, v6);
    PutGravon(w, 7, a, 1, x7, 0, 0, 0);
    return w;
}

// A + inf, A + inf is inf - inf in the test of A: invalid in pass 1, under
// the zero law too.
TFaultCase InfinitiesCancelInTheTest()
{
    const TGravonWorld w = AnnihilationPair(Infinity, 3, -3, 0);
    return { "InfinitiesCancelInTheTest", w, "pass 1: Invalid floating point operation\n", w,
        "zero" };
}

TFaultCase NaNAnnDistance()
{
    TGravonWorld w = AnnihilationPair(1, 3, -3, 0);
    w.AnnDistance = QuietNaN;
    return { "NaNAnnDistance", w, "pass 1: Invalid floating point operation\n", w, "zero" };
}

// 0.5E4932 apart from the middle, slot 6 moving out by 0.05E4932 a pass: the
// difference passes the largest real (1.19E4932) in pass 4, and the file
// holds pass 3.
TFaultCase DifferenceOverflowsInPassFour()
{
    const TGravonWorld w = AnnihilationPair(1, 0.5E4932L, -0.5E4932L, 0.05E4932L);
    TGravonWorld saved = w;
    saved.X[6] = ((w.X[6] + w.V[6]) + w.V[6]) + w.V[6];
    return { "DifferenceOverflowsInPassFour", w, "pass 4: Floating point overflow\n", saved,
        "zero" };
}

// A NaN position faults in pass 1 under the E law as under the others.
TFaultCase NaNPositionUnderE()
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0.01L);
    PutGravon(w, 2, 1, 1, 0, 0, 0, 0);
    PutGravon(w, 6, 1, 1, QuietNaN, 1, 0, 0);
    return { "NaNPositionUnderE", w, "pass 1: Invalid floating point operation\n", w };
}

class FaultTest : public RunnerTest, public testing::WithParamInterface<TFaultCase> { };

TEST_P(FaultTest, ExitsOneAndSavesTheLastCompletedPass)
{
    const TFaultCase& c = GetParam();
    const std::string in = WriteSet("in.ulv", c.Set);
    const std::string out = PathOf("out.ulv");
    const TRunResult r = Run({ "-n", "10", "-l", c.Law, "-o", out, in });
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, c.Message);
    EXPECT_EQ(ReadBytes(out), ReadBytes(WriteSet("expected.ulv", c.Saved)));
}

INSTANTIATE_TEST_SUITE_P(Sets, FaultTest,
    testing::Values(SamePointAtStart(), CollisionInPassFive(), InfinitiesCancelInTheTest(),
        NaNAnnDistance(), DifferenceOverflowsInPassFour(), NaNPositionUnderE()),
    CaseName);

// A command line and what it should give. In arguments and texts, SET
// stands for the orbit example and {F} for the test's folder.
struct TCommandCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Expected;
};

class BadUsageTest : public RunnerTest, public testing::WithParamInterface<TCommandCase> { };

// A command line that cannot be run exits 2, says why and writes nothing.
TEST_P(BadUsageTest, ExitsTwoAndWritesNothing)
{
    const TCommandCase& c = GetParam();
    std::vector<std::string> arguments { "-o", PathOf("out.ulv") };
    for (const std::string& a : c.Arguments)
        arguments.push_back(Expand(a));
    const TRunResult r = Run(arguments);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(fs::exists(PathOf("out.ulv")));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, BadUsageTest,
    testing::Values(TCommandCase { "UnknownLaw", { "-l", "Q", "SET" }, "Unknown law 'Q'" },
        TCommandCase { "LowerCaseLaw", { "--law", "e", "SET" }, "Unknown law 'e'" },
        TCommandCase { "PassesNotANumber", { "-n", "ten", "SET" }, "'ten'" },
        TCommandCase { "NegativePasses", { "-n", "-1", "SET" }, "'-1'" },
        TCommandCase { "EveryZero", { "--every", "0", "SET" }, "'0'" },
        TCommandCase { "ThreadsZero", { "--threads", "0", "SET" },
            "--threads '0' is not a number of threads from 1 to 64." },
        TCommandCase { "TooManyThreads", { "--threads", "65", "SET" }, "'65'" },
        TCommandCase { "ThreadsNotANumber", { "--threads", "all", "SET" }, "'all'" },
        TCommandCase {
            "DtNotANumber", { "--dt", "abc", "SET" }, "'abc' is not a valid floating point value" },
        TCommandCase {
            "DtWithComma", { "--dt", "0,5", "SET" }, "'0,5' is not a valid floating point value" },
        TCommandCase { "ListMode", { "--list", "speeds", "SET" }, "'speeds'" },
        TCommandCase { "UnknownOption", { "--bogus", "SET" }, "Unknown option 'bogus'" },
        TCommandCase { "EmptyOut", { "--out", "", "SET" }, "--out: Invalid filename" },
        TCommandCase { "EmptyTrace", { "--trace=", "SET" }, "--trace: Invalid filename" },
        TCommandCase { "LawNotUtf8", { "-l", "\xe9", "SET" }, "Unknown law '\xe9'" },
        TCommandCase { "EmptyFrames", { "--frames=", "SET" }, "--frames: Invalid filename" },
        TCommandCase { "SizeWithoutFrames", { "--size", "10x10", "SET" }, "--size needs --frames" },
        TCommandCase { "NumbersWithoutFrames", { "--numbers", "SET" }, "--numbers needs --frames" },
        TCommandCase { "ReplaceFramesWithoutFrames", { "--replace-frames", "SET" },
            "--replace-frames needs --frames" },
        TCommandCase { "SizeWithoutArea", { "--frames", "{F}", "--size", "0x10", "SET" },
            "--size takes WxH, each from 1 to 10000, not '0x10'" },
        TCommandCase {
            "SizeOfOneSide", { "--frames", "{F}", "--size", "640", "SET" }, "not '640'" },
        TCommandCase { "TurnOfTwoAngles", { "--frames", "{F}", "--turn", "1,2", "SET" },
            "--turn takes three angles AX,AY,AZ, not '1,2'" },
        TCommandCase { "TurnNotANumber", { "--frames", "{F}", "--turn", "1,x,2", "SET" },
            "--turn: 'x' is not a valid floating point value" },
        TCommandCase { "ZoomNotANumber", { "--frames", "{F}", "--zoom", "big", "SET" },
            "--zoom: 'big' is not a valid floating point value" },
        TCommandCase { "NoSet", {}, "No gravon set given" },
        TCommandCase { "TwoSets", { "SET", "SET" }, "Only one gravon set" }),
    CaseName);

// The variable is read like the option, and a bad value stops the run the
// same way; the option comes first.
TEST_F(RunnerTest, ThreadsComeFromTheVariableUnlessTheOptionIsGiven)
{
    const std::string out = PathOf("out.ulv");
    setenv("KESTROVANE_THREADS", "none", 1);
    const TRunResult bad = Run({ "-o", out, Examples + "/Orbit.ulv" });
    const TRunResult optionFirst = Run({ "--threads", "2", Examples + "/Orbit.ulv" });
    unsetenv("KESTROVANE_THREADS");
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find("KESTROVANE_THREADS 'none' is not a number of threads from 1 to 64."),
        std::string::npos)
        << bad.Err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(optionFirst.Status, 0) << optionFirst.Err;
}

// The cloud under every law on 1 and 3 threads, by the option and by the
// variable: the same bytes in every output.
TEST_F(RunnerTest, ARunOnThreadsWritesTheBytesOfARunOnOne)
{
    for (const char* law : { "E", "P", "SE", "SP" }) {
        SCOPED_TRACE(law);
        const auto run = [&](const std::vector<std::string>& threads, const std::string& name) {
            std::vector<std::string> arguments { "-l", law, "-n", "30", "-o", PathOf(name),
                "--list", "velocities", Examples + "/Cloud48.ulv" };
            arguments.insert(arguments.begin(), threads.begin(), threads.end());
            const TRunResult r = Run(arguments);
            EXPECT_EQ(r.Status, 0) << r.Err;
            return std::make_pair(r.Out, StreamBytes(PathOf(name)));
        };
        const auto one = run({ "--threads", "1" }, "one.ulv");
        const auto three = run({ "--threads", "3" }, "three.ulv");
        setenv("KESTROVANE_THREADS", "3", 1);
        const auto fromVariable = run({}, "variable.ulv");
        unsetenv("KESTROVANE_THREADS");
        EXPECT_EQ(three, one);
        EXPECT_EQ(fromVariable, one);
        EXPECT_EQ(one.second.size(), GravonRecordSize);
    }
}

class FileErrorTest : public RunnerTest, public testing::WithParamInterface<TCommandCase> { };

// A file error exits 2 with the file error text and the path, and never
// waits for a FIFO's writer.
TEST_P(FileErrorTest, ExitsTwoNamingTheFile)
{
    const TCommandCase& c = GetParam();
    std::ofstream(PathOf("short.ulv"), std::ios::binary) << std::string(GravonRecordSize - 1, '\0');
    ASSERT_EQ(::mkfifo(PathOf("fifo.ulv").c_str(), 0644), 0);
    std::vector<std::string> arguments;
    for (const std::string& a : c.Arguments)
        arguments.push_back(Expand(a));
    const TRunResult r = FinishWithin(Start(arguments), std::chrono::seconds(60));
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, Expand(c.Expected) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, FileErrorTest,
    testing::Values(
        TCommandCase { "MissingSet", { "{F}/missing.ulv" }, "File not found: {F}/missing.ulv" },
        TCommandCase {
            "SetInMissingFolder", { "{F}/no/set.ulv" }, "Invalid filename: {F}/no/set.ulv" },
        TCommandCase { "ShortSet", { "{F}/short.ulv" }, "Read beyond end of file: {F}/short.ulv" },
        TCommandCase { "SetIsAFifo", { "{F}/fifo.ulv" }, "File access denied: {F}/fifo.ulv" },
        TCommandCase { "OutInMissingFolder", { "-o", "{F}/no/out.ulv", "SET" },
            "Invalid filename: {F}/no/out.ulv" },
        TCommandCase { "TraceInMissingFolder", { "--trace", "{F}/no/t.csv", "SET" },
            "Invalid filename: {F}/no/t.csv" },
        TCommandCase {
            "MissingSetNotUtf8", { "{F}/caf\xe9.ulv" }, "File not found: {F}/caf\xe9.ulv" },
        TCommandCase { "OutToAFullDevice", { "-o", "/dev/full", "SET" }, "Disk full: /dev/full" },
        TCommandCase {
            "TraceToAFullDevice", { "--trace", "/dev/full", "SET" }, "Disk full: /dev/full" }),
    CaseName);

class DtTest : public RunnerTest, public testing::WithParamInterface<TCommandCase> { };

// One lone gravon at x = 0 with velocity 1 feels nothing: after 2 passes it
// is at 2 * Dt, with the set's Dt = 0.5 unless --dt gives another.
TEST_P(DtTest, TimeStepComesFromTheSetOrTheCommandLine)
{
    const TCommandCase& c = GetParam();
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0.5L);
    PutGravon(w, 6, 1, 1, 0, 0, 0, 1);
    std::vector<std::string> arguments { "-n", "2", "--list", "positions" };
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    arguments.push_back(WriteSet("lone.ulv", w));
    const TRunResult r = Run(arguments);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ListingRow(r.Out, 6).at(3), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(TimeSteps, DtTest,
    testing::Values(TCommandCase { "SetsOwn", {}, "1" },
        TCommandCase { "Override", { "--dt", "0.25" }, "0.5" },
        TCommandCase { "NegativeRunsBackwards", { "--dt", "-0.25" }, "-0.5" },
        TCommandCase { "ZeroStandsStill", { "--dt=0" }, "0" }),
    CaseName);

// The trace of the last traced pass reads back, with strtold, to exactly the
// values that the --out file holds.
TEST_F(RunnerTest, TraceReadsBackToTheSavedValues)
{
    const std::string trace = PathOf("cloud.csv"), out = PathOf("cloud.ulv");
    const TRunResult r = Run(
        { "-n", "10", "--every", "3", "--trace", trace, "-o", out, Examples + "/Cloud48.ulv" });
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");

    const auto lines = Split(ReadBytes(trace), '\n');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "pass,slot,x,y,z,v,u,w");
    std::map<std::string, int> linesPerPass;
    for (std::size_t i = 1; i < lines.size(); ++i)
        ++linesPerPass[Split(lines[i], ',').at(0)];
    EXPECT_EQ(linesPerPass, (std::map<std::string, int> { { "3", 48 }, { "6", 48 }, { "9", 48 } }));

    // Pass 10 runs after the last trace; run 9 passes for the file to compare.
    ASSERT_EQ(Run({ "-n", "9", "-o", out, Examples + "/Cloud48.ulv" }).Status, 0);
    const TGravonWorld saved = ReadSet(out);
    std::set<int> slots;
    for (const std::string& line : lines) {
        const auto cells = Split(line, ',');
        if (cells.at(0) != "9") continue;
        ASSERT_EQ(cells.size(), 8u) << line;
        const int k = std::stoi(cells[1]);
        slots.insert(k);
        const TSlotReals* columns[]
            = { &saved.X, &saved.Y, &saved.Z, &saved.V, &saved.U, &saved.W };
        for (std::size_t c = 0; c < 6; ++c) {
            EXPECT_TRUE(SameBits(std::strtold(cells[c + 2].c_str(), nullptr), (*columns[c])[k]))
                << line << " column " << c + 2;
        }
    }
    EXPECT_EQ(slots.size(), 48u);
}

// Exponent 0 with the integer bit set: the x87 unit reads 1.375 * 2^-16382
// and 1.5 * 2^-16382 where the C library's printing drops the integer bit.
TEST_F(RunnerTest, PseudoDenormalsAreListedAndTracedAsComputed)
{
    const long double b0 = ExtendedFromBits(0xB000000000000000u, 0);
    const long double c0 = ExtendedFromBits(0xC000000000000000u, 0);
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0.5L);
    // Fixed slots: no pass changes them, so every output shows the stored pattern.
    PutGravon(w, 1, 1, 1, b0, 0, 0, 0);
    PutGravon(w, 2, 1, 1, 1, c0, 0, 0);
    const std::string in = WriteSet("pseudo.ulv", w);
    const std::string trace = PathOf("pseudo.csv"), out = PathOf("out.ulv");
    const TRunResult r
        = Run({ "-n", "1", "-l", "zero", "--list", "positions", "--trace", trace, "-o", out, in });
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ListingRow(r.Out, 1).at(3), "4.62289182177913E-4932");
    EXPECT_EQ(ListingRow(r.Out, 2).at(4), "5.04315471466814E-4932");

    const auto lines = Split(ReadBytes(trace), '\n');
    ASSERT_EQ(lines.size(), 3u);
    const auto slot1 = Split(lines[1], ','), slot2 = Split(lines[2], ',');
    EXPECT_TRUE(SameBits(std::strtold(slot1.at(2).c_str(), nullptr), 0x1.6p-16382L)) << lines[1];
    EXPECT_TRUE(SameBits(std::strtold(slot2.at(3).c_str(), nullptr), 0x1.8p-16382L)) << lines[2];
    // Read back, the text equals the world's value in the arithmetic too.
    EXPECT_EQ(std::strtold(slot1.at(2).c_str(), nullptr), b0);

    // The file keeps the bytes as stored.
    const TGravonWorld saved = ReadSet(out);
    EXPECT_TRUE(SameBits(saved.X[1], b0));
    EXPECT_TRUE(SameBits(saved.Y[2], c0));
}

class RoundTripTest : public RunnerTest, public testing::WithParamInterface<const char*> { };

// No pass, no change: every byte of the set comes back, absent slots included.
TEST_P(RoundTripTest, ZeroPassesReproduceTheFile)
{
    std::string in = GetParam();
    if (in == "odd") {
        TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, -1.0L / 3.0L);
        w.AnnDistance = 1e-4000L;
        PutGravon(w, 2, -0.0L, 7, 1e300L, 0, 0, -2.5L);
        PutGravon(w, 9, 0.1L, 0.2L, 0.3L, 0, 0, 0.4L);
        w.Present[9] = false;
        in = WriteSet("odd.ulv", w);
    } else {
        in = Examples + "/" + in;
    }
    const std::string out = PathOf("out.ulv");
    const TRunResult r = Run({ "-n", "0", "-o", out, in });
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    const std::string bytes = ReadBytes(in);
    EXPECT_EQ(bytes.size(), GravonRecordSize);
    EXPECT_TRUE(ReadBytes(out) == bytes);
}

INSTANTIATE_TEST_SUITE_P(Sets, RoundTripTest,
    testing::Values("Orbit.ulv", "AnnihilatingPair.ulv", "Cloud48.ulv", "odd"),
    [](const testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        return name.substr(0, name.find('.'));
    });

struct TStdoutCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Stdout; // the path standard output is opened on; empty: closed
    const char* Expected;
};

class StdoutFailureTest : public RunnerTest, public testing::WithParamInterface<TStdoutCase> { };

// Text that standard output does not take is an error, not a success.
TEST_P(StdoutFailureTest, ExitsTwoWithTheReason)
{
    const TStdoutCase& c = GetParam();
    std::vector<std::string> arguments;
    for (const std::string& a : c.Arguments)
        arguments.push_back(Expand(a));
    const TRunResult r = Run(arguments, { c.Stdout, O_WRONLY });
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Outputs, StdoutFailureTest,
    testing::Values(TStdoutCase { "ListingToAFullDisk", { "--list", "positions", "SET" },
                        "/dev/full", "Disk full: standard output\n" },
        TStdoutCase {
            "HelpToAFullDisk", { "--help" }, "/dev/full", "Disk full: standard output\n" },
        TStdoutCase {
            "VersionToAFullDisk", { "--version" }, "/dev/full", "Disk full: standard output\n" },
        TStdoutCase { "ListingToAClosedOutput", { "--list", "velocities", "SET" }, "",
            "I/O error 9: standard output\n" }),
    CaseName);

// Names are bytes: ones that are not UTF-8 reach the files unchanged.
TEST_F(RunnerTest, NamesThatAreNotUtf8ArePassedThrough)
{
    const std::string set = PathOf("caf\xe9.ulv");
    fs::copy_file(Examples + "/Orbit.ulv", set);
    const TRunResult r
        = Run({ "-n", "2", "-o", PathOf("out\xff.ulv"), "--trace", PathOf("trace\xfe.csv"), set });
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Names(), (std::set<std::string> { "caf\xe9.ulv", "out\xff.ulv", "trace\xfe.csv" }));
}

struct TSameFileCase {
    const char* Name;
    std::vector<std::string> Arguments; // {S} is the set, {L} another name of it
    bool HardLink; // {L} is a hard link, else a symlink
    const char* Expected;
};

class OutputOverTheSetTest : public RunnerTest,
                             public testing::WithParamInterface<TSameFileCase> { };

// An output that is the set itself, under whatever name, would spoil it
// before it is read; only --out may replace it.
TEST_P(OutputOverTheSetTest, IsRefusedAndTheSetStays)
{
    const TSameFileCase& c = GetParam();
    const std::string set = PathOf("set.ulv"), other = PathOf("other.ulv");
    fs::copy_file(Examples + "/Orbit.ulv", set);
    if (c.HardLink)
        fs::create_hard_link(set, other);
    else
        fs::create_symlink("set.ulv", other);
    std::vector<std::string> arguments;
    for (std::string a : c.Arguments) {
        if (a == "{S}") a = set;
        if (a == "{L}") a = other;
        arguments.push_back(a);
    }
    const TRunResult r = Run(arguments, { set, O_WRONLY | O_APPEND });
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << r.Err;
    EXPECT_EQ(ReadBytes(set), ReadBytes(Examples + "/Orbit.ulv"));
}

INSTANTIATE_TEST_SUITE_P(Names, OutputOverTheSetTest,
    testing::Values(TSameFileCase { "TraceByTheSameName", { "--trace", "{S}", "{S}" }, true,
                        "--trace names the gravon set" },
        TSameFileCase {
            "TraceByAHardLink", { "--trace", "{L}", "{S}" }, true, "--trace names the gravon set" },
        TSameFileCase {
            "TraceByASymlink", { "--trace", "{S}", "{L}" }, false, "--trace names the gravon set" },
        TSameFileCase { "ListingAppendedToTheSet", { "--list", "positions", "{L}" }, true,
            "The listing would go into the gravon set" },
        TSameFileCase { "ArchiveByASymlink", { "--archive", "{L}", "{S}" }, false,
            "--archive names the gravon set" }),
    CaseName);

struct TOutputsCase {
    const char* Name;
    std::vector<std::string> Arguments; // {F} is the test's folder
    const char* Stdout; // the file of the folder that standard output goes to, or none
    const char* Expected;
};

class OutputsInOneFileTest : public RunnerTest,
                             public testing::WithParamInterface<TOutputsCase> { };

// Two outputs in one file would keep only the one written last, so such a
// command line is refused before anything is written. "old" and "link" are
// two names of one file.
TEST_P(OutputsInOneFileTest, IsRefusedAndWritesNothing)
{
    const TOutputsCase& c = GetParam();
    std::ofstream(PathOf("old"), std::ios::binary) << "old";
    fs::create_hard_link(PathOf("old"), PathOf("link"));
    std::vector<std::string> arguments;
    for (const std::string& a : c.Arguments)
        arguments.push_back(Expand(a));
    const TRunResult r
        = c.Stdout ? Run(arguments, { PathOf(c.Stdout), O_WRONLY | O_APPEND }) : Run(arguments);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << r.Err;
    EXPECT_EQ(Names(), (std::set<std::string> { "old", "link" }));
    EXPECT_EQ(ReadBytes(PathOf("old")), "old");
}

INSTANTIATE_TEST_SUITE_P(Names, OutputsInOneFileTest,
    testing::Values(
        TOutputsCase { "TraceAndOutByOneNewName", { "-o", "{F}/new", "--trace", "{F}/new", "SET" },
            nullptr, "--trace and --out name the same file." },
        TOutputsCase { "TraceAndOutByTwoSpellingsOfANewName",
            { "-o", "{F}/new", "--trace", "{F}//new", "SET" }, nullptr,
            "--trace and --out name the same file." },
        TOutputsCase { "TraceAndOutByTwoNamesOfAFile",
            { "-o", "{F}/old", "--trace", "{F}/link", "SET" }, nullptr,
            "--trace and --out name the same file." },
        TOutputsCase { "ListingIntoTheOutFile", { "--list", "positions", "-o", "{F}/link", "SET" },
            "old", "The listing would go into the file of --out." },
        TOutputsCase { "ListingIntoTheTraceFile",
            { "--list", "velocities", "--trace", "{F}/old", "SET" }, "link",
            "The listing would go into the file of --trace." },
        TOutputsCase { "ArchiveAndOutByOneNewName",
            { "-o", "{F}/new", "--archive", "{F}/./new", "SET" }, nullptr,
            "--archive and --out name the same file." },
        TOutputsCase { "ArchiveAndTraceByOneNewName",
            { "--trace", "{F}/new", "--archive", "{F}/new", "SET" }, nullptr,
            "--archive and --trace name the same file." },
        TOutputsCase { "ListingIntoTheArchiveFile",
            { "--list", "positions", "--archive", "{F}/link", "SET" }, "old",
            "The listing would go into the file of --archive." }),
    CaseName);

// A device takes every output in turn, and none is lost.
TEST_F(RunnerTest, OutputsMayShareADevice)
{
    const TRunResult r
        = Run({ "-o", "/dev/null", "--trace", "/dev/null", "--list", "positions", Expand("SET") },
            { "/dev/null", O_WRONLY });
    EXPECT_EQ(r.Status, 0) << r.Err;
}

TEST_F(RunnerTest, OutMayReplaceTheSet)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0.5L);
    PutGravon(w, 6, 1, 1, 0, 0, 0, 1);
    const std::string set = WriteSet("lone.ulv", w);
    const TRunResult r = Run({ "-n", "2", "-o", set, set });
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadSet(set).X[6], 1.0L);
}

struct TSignalCase {
    const char* Name;
    int Signal;
    int Status;
};

class StopSignalTest : public RunnerTest, public testing::WithParamInterface<TSignalCase> { };

// A long run stops after the pass in which the signal came: the set that
// --out writes is the one the last line of the trace shows, and no
// temporary file stays.
TEST_P(StopSignalTest, EndsTheRunAfterAWholePass)
{
    const TSignalCase& c = GetParam();
    const std::string out = PathOf("out.ulv"), trace = PathOf("trace.csv");
    const pid_t pid = Start({ "-n", "1000000000", "-o", out, "--trace", trace, "--every", "1",
        Examples + "/Orbit.ulv" });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(pid, c.Signal), 0);
    const TRunResult r = Finish(pid);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find("stopped after pass"), std::string::npos) << r.Err;
    EXPECT_EQ(Names(), (std::set<std::string> { "out.ulv", "trace.csv" }));

    const auto lines = Split(ReadBytes(trace), '\n');
    ASSERT_GE(lines.size(), 2u);
    const auto last = Split(lines.back(), ',');
    ASSERT_EQ(last.size(), 8u);
    const std::string pass = last[0];
    EXPECT_NE(r.Err.find("stopped after pass " + pass + "\n"), std::string::npos) << r.Err;
    const TGravonWorld saved = ReadSet(out);
    for (std::size_t i = lines.size() - 1; i > 0; --i) {
        const auto cells = Split(lines[i], ',');
        if (cells.at(0) != pass) break;
        const int k = std::stoi(cells.at(1));
        EXPECT_TRUE(SameBits(std::strtold(cells.at(2).c_str(), nullptr), saved.X[k])) << lines[i];
        EXPECT_TRUE(SameBits(std::strtold(cells.at(5).c_str(), nullptr), saved.V[k])) << lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
    testing::Values(TSignalCase { "HangUp", SIGHUP, 129 }, TSignalCase { "Interrupt", SIGINT, 130 },
        TSignalCase { "Terminate", SIGTERM, 143 }),
    CaseName);

// Ctrl+C at any moment, also in the midst of the safe write: the output is
// absent or whole, and no temporary file is ever left behind.
TEST_F(RunnerTest, InterruptAtAnyMomentLeavesNoTemporaryFile)
{
    const std::string set = Examples + "/Cloud48.ulv", out = PathOf("out.ulv");
    const std::string expected = ReadBytes(set);
    const std::vector<std::string> arguments { "-n", "0", "-o", out, "--trace", PathOf("t.csv"),
        set };
    SignalAtRandomMoments(arguments, SIGINT, 200, [&](int attempt) {
        for (const std::string& name : Names())
            ASSERT_TRUE(name == "out.ulv" || name == "t.csv") << name << " after " << attempt;
        if (fs::exists(out)) {
            ASSERT_EQ(ReadBytes(out), expected);
        }
        fs::remove(out);
        fs::remove(PathOf("t.csv"));
    });
}

// The pictures of a run: the file names in order, each picture read back.
struct TFrames {
    std::vector<std::string> Names;
    std::vector<QImage> Pictures;
};

TFrames ReadFrames(const fs::path& folder)
{
    TFrames frames;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    for (const std::string& name : names) {
        frames.Names.push_back(name);
        frames.Pictures.emplace_back(QString::fromStdString((folder / name).string()));
    }
    return frames;
}

std::string FrameName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", index);
    return name;
}

// Where the runner's default view area shows the points with this turn and zoom.
std::set<std::pair<int, int>> ProjectedPixels(
    const std::map<int, std::array<long double, 3>>& points, long double teta, long double phi,
    long double zoom)
{
    TCamera camera;
    UpdateViewCenter(camera, DesignedViewWidth, DesignedViewHeight);
    camera.Teta = teta;
    camera.Phi = phi;
    camera.Zoom = zoom;
    BuildViewRotation(camera);
    std::set<std::pair<int, int>> pixels;
    for (const auto& [slot, p] : points) {
        const TProjectedPoint projected = ProjectPoint(camera, p[0], p[1], p[2]);
        if (projected.Column >= 0 && projected.Column < DesignedViewWidth && projected.Row >= 0
            && projected.Row < DesignedViewHeight)
            pixels.insert({ projected.Column, projected.Row });
    }
    return pixels;
}

std::set<std::pair<int, int>> LimePixels(const QImage& picture)
{
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == qRgb(0, 255, 0)) pixels.insert({ x, y });
    return pixels;
}

// Frames of pass 0 and every 10th pass up to 50: each shows exactly the
// points of its pass, as the trace of the same run and the set give them.
TEST_F(RunnerTest, FramesShowTheTracedPasses)
{
    const std::string set = Examples + "/Cloud48.ulv", trace = PathOf("cloud.csv");
    const fs::path frames = Folder / "frames";
    fs::create_directory(frames);
    const TRunResult r = Run({ "-n", "50", "--every", "10", "--trace", trace, "--frames",
        frames.string(), "--turn", "0.5,0,0.25", "--zoom", "90", set });
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");

    std::map<int, std::map<int, std::array<long double, 3>>> passes;
    const TGravonWorld start = ReadSet(set);
    for (int k = 1; k <= MaxGravonCount; ++k)
        if (start.Present[k]) passes[0][k] = { start.X[k], start.Y[k], start.Z[k] };
    for (const std::string& line : Split(ReadBytes(trace), '\n')) {
        const auto cells = Split(line, ',');
        if (cells.at(0) == "pass") continue;
        passes[std::stoi(cells.at(0))][std::stoi(cells.at(1))]
            = { std::strtold(cells.at(2).c_str(), nullptr),
                  std::strtold(cells.at(3).c_str(), nullptr),
                  std::strtold(cells.at(4).c_str(), nullptr) };
    }
    ASSERT_EQ(passes.size(), 6u);

    const TFrames f = ReadFrames(frames);
    ASSERT_EQ(f.Names.size(), 6u);
    int index = 0;
    for (const auto& [pass, points] : passes) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        EXPECT_EQ(f.Names[index], FrameName(index));
        const QImage& picture = f.Pictures[index];
        ASSERT_EQ(picture.size(), QSize(DesignedViewWidth, DesignedViewHeight));
        const auto expected = ProjectedPixels(points, 0.5L, 0.25L, 90.0L);
        // Most of the cloud is in view, so the frames show something.
        EXPECT_GT(expected.size(), 30u);
        EXPECT_EQ(LimePixels(picture), expected);
        ++index;
    }
    // The cloud moves: no two frames alike.
    EXPECT_NE(f.Pictures[0], f.Pictures[5]);
}

// Pass 5 of the collision faults: frames 0 to 4 stay, each whole.
TEST_F(RunnerTest, AFaultEndsTheFramesAtTheLastCompletePass)
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, 0.5L);
    PutGravon(w, 1, 0, 1, 0, 0, 0, 0);
    PutGravon(w, 6, 0, 1, 10, 0, 0, 1);
    PutGravon(w, 7, 0, 1, -2, 0, 0, 1);
    const fs::path frames = Folder / "frames";
    fs::create_directory(frames);
    const TRunResult r = Run({ "-n", "10", "--frames", frames.string(), WriteSet("in.ulv", w) });
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "pass 5: Floating point division by zero\n");
    const TFrames f = ReadFrames(frames);
    ASSERT_EQ(f.Names.size(), 5u);
    // After pass 4 slot 7 has reached slot 1: one lime pixel at the centre.
    EXPECT_EQ(f.Names.back(), FrameName(4));
    EXPECT_EQ(LimePixels(f.Pictures.back()), (std::set<std::pair<int, int>> { { 302, 102 } }));
}

struct TFramesFailureCase {
    const char* Name;
    // How the folder of the frames fails: missing, read-only, full from the
    // start, or filling up during the run.
    enum { Missing, ReadOnly, FullAtStart, FillsUp } Fault;
    const char* Message;
};

class FramesFailureTest : public RunnerTest,
                          public testing::WithParamInterface<TFramesFailureCase> { };

// A folder that takes no frames: exit 2, the file named, no half-written
// file left, and the frames before the failure whole. The run ends at the
// pass of the frame that failed, the first frame's included: --out and
// --trace are written as after a fault, with that pass.
TEST_P(FramesFailureTest, ExitsTwoAndLeavesOnlyWholeFrames)
{
    const TFramesFailureCase& c = GetParam();
    const fs::path frames = Folder / "frames";
    std::optional<TSmallDisk> disk;
    if (c.Fault != TFramesFailureCase::Missing) {
        fs::create_directory(frames);
        disk.emplace(frames.string());
        if (!disk->Mounted) GTEST_SKIP() << "cannot mount a tmpfs: " << disk->Error;
        if (c.Fault == TFramesFailureCase::ReadOnly) disk->RemountReadOnly();
        if (c.Fault == TFramesFailureCase::FullAtStart) disk->FillDisk();
    }
    const std::string set = Examples + "/Cloud48.ulv";
    const std::string out = PathOf("out.ulv"), trace = PathOf("trace.csv");
    const TRunResult r = Run({ "-n", "1000", "--frames", frames.string(), "--numbers", "-o", out,
        "--trace", trace, set });
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err.rfind(c.Message + (": " + frames.string() + "/frame-"), 0), 0u) << r.Err;
    std::size_t whole = 0;
    if (c.Fault == TFramesFailureCase::Missing) {
        EXPECT_FALSE(fs::exists(frames));
    } else {
        const TFrames f = ReadFrames(frames);
        for (std::size_t i = 0; i < f.Names.size(); ++i) {
            if (f.Names[i] == "filler") continue;
            EXPECT_EQ(f.Names[i], FrameName(static_cast<int>(whole)));
            EXPECT_EQ(f.Pictures[i].size(), QSize(DesignedViewWidth, DesignedViewHeight));
            ++whole;
        }
    }
    // The frame that failed is the one after the last whole one.
    EXPECT_NE(r.Err.find(FrameName(static_cast<int>(whole)) + "\n"), std::string::npos) << r.Err;
    if (c.Fault == TFramesFailureCase::FillsUp) {
        EXPECT_GT(whole, 0u);
    } else {
        EXPECT_EQ(whole, 0u);
    }

    // Frame k is the picture of pass k: the run stopped after that pass.
    const auto lines = Split(ReadBytes(trace), '\n');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "pass,slot,x,y,z,v,u,w");
    if (whole == 0) {
        EXPECT_EQ(lines.size(), 1u);
    } else {
        EXPECT_EQ(Split(lines.back(), ',').at(0), std::to_string(whole));
    }
    const std::string expected = PathOf("expected.ulv");
    ASSERT_EQ(Run({ "-n", std::to_string(whole), "-o", expected, set }).Status, 0);
    EXPECT_TRUE(fs::exists(out));
    EXPECT_TRUE(ReadBytes(out) == ReadBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Folders, FramesFailureTest,
    testing::Values(
        TFramesFailureCase { "Missing", TFramesFailureCase::Missing, "Invalid filename" },
        TFramesFailureCase { "ReadOnly", TFramesFailureCase::ReadOnly, "File access denied" },
        TFramesFailureCase { "FullAtStart", TFramesFailureCase::FullAtStart, "Disk full" },
        TFramesFailureCase { "FillsUp", TFramesFailureCase::FillsUp, "Disk full" }),
    CaseName);

struct TFrameCollisionCase {
    const char* Name;
    // {D} is the folder of the frames, {S} the set that is run.
    std::vector<std::string> Arguments;
    // What the folder holds before the run: the set itself as frame 0, a
    // second name of the set as frame 1, or nothing.
    enum { Empty, SetAsFrame0, LinkAsFrame1 } Holds;
    // A file in the folder that standard output goes to, or none.
    const char* Stdout;
    const char* Expected;
};

class FrameCollisionTest : public RunnerTest,
                           public testing::WithParamInterface<TFrameCollisionCase> { };

// Every frame the run will write is an output like the others: one that
// would be the set, the trace, --out or the listing's file is refused before
// any pass, and nothing in the folder changes.
TEST_P(FrameCollisionTest, IsRefusedBeforeAnyPass)
{
    const TFrameCollisionCase& c = GetParam();
    const std::string folder = PathOf("frames");
    fs::create_directory(folder);
    const std::string cloud = Examples + "/Cloud48.ulv";
    std::string set = PathOf("set.ulv");
    fs::copy_file(cloud, set);
    if (c.Holds == TFrameCollisionCase::SetAsFrame0) {
        fs::remove(set);
        set = folder + "/frame-000000.png";
        fs::copy_file(cloud, set);
    }
    if (c.Holds == TFrameCollisionCase::LinkAsFrame1)
        fs::create_hard_link(set, folder + "/frame-000001.png");
    if (c.Stdout) WriteBytes(folder + "/" + c.Stdout, "");
    const auto before = TTestFolder::NamesIn(folder);
    std::vector<std::string> arguments;
    for (std::string a : c.Arguments) {
        for (const auto& [key, value] : { std::pair { "{D}", folder }, { "{S}", set } }) {
            if (const auto at = a.find(key); at != std::string::npos) a.replace(at, 3, value);
        }
        arguments.push_back(a);
    }
    const TRunResult r = c.Stdout ? Run(arguments, { folder + "/" + c.Stdout, O_WRONLY | O_APPEND })
                                  : Run(arguments);
    EXPECT_EQ(r.Status, 2);
    std::string expected = c.Expected;
    expected.replace(expected.find("{D}"), 3, folder);
    EXPECT_NE(r.Err.find(expected), std::string::npos) << r.Err;
    EXPECT_EQ(TTestFolder::NamesIn(folder), before);
    EXPECT_TRUE(ReadBytes(set) == ReadBytes(cloud));
    if (c.Stdout) {
        EXPECT_EQ(ReadBytes(folder + "/" + c.Stdout), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, FrameCollisionTest,
    testing::Values(TFrameCollisionCase { "SetIsFrameZero", { "-n", "3", "--frames", "{D}", "{S}" },
                        TFrameCollisionCase::SetAsFrame0, nullptr,
                        "--frames ({D}/frame-000000.png) names the gravon set that is run" },
        TFrameCollisionCase { "SetIsFrameZeroToBeReplaced",
            { "-n", "3", "--frames", "{D}", "--replace-frames", "{S}" },
            TFrameCollisionCase::SetAsFrame0, nullptr,
            "--frames ({D}/frame-000000.png) names the gravon set that is run" },
        TFrameCollisionCase { "SecondNameOfTheSetToBeReplaced",
            { "-n", "3", "--frames", "{D}", "--replace-frames", "{S}" },
            TFrameCollisionCase::LinkAsFrame1, nullptr,
            "--frames ({D}/frame-000001.png) names the gravon set that is run" },
        TFrameCollisionCase { "TraceIsANewFrame",
            { "-n", "3", "--frames", "{D}", "--trace", "{D}/frame-000001.png", "{S}" },
            TFrameCollisionCase::Empty, nullptr,
            "--frames ({D}/frame-000001.png) and --trace name the same file." },
        TFrameCollisionCase { "OutIsANewFrame",
            { "-n", "3", "--frames", "{D}", "-o", "{D}/frame-000002.png", "{S}" },
            TFrameCollisionCase::Empty, nullptr,
            "--frames ({D}/frame-000002.png) and --out name the same file." },
        TFrameCollisionCase { "OutIsTheLastFrameOfEveryTenth",
            { "-n", "39", "--every", "10", "--frames", "{D}", "-o", "{D}/./frame-000003.png",
                "{S}" },
            TFrameCollisionCase::Empty, nullptr,
            "--frames ({D}/frame-000003.png) and --out name the same file." },
        TFrameCollisionCase { "ListingIntoAFrame",
            { "-n", "3", "--frames", "{D}", "--list", "positions", "{S}" },
            TFrameCollisionCase::Empty, "frame-000003.png",
            "The listing would go into the file of --frames ({D}/frame-000003.png)." }),
    CaseName);

// Names that no frame of this run takes stand apart from the frames: frames
// 0 to 2 of 10 passes at every 5th, a frame name of another width, and a
// listing of a folder's own file that is no frame.
TEST_F(RunnerTest, NamesThatNoFrameTakesStandApart)
{
    const std::string folder = PathOf("frames");
    fs::create_directory(folder);
    const TRunResult r = Run({ "-n", "10", "--every", "5", "--frames", folder, "-o",
        folder + "/frame-000003.png", "--trace", folder + "/frame-0000001.png", "--list",
        "positions", Examples + "/Cloud48.ulv" });
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(TTestFolder::NamesIn(folder),
        (std::set<std::string> { "frame-000000.png", "frame-000001.png", "frame-000002.png",
            "frame-000003.png", "frame-0000001.png" }));
    EXPECT_EQ(ReadBytes(folder + "/frame-000003.png").size(), GravonRecordSize);
}

// Frames of an earlier run never mix with those of a new one: the folder is
// refused, or its frame-*.png files (those only) go first with --replace-frames.
TEST_F(RunnerTest, FramesOfAnEarlierRunAreRefusedOrReplaced)
{
    const std::string set = Examples + "/Cloud48.ulv";
    const std::string folder = PathOf("frames"), fresh = PathOf("fresh");
    fs::create_directory(folder);
    fs::create_directory(fresh);
    ASSERT_EQ(Run({ "-n", "20", "--frames", folder, set }).Status, 0);
    const TFrames first = ReadFrames(folder);
    ASSERT_EQ(first.Names.size(), 21u);

    const std::vector<std::string> second { "-n", "5", "--zoom", "50", "--frames" };
    auto secondInto = [&](const std::string& d, std::vector<std::string> more) {
        std::vector<std::string> arguments = second;
        arguments.push_back(d);
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(set);
        return Run(arguments);
    };
    const TRunResult refused = secondInto(folder, { "-o", PathOf("out.ulv") });
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find(folder
                  + " already holds frames; choose an empty folder or add --replace-frames."),
        std::string::npos)
        << refused.Err;
    EXPECT_FALSE(fs::exists(PathOf("out.ulv")));
    const TFrames untouched = ReadFrames(folder);
    EXPECT_EQ(untouched.Names, first.Names);
    EXPECT_EQ(untouched.Pictures, first.Pictures);

    // Other files stay, and a link named like a frame goes, not what it names.
    WriteBytes(folder + "/notes.txt", "mine");
    WriteBytes(folder + "/frame-old.jpg", "mine");
    fs::create_directory(folder + "/frame-folder.png");
    WriteBytes(PathOf("picture.png"), "mine");
    fs::create_symlink(PathOf("picture.png"), folder + "/frame-000099.png");
    const TRunResult replaced = secondInto(folder, { "--replace-frames" });
    ASSERT_EQ(replaced.Status, 0) << replaced.Err;
    ASSERT_EQ(secondInto(fresh, {}).Status, 0);
    const TFrames expected = ReadFrames(fresh);
    ASSERT_EQ(expected.Names.size(), 6u);
    std::set<std::string> names(expected.Names.begin(), expected.Names.end());
    names.insert({ "notes.txt", "frame-old.jpg", "frame-folder.png" });
    EXPECT_EQ(TTestFolder::NamesIn(folder), names);
    for (std::size_t i = 0; i < expected.Names.size(); ++i) {
        EXPECT_EQ(
            QImage(QString::fromStdString(folder + "/" + expected.Names[i])), expected.Pictures[i])
            << expected.Names[i];
    }
    EXPECT_EQ(ReadBytes(PathOf("picture.png")), "mine");
}

// A hang-up at any moment of a run with frames: the status of the signal or
// of a finished run, and no temporary file anywhere.
TEST_F(RunnerTest, HangUpAtAnyMomentOfAFilmLeavesNoTemporaryFile)
{
    const std::string folder = PathOf("frames");
    const std::vector<std::string> arguments { "-n", "40", "--frames", folder, "-o",
        PathOf("out.ulv"), Examples + "/Cloud48.ulv" };
    fs::create_directory(folder);
    SignalAtRandomMoments(arguments, SIGHUP, 40, [&](int attempt) {
        for (const std::string& d : { Folder.Path, folder }) {
            for (const std::string& name : TTestFolder::NamesIn(d))
                ASSERT_NE(name.rfind(".kestrovane-", 0), 0u) << name << " after " << attempt;
        }
        // Each run gets a folder without frames.
        fs::remove_all(folder);
        fs::create_directory(folder);
    });
}

class BrokenPipeTest : public RunnerTest, public testing::WithParamInterface<TCommandCase> { };

// A reader that has gone away makes a write error like any other: the
// runner says which output failed and exits 2, and a long run ends there.
TEST_P(BrokenPipeTest, IsAWriteError)
{
    const TCommandCase& c = GetParam();
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);
    std::vector<std::string> arguments = c.Arguments;
    arguments.push_back(Examples + "/Cloud48.ulv");
    TStdout out;
    out.Fd = pipe[1];
    const pid_t pid = Start(arguments, out);
    ::close(pipe[1]);
    const TRunResult r = FinishWithin(pid, std::chrono::seconds(60));
    EXPECT_EQ(r.Signal, 0);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Outputs, BrokenPipeTest,
    testing::Values(
        TCommandCase { "Listing", { "--list", "positions" }, "I/O error 32: standard output\n" },
        TCommandCase { "TraceOfALongRun", { "-n", "1000000000", "--trace", "/dev/stdout" },
            "I/O error 32: /dev/stdout\n" }),
    CaseName);

// A frame too large for the memory at hand is said to be so, and the run
// ends as after a fault.
TEST_F(RunnerTest, FrameWithoutMemorySaysSo)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    const std::string set = Examples + "/Cloud48.ulv", out = PathOf("out.ulv");
    TStdout limited;
    limited.AddressSpace = 400'000'000;
    const TRunResult r = Run(
        { "-n", "5", "--frames", Folder.Path, "--size", "10000x10000", "-o", out, set }, limited);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "Not enough memory for a 10000\u00d710000 frame\n");
    EXPECT_TRUE(ReadBytes(out) == ReadBytes(set));
}

// Qt's notices are not the runner's to tell: a runtime folder that cannot
// be made leaves standard error empty.
TEST_F(RunnerTest, QtNoticesStayOffStandardError)
{
    TStdout odd;
    odd.Environment = { "XDG_RUNTIME_DIR=/proc/no-such-folder" };
    const TRunResult r
        = Run({ "-n", "1", "--frames", Folder.Path, Examples + "/Cloud48.ulv" }, odd);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(fs::exists(Folder / "frame-000001.png"));
}

} // namespace

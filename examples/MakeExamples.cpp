// make-examples FOLDER: writes the example gravon sets, each with its
// commentary beside it. The sets in examples/ are its output; a test checks
// that they stay so.

#include "Errors.h"
#include "GravonFile.h"
#include "NumberFormat.h"
#include "RunLoop.h"
#include "TextFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

TGravonWorld EmptySet(long double dt, long double annDistance, bool annEnabled)
{
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    w.Dt = dt;
    w.AnnDistance = annDistance;
    w.AnnEnabled = annEnabled;
    return w;
}

// Orbit and AnnihilatingPair fill this by position, so the field order matters: in Orbit the
// seventh value, speed, lands in U. Swapping fields would still compile but would silently change
// the sets.
struct TGravon {
    long double A, B;
    long double X, Y, Z;
    long double V, U, W;
};

void Place(TGravonWorld& w, int slot, const TGravon& g)
{
    w.A[slot] = g.A;
    w.B[slot] = g.B;
    w.X[slot] = g.X;
    w.Y[slot] = g.Y;
    w.Z[slot] = g.Z;
    w.V[slot] = g.V;
    w.U[slot] = g.U;
    w.W[slot] = g.W;
    w.Present[slot] = true;
    SyncSlotCopies(w, slot);
}

std::string Number(long double value)
{
    return FormatGeneral(value);
}

// main adds .ulv to Name to get the file name, and the last line of each Commentary spells that
// file name out, so the two have to change together.
struct TExample {
    std::string Name;
    TGravonWorld World;
    std::string Commentary;
};

// Under the E law a partner with parameters A and B pulls with
// a = A*B*exp(-B/d)/d^2 at distance d; a circle of radius d needs v^2/d = a.
TExample Orbit()
{
    // These give accel = 4*exp(-0.5)/4, about 0.6065, and speed = sqrt(0.6065*2), about 1.1014.
    // The numbers in the commentary are formatted from the same constants and follow them; the
    // slot numbers in it are typed out and do not.
    constexpr long double A = 4.0L, B = 1.0L, Radius = 2.0L, Dt = 0.01L;
    const long double accel = A * B * std::exp(-B / Radius) / (Radius * Radius);
    const long double speed = std::sqrt(accel * Radius);
    // Circumference over speed is the time of one turn, about 11.41; divided by Dt = 0.01 that
    // makes about 1141 passes.
    const long double passesPerTurn
        = 2.0L * 3.14159265358979323846264338327950288L * Radius / speed / Dt;

    TGravonWorld w = EmptySet(Dt, 0.01L, false);
    Place(w, 1, { A, B, 0, 0, 0, 0, 0, 0 });
    Place(w, FirstMovingSlot, { 1, 1, Radius, 0, 0, 0, speed, 0 });

    std::string text = "A two-gravon orbit for the E law.\n\n";
    text += "Slot 1 holds a fixed gravon at the origin with A = " + Number(A) + " and B = "
        + Number(B) + ". Slot 6 starts at (" + Number(Radius) + ", 0, 0) and moves along y.\n\n";
    text += "The E law pulls slot 6 towards slot 1 with a = A*B*exp(-B/d)/d^2, here "
        + Number(accel) + " at d = " + Number(Radius)
        + ". A circle needs v^2/d = a, so the speed is v = sqrt(a*d) = " + Number(speed) + ".\n\n";
    text += "With Dt = " + Number(Dt) + " one turn takes 2*pi*d/v/Dt, about "
        + Number(std::round(passesPerTurn)) + " passes; the radius stays near " + Number(Radius)
        + " all the way round.\n\n";
    text += "Try: kestrovane-run -n " + Number(std::round(passesPerTurn))
        + " --list positions Orbit.ulv\n";
    return { "Orbit", w, text };
}

// Two gravons of opposite kind and equal parameters meet head on; they are
// set off 0.004 in y so that they never reach the very same point.
TExample AnnihilatingPair()
{
    // Offset is below AnnDistance, 0.004 against 0.01, so the pair starts out close enough along
    // y, and the gap along x decides when it vanishes.
    constexpr long double Gap = 0.25L, Offset = 0.004L, Speed = 0.5L;
    TGravonWorld w = EmptySet(0.01L, 0.01L, true);
    Place(w, 6, { 1, 1, -Gap / 2, Offset / 2, 0, Speed, 0, 0 });
    Place(w, 7, { 1, 1, Gap / 2, -Offset / 2, 0, -Speed, 0, 0 });

    // The pass number in the commentary is measured: a copy runs until slot 6 vanishes, while w
    // keeps the starting state that gets written. On speed alone the gap of 0.25 shrinks by
    // 2*0.5*0.01 = 0.01 a pass. PassLimit ends the loop if changed constants make the two miss
    // each other.
    TGravonWorld run = w;
    std::int32_t pass = 0;
    constexpr std::int32_t PassLimit = 1000;
    while (run.Present[6] && pass < PassLimit)
        pass = RunPass(run, pass);
    if (run.Present[6]) throw TGravonError("the pair of the example does not annihilate");

    std::string text = "An annihilating pair.\n\n";
    text += "Slots 6 and 7 are of opposite kind (even and odd) and have the same A = 1 and "
            "B = 1. They start "
        + Number(Gap) + " apart along x, " + Number(Offset)
        + " apart along y, and approach each other at " + Number(Speed) + " each.\n\n";
    text += "Annihilation is on with AnnDistance = " + Number(w.AnnDistance)
        + ": the pair vanishes in the first pass after which it is closer than that along "
          "every axis. Under the E law with Dt = "
        + Number(w.Dt) + " that is pass " + std::to_string(pass) + ".\n\n";
    text += "Try: kestrovane-run -n " + std::to_string(pass)
        + " --list positions AnnihilatingPair.ulv\n";
    return { "AnnihilatingPair", w, text };
}

// A small generator of our own, so that the set is the same with every
// compiler and library.
struct TSplitMix64 {
    std::uint64_t State;
    std::uint64_t Next()
    {
        // The state advances before it is mixed, and unsigned arithmetic wraps modulo 2^64 by the
        // rules of the language, so a seed gives the same sequence everywhere.
        std::uint64_t z = (State += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // One of the multiples of step from -count*step to count*step.
    long double Multiple(int count, long double step)
    {
        // With count = 24 and step = 0.125, n is 49, the remainder runs from 0 to 48, and taking
        // off 24 leaves -24 to 24, hence -3 to 3. The remainder becomes an int first, because an
        // unsigned difference would wrap instead of going below zero.
        const auto n = static_cast<std::uint64_t>(2 * count + 1);
        return static_cast<long double>(static_cast<int>(Next() % n) - count) * step;
    }
};

// The order of the draws is part of the result: a position, redrawn until it is free, then a
// velocity for moving slots only. Adding, dropping or swapping a draw shifts the numbers after it
// and changes the set.
TExample Cloud()
{
    constexpr std::uint64_t Seed = 48;
    constexpr int GridHalf = 24;
    constexpr long double GridStep = 0.125L;
    constexpr int SpeedHalf = 16;
    constexpr long double SpeedStep = 1.0L / 64.0L;
    constexpr long double FixedA = 3.0L;

    TGravonWorld w = EmptySet(0.01L, 0.01L, true);
    TSplitMix64 random { Seed };
    for (int k = 1; k <= MaxGravonCount; ++k) {
        TGravon g {};
        bool taken = true;
        while (taken) {
            g.X = random.Multiple(GridHalf, GridStep);
            g.Y = random.Multiple(GridHalf, GridStep);
            g.Z = random.Multiple(GridHalf, GridStep);
            taken = false;
            // Only slots 1 to k-1 are placed so far. Comparing with == is exact, as these
            // multiples of 0.125 have exact binary values. The grid has 49^3 = 117649 points for
            // 48 gravons, so a free one is soon found.
            for (int i = 1; i < k; ++i)
                taken = taken || (w.X[i] == g.X && w.Y[i] == g.Y && w.Z[i] == g.Z);
        }
        if (k <= FixedSlotCount) {
            g.A = FixedA;
            g.B = 1;
        } else {
            g.A = 1;
            g.B = 1;
            g.V = random.Multiple(SpeedHalf, SpeedStep);
            g.U = random.Multiple(SpeedHalf, SpeedStep);
            g.W = random.Multiple(SpeedHalf, SpeedStep);
        }
        Place(w, k, g);
    }

    const long double edge = GridHalf * GridStep;
    std::string text = "A full cloud of 48 gravons.\n\n";
    text += "Slots 1 to 5 hold fixed gravons with A = " + Number(FixedA)
        + " and B = 1; slots 6 to 48 hold moving ones with A = 1 and B = 1.\n\n";
    text += "Every gravon sits on a point of a grid with step " + Number(GridStep)
        + " inside the cube from -" + Number(edge) + " to " + Number(edge)
        + ", no two on the same point. Each velocity component is a multiple of "
        + Number(SpeedStep) + " from -" + Number(SpeedHalf * SpeedStep) + " to "
        + Number(SpeedHalf * SpeedStep) + ". make-examples draws them from the fixed seed "
        + std::to_string(Seed) + ", so the set is always the same.\n\n";
    text += "Annihilation is on with AnnDistance = " + Number(w.AnnDistance)
        + ": moving gravons of opposite kind that come that close along every axis vanish. "
          "The fixed gravons have another A and never annihilate.\n\n";
    text += "Try: kestrovane-run -n 1000 --list positions Cloud48.ulv\n";
    return { "Cloud48", w, text };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: make-examples FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    try {
        // The braces build all three sets before the first file is written, so a pair that fails
        // to annihilate leaves the folder untouched.
        for (const TExample& example : { Orbit(), AnnihilatingPair(), Cloud() }) {
            const std::string path = folder + "/" + example.Name + ".ulv";
            WriteGravonFile(path, RecordFromWorld(example.World));
            WriteCommentary(CommentaryFileName(path), example.Commentary);
        }
    } catch (const TGravonError& e) {
        std::fprintf(stderr, "make-examples: %s\n", e.what());
        return 1;
    }
    return 0;
}

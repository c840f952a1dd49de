#pragma once

#include <array>
#include <cstdint>

// Slots are numbered 1 to 48 as the user sees them; element 0 of every
// per-slot array is never used.
constexpr int MaxGravonCount = 48;
constexpr int FixedSlotCount = 5;
constexpr int FirstMovingSlot = FixedSlotCount + 1;

using TSlotReals = std::array<long double, MaxGravonCount + 1>;
using TSlotFlags = std::array<bool, MaxGravonCount + 1>;

enum class TGravonLaw { EGravons, PGravons, SEGravons, SPGravons, AcceleratZero };

// The one record of the simulation. Every real is x87 extended precision,
// the same 10-byte format that gravon files store.
struct TGravonWorld {
    TSlotReals A {}, B {};
    TSlotReals X {}, NewX {};
    TSlotReals Y {}, NewY {};
    TSlotReals Z {}, NewZ {};
    TSlotReals V {}, NewV {};
    TSlotReals U {}, NewU {};
    TSlotReals W {}, NewW {};
    TSlotFlags Present {};

    // What the view projects: the figure's points, or copies of X, Y, Z.
    TSlotReals FigureX {}, FigureY {}, FigureZ {};

    bool StopFlag = false;
    bool FigureMode = false;
    std::int32_t TimeCount = 0;
    std::int32_t GravonCount = 0;
    long double AnnDistance = 0.0L;
    long double Dt = 0.0L;
    bool AnnEnabled = false;

    // Set by the law buttons of the window; read at every evaluation.
    TGravonLaw Law = TGravonLaw::EGravons;
};

// Working and display copies follow the saved values, as every loader needs.
inline void SyncSlotCopies(TGravonWorld& w, int slot)
{
    w.NewX[slot] = w.X[slot];
    w.NewY[slot] = w.Y[slot];
    w.NewZ[slot] = w.Z[slot];
    w.NewV[slot] = w.V[slot];
    w.NewU[slot] = w.U[slot];
    w.NewW[slot] = w.W[slot];
    w.FigureX[slot] = w.X[slot];
    w.FigureY[slot] = w.Y[slot];
    w.FigureZ[slot] = w.Z[slot];
}

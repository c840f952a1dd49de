#pragma once

#include "ExtendedReal.h"
#include "LawNames.h"
#include "World.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

// 48 empty slots with the run parameters the program starts with.
inline TGravonWorld EmptyWorld(TGravonLaw law = TGravonLaw::EGravons, long double dt = 0.0001L)
{
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    w.Dt = dt;
    w.AnnDistance = 0.01L;
    w.AnnEnabled = false;
    w.StopFlag = false;
    w.Law = law;
    return w;
}

// Loads one gravon the way every loader does: saved values, working and
// display copies together.
inline void PutGravon(TGravonWorld& w, int slot, long double a, long double b, long double x,
    long double y, long double z, long double v = 0.0L, long double u = 0.0L, long double wz = 0.0L)
{
    w.A[slot] = a;
    w.B[slot] = b;
    w.X[slot] = x;
    w.Y[slot] = y;
    w.Z[slot] = z;
    w.V[slot] = v;
    w.U[slot] = u;
    w.W[slot] = wz;
    w.Present[slot] = true;
    SyncSlotCopies(w, slot);
}

inline bool SameBits(const TSlotReals& a, const TSlotReals& b)
{
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (!SameBits(a[k], b[k])) return false;
    }
    return true;
}

// An extended real from its fields: the 64-bit significand with its explicit
// integer bit, then sign and exponent. Any pattern, also those that no
// arithmetic makes.
inline long double ExtendedFromBits(std::uint64_t significand, std::uint16_t signAndExponent)
{
    return FromFields({ significand, signAndExponent });
}

// Every per-slot array and flag of two worlds, bit for bit.
inline bool SameSlots(const TGravonWorld& a, const TGravonWorld& b)
{
    return SameBits(a.A, b.A) && SameBits(a.B, b.B) && SameBits(a.X, b.X)
        && SameBits(a.NewX, b.NewX) && SameBits(a.Y, b.Y) && SameBits(a.NewY, b.NewY)
        && SameBits(a.Z, b.Z) && SameBits(a.NewZ, b.NewZ) && SameBits(a.V, b.V)
        && SameBits(a.NewV, b.NewV) && SameBits(a.U, b.U) && SameBits(a.NewU, b.NewU)
        && SameBits(a.W, b.W) && SameBits(a.NewW, b.NewW) && a.Present == b.Present
        && SameBits(a.FigureX, b.FigureX) && SameBits(a.FigureY, b.FigureY)
        && SameBits(a.FigureZ, b.FigureZ);
}

// A full set drawn at random: negative parameters, about a fifth of the
// slots absent (fixed ones too), and every third slot sharing its
// parameters with the one before, as gravons of one kind do. Absent slots
// keep values of their own, some on top of a present gravon.
inline TGravonWorld RandomWorld(unsigned seed, TGravonLaw law)
{
    TGravonWorld w = EmptyWorld(law);
    w.Dt = 0.001L;
    std::mt19937_64 random(seed);
    // All 64 bits of the significand drawn, not only a double's 53.
    const auto uniform = [&random](long double low, long double high) {
        return low + (high - low) * (static_cast<long double>(random()) * 0x1p-64L);
    };
    for (int k = 1; k <= MaxGravonCount; ++k) {
        const bool kin = k % 3 == 0;
        const long double a = kin ? w.A[k - 1] : uniform(-2.0L, 2.0L);
        const long double b = kin ? w.B[k - 1] : uniform(-2.0L, 2.0L);
        PutGravon(w, k, a, b, uniform(-4.0L, 4.0L), uniform(-4.0L, 4.0L), uniform(-4.0L, 4.0L),
            uniform(-1.0L, 1.0L), uniform(-1.0L, 1.0L), uniform(-1.0L, 1.0L));
        if (uniform(0.0L, 1.0L) < 0.2L) {
            w.Present[k] = false;
            if (k % 2 == 0) {
                w.X[k] = w.X[k - 1];
                w.Y[k] = w.Y[k - 1];
                w.Z[k] = w.Z[k - 1];
            }
        }
    }
    return w;
}

inline std::string LawName(TGravonLaw law)
{
    const TLawName* entry = FindLaw(law);
    return entry != nullptr ? entry->Name : "?";
}

// Laws print by name in the list of tests.
inline void PrintTo(TGravonLaw law, std::ostream* os)
{
    *os << LawName(law);
}

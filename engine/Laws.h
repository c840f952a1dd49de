#pragma once

#include "World.h"

class TPassThreads;

// Constants of the SE and SP laws.
constexpr long double LawC = 1.924L;
constexpr long double LawD = 2.25L;

// Acceleration of slot k along one axis, summed over every other present
// gravon under w.Law. A division by zero, overflow or invalid operation
// throws TFloatingPointError at the operation that raised it.
long double AccelX(const TGravonWorld& w, int k);
long double AccelY(const TGravonWorld& w, int k);
long double AccelZ(const TGravonWorld& w, int k);

// The accelerations of every present moving slot for one pass, each equal
// bit for bit to AccelX/AccelY/AccelZ. The distance terms of a pair are
// computed once and shared by both of its gravons. Returns false, leaving
// the results undefined, when a floating-point fault arose somewhere (a NaN
// distance is an invalid operation); the caller then repeats the pass with
// the checked routines to find it. With threads, the moving gravons are
// shared among them; each value is computed by one thread with the same
// operations in the same order as without, so the results are the same bytes.
bool PassAccelerations(const TGravonWorld& w, TSlotReals& ax, TSlotReals& ay, TSlotReals& az,
    TPassThreads* threads = nullptr);

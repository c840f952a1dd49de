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

// The most shares a pass is split into.
constexpr int MaxPassShares = 6;

// What a pass does next with the accelerations of one share's gravons, on
// the share's own thread, while the other shares go on: it may write only
// what belongs to those gravons. Called with the share's number, below
// MaxPassShares, the share's gravons and their accelerations (the other
// slots' undefined); returns whether a fault arose in it.
class TShareStep {
public:
    template <class F>
    TShareStep(const F& f)
        : call(&Call<F>)
        , step(&f)
    {
    }

    bool operator()(int share, const TSlotFlags& gravons, const TSlotReals& ax,
        const TSlotReals& ay, const TSlotReals& az) const
    {
        return call(step, share, gravons, ax, ay, az);
    }

private:
    using TCall = bool (*)(const void*, int, const TSlotFlags&, const TSlotReals&,
        const TSlotReals&, const TSlotReals&);
    template <class F>
    static bool Call(const void* f, int share, const TSlotFlags& gravons, const TSlotReals& ax,
        const TSlotReals& ay, const TSlotReals& az)
    {
        return (*static_cast<const F*>(f))(share, gravons, ax, ay, az);
    }

    TCall call;
    const void* step;
};

// The same pass with each share's accelerations handed to step instead of
// gathered. Returns false when a fault arose in the pass or in a step that
// ran; step is not called for a share whose accelerations faulted.
bool PassAccelerations(const TGravonWorld& w, TPassThreads* threads, const TShareStep& step);

#pragma once

#include "World.h"

#include <memory>

// The same pass as the engine's in plain double: AVX2 lanes and a vectorised
// libm (SLEEF, 1 ulp in double). About 10^-16 accurate instead of the
// engine's 10^-19, it is the speed the engine's pass is held against: the
// work of the laws with none of extended precision's cost.
//
// Per pair with a moving member: ln q and exp(y ln q), ln d under P and SP,
// sin and cos of D d, ln s and exp(2 ln s) under SE and SP; per moving gravon
// and partner the weight and the three axis sums in the laws' grouping; then
// the integration, the copy phase and the annihilation test.
class TPlainDoublePass {
public:
    // Whether this processor has what the pass is compiled for.
    static bool Available();

    // The set as it is now; a pass changes only the copy held here.
    explicit TPlainDoublePass(const TGravonWorld& w);
    ~TPlainDoublePass();
    TPlainDoublePass(const TPlainDoublePass&) = delete;
    TPlainDoublePass& operator=(const TPlainDoublePass&) = delete;

    void Run();

    // The accelerations of slot k in the last pass.
    long double AccelX(int k) const;
    long double AccelY(int k) const;
    long double AccelZ(int k) const;

private:
    struct TState;
    std::unique_ptr<TState> state;
};

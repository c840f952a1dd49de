#pragma once

// The maths library: e^x, ln x, sin x and cos x of extended reals, each
// function with its kernel in pairs of doubles for the lanes of a batch.

#include "exp/Exp.h"
#include "log/Log.h"
#include "sincos/SinCos.h"

// x to the power y, always as exp(y * ln x), also for the exponents 1 and 2.
inline long double Power(long double x, long double y)
{
    return ExpExt(y * LogExt(x));
}

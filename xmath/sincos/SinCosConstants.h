// Made by make-math-tables (sincos/MakeSinCosTables.cpp); target update-math-tables rewrites it.
// The constants of sin x and cos x, SinCosExt and SinCosLanes (SinCos.h).
#pragma once

// 64/pi, and pi/64 in three parts of 31 bits and the rest.
inline constexpr double SinCosLanesInvStep = 0x1.45f306dc9c883p+4;
inline constexpr double SinCosLanesStep1 = 0x1.921fb544p-5;
inline constexpr double SinCosLanesStep2 = 0x1.0b4611a8p-39;
inline constexpr double SinCosLanesStep3 = -0x1.d9cceba4p-71;
inline constexpr double SinCosLanesStep4 = 0x1.b839a252049c1p-109;

// pi/64 for the far reduction: a double and the rest.
inline constexpr double SinCosLanesFarStepHi = 0x1.921fb54442d18p-5;
inline constexpr double SinCosLanesFarStepLo = 0x1.1a62633145c07p-59;

// Made by make-math-tables (sincos/MakeSinCosTables.cpp); target update-math-tables rewrites it.
// The constants of sin x and cos x, SinCosExt and SinCosLanes (SinCos.h).
#pragma once

// pi/64 for the far reduction: two parts of 32 bits and the rest.
inline constexpr double TrigFarStep1 = 0x1.921fb544p-5;
inline constexpr double TrigFarStep2 = 0x1.0b4611a6p-39;
inline constexpr double TrigFarStep3 = 0x1.3198a2e037073p-74;

// 64/pi, and pi/64 in three parts of 31 bits and the rest.
inline constexpr double SinCosLanesInvStep = 0x1.45f306dc9c883p+4;
inline constexpr double SinCosLanesStep1 = 0x1.921fb544p-5;
inline constexpr double SinCosLanesStep2 = 0x1.0b4611a8p-39;
inline constexpr double SinCosLanesStep3 = -0x1.d9cceba4p-71;
inline constexpr double SinCosLanesStep4 = 0x1.b839a252049c1p-109;

// Made by make-math-tables (exp/MakeExpTables.cpp); target update-math-tables rewrites it.
// The constants of e^x, ExpExt and ExpLanes (Exp.h).
#pragma once

// 128 / ln 2, and ln 2 / 128 in two parts, the first of 42 bits.
inline constexpr double ExpInvStep = 0x1.71547652b82fep+7;
inline constexpr double ExpStepHi = 0x1.62e42fefa38p-8;
inline constexpr double ExpStepLo = 0x1.ef35793c7673p-52;

// 512 / ln 2, and ln 2 / 512 in two parts, the first of 34 bits.
inline constexpr double ExpLanesInvStep = 0x1.71547652b82fep+9;
inline constexpr double ExpLanesStepHi = 0x1.62e42fef8p-10;
inline constexpr double ExpLanesStepLo = 0x1.1cf79abc9e3b4p-45;

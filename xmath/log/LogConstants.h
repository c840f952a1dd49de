// Made by make-math-tables (log/MakeLogTables.cpp); target update-math-tables rewrites it.
// The constants of ln x, LogExt and LogLanes (Log.h).
#pragma once

// ln 2 as a multiple of 2^-50, and the rest.
inline constexpr double LogLn2Hi = 0x1.62e42fefa39fp-1;
inline constexpr double LogLn2Lo = -0x1.950d871319ffp-54;

// The first entry of LogTable past sqrt 2.
inline constexpr unsigned LogFirstHalved = 54;

// ln 2 as a multiple of 2^-43, and the rest.
inline constexpr double LogLanesLn2Hi = 0x1.62e42fefa38p-1;
inline constexpr double LogLanesLn2Lo = 0x1.ef35793c7673p-45;

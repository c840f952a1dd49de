#pragma once

// Faults are found by testing the flags, never by traps: the x87 and SSE
// status words are both covered by glibc's fetestexcept.

// Clears division by zero, overflow and invalid operation.
void ClearFloatingPointFaults();

// True when one of the three faults has been raised since the last clear.
bool FloatingPointFaultRaised();

// Throws TFloatingPointError with the platform text of a raised fault, after
// clearing the flags; does nothing when none is raised. Underflow is silent.
void RaiseIfFloatingPointFault();

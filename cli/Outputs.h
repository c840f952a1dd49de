#pragma once

#include "RunOptions.h"

// Every output of a run stands apart, checked here before any pass: an
// output that is the set being run would spoil it before it is read (only
// --out, whose safe write replaces it as a whole, may name it), and two
// outputs in one file would lose all but the last written. Each frame the
// run will write is an output like the others. Files are compared by where
// they lie, not by name. A folder of frames that holds an earlier run's
// frames is refused unless they are to be replaced, so that no two runs mix.
// A new output joins the list that this check makes. Throws TUsageError, or
// TFileError (its text naming the folder) for a folder of frames that cannot
// be looked into.
void CheckOutputsStandApart(const TRunOptions& options);

#pragma once

#include "World.h"

#include <string>

// The listing grid as tab-separated text, as kestrovane-run --list and the
// Python module give it: the header row, then one row per slot with its
// number and five cells, empty for an absent slot. Numbers are in the general
// format with '.'; the values are the saved ones, never the working copies.
std::string ListingText(const TGravonWorld& w, bool velocities);

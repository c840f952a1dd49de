/*
 * Builds the whole listing in one string, choosing positions or velocities once by reference so
 * that a single row loop serves both.
 */
#include "Listing.h"

#include "NumberFormat.h"

std::string ListingText(const TGravonWorld& w, bool velocities)
{
    std::string text = w.AnnEnabled ? "=A= true" : "=A= false";
    text += velocities ? "\tA\tB\tu(x)\tu(y)\tu(z)\n" : "\tA\tB\tX\tY\tZ\n";
    const TSlotReals& first = velocities ? w.V : w.X;
    const TSlotReals& second = velocities ? w.U : w.Y;
    const TSlotReals& third = velocities ? w.W : w.Z;
    for (int i = 1; i <= w.GravonCount; ++i) {
        text += std::to_string(i);
        for (const TSlotReals* column : { &w.A, &w.B, &first, &second, &third }) {
            text += '\t';
            // The tab is already in place, so an absent slot still gets its five columns.
            if (w.Present[i]) text += FormatGeneral((*column)[i]);
        }
        text += '\n';
    }
    return text;
}

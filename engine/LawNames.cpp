/*
 * Looks laws up by linear search of the constant table, whose entries outlive every caller, and
 * joins their names for messages.
 */
#include "LawNames.h"

const TLawName* FindLaw(std::string_view name)
{
    for (const TLawName& entry : LawNames) {
        if (name == entry.Name) return &entry;
    }
    return nullptr;
}

const TLawName* FindLaw(TGravonLaw law)
{
    for (const TLawName& entry : LawNames) {
        if (law == entry.Law) return &entry;
    }
    return nullptr;
}

std::string LawChoice()
{
    std::string choice;
    for (std::size_t i = 0; i < LawNames.size(); ++i) {
        // With five names, i = 4 gets " or " and 1 to 3 get commas.
        if (i > 0) choice += i + 1 == LawNames.size() ? " or " : ", ";
        choice += LawNames[i].Name;
    }
    return choice;
}

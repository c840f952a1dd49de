/*
 * Checks that the table of laws, both lookups by name and by value, and the text listing the
 * choices agree with one another.
 */
#include "LawNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(LawNames, EachLawHasOneEntryThatItsNameAndItsValueFind)
{
    std::set<std::string> names;
    std::set<TGravonLaw> laws;
    for (const TLawName& entry : LawNames) {
        EXPECT_TRUE(names.insert(entry.Name).second) << entry.Name << " twice";
        EXPECT_TRUE(laws.insert(entry.Law).second) << entry.Name << "'s law twice";
        // Comparing addresses demands the table's own entry, not an equal copy.
        EXPECT_EQ(FindLaw(entry.Name), &entry) << entry.Name;
        EXPECT_EQ(FindLaw(entry.Law), &entry) << entry.Name;
        EXPECT_NE(std::string(entry.Formula), "") << entry.Name;
    }
    // Every value of the enumeration up to the last one.
    for (int value = 0; value <= static_cast<int>(TGravonLaw::AcceleratZero); ++value)
        EXPECT_NE(FindLaw(static_cast<TGravonLaw>(value)), nullptr) << value;
}

TEST(LawNames, OnlyTheExactNameFindsALaw)
{
    // Near misses of E, SE and zero: wrong case, a bare prefix, a letter too many, padding,
    // nothing, and the enumerator's own name.
    for (const char* name : { "e", "Zero", "S", "SEP", "E ", " E", "", "EGravons" })
        EXPECT_EQ(FindLaw(std::string_view(name)), nullptr) << "'" << name << "'";
    // pybind11 makes a law of any int.
    EXPECT_EQ(FindLaw(static_cast<TGravonLaw>(7)), nullptr);
}

TEST(LawNames, TheChoiceNamesEveryLawInTheTablesOrder)
{
    EXPECT_EQ(LawChoice(), "E, P, SE, SP or zero");
}

} // namespace

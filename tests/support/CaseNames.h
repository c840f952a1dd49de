#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

// A case of a parameter table that carries its Name.
template <typename TCase>
concept TNamedCase = std::convertible_to<decltype(TCase::Name), std::string_view>;

// GoogleTest looks for a printer only in the namespace of the case, so each
// test file brings this one into its own with `using CasePrinting::PrintTo;`.
// Without it a case lists as its bytes, which the CasesPrintByName test of
// every GoogleTest program catches.
namespace CasePrinting {
template <TNamedCase TCase> void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.Name;
}
} // namespace CasePrinting

// Names a parameterised test after its case: the last argument of
// INSTANTIATE_TEST_SUITE_P.
struct TCaseName {
    template <TNamedCase TCase>
    std::string operator()(const testing::TestParamInfo<TCase>& info) const
    {
        return std::string(info.param.Name);
    }
};
inline constexpr TCaseName CaseName;

/*
 * Checks the conversion between long double values and text in both directions: FormatGeneral
 * writes, ParseReal reads, and both take the decimal separator as an argument. Tables of cases
 * drive short parameterized bodies, with CaseName supplying the readable test names. Texts that
 * cannot be read must end in a TConvertError whose message quotes them. Where the stored bits
 * matter, values are compared with SameBits, because == would hide a difference such as the sign
 * of zero. The round-trip tests at the end join the two directions.
 */
#include "NumberFormat.h"
#include "CaseNames.h"
#include "Errors.h"
#include "FloatingPoint.h"
#include "TestSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using CasePrinting::PrintTo;

struct FormatCase {
    const char* Name;
    long double value;
    const char* separator;
    const char* text;
};

class FormatGeneralTest : public testing::TestWithParam<FormatCase> { };

TEST_P(FormatGeneralTest, WritesTheGeneralFormat)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatGeneral(c.value, c.separator), c.text);
}

const long double Inf = std::numeric_limits<long double>::infinity();

// The cases pin fifteen significant digits and the switch to an exponent. 0.0001 stays in fixed
// notation while 0.00001 becomes 1E-5; 999999999999999 still fits in fifteen digits, but
// 999999999999999.9 rounds up to 1000000000000000 and so is written 1E15. Negative zero loses its
// sign.
INSTANTIATE_TEST_SUITE_P(Values, FormatGeneralTest,
    testing::Values(FormatCase { "OneTenThousandth", 0.0001L, ".", "0.0001" },
        FormatCase { "OneHundredThousandth", 0.00001L, ".", "1E-5" },
        FormatCase { "Integer", 120.0L, ".", "120" },
        FormatCase { "OneThird", 1.0L / 3.0L, ".", "0.333333333333333" },
        FormatCase { "OneThirdComma", 1.0L / 3.0L, ",", "0,333333333333333" },
        FormatCase { "TenToFifteen", 1E15L, ".", "1E15" },
        FormatCase { "LargestFixed", 999999999999999.0L, ".", "999999999999999" },
        FormatCase { "RoundsUpToScientific", 999999999999999.9L, ".", "1E15" },
        FormatCase { "EighteenDigits", 123456789012345678.0L, ".", "1.23456789012346E17" },
        FormatCase { "NegativeZero", -0.0L, ".", "0" },
        FormatCase { "Negative", -2.5L, ".", "-2.5" },
        FormatCase { "NegativeSmall", -0.000012345L, ",", "-1,2345E-5" },
        FormatCase { "HundredthComma", 0.01L, ",", "0,01" },
        FormatCase { "Infinity", Inf, ".", "INF" },
        FormatCase { "MinusInfinity", -Inf, ".", "-INF" },
        FormatCase { "NotANumber", std::numeric_limits<long double>::quiet_NaN(), ".", "NAN" },
        FormatCase { "Denormal", std::numeric_limits<long double>::denorm_min(), ".",
            "3.64519953188247E-4951" },
        FormatCase { "LargeExponent", 1.5E300L, ".", "1.5E300" }),
    CaseName);

// Exponent 0 with the integer bit set: the x87 unit reads the significand
// as if the exponent were 1, where the C library's printing drops that bit.
// Bytes 00 00 00 00 00 00 00 B0 00 00 are 1.375 * 2^-16382, not 0.375 * 2^-16382.
struct PseudoDenormalCase {
    const char* Name;
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    long double normal;
    const char* text;
};

class PseudoDenormal : public testing::TestWithParam<PseudoDenormalCase> { };

TEST_P(PseudoDenormal, ShowsTheValueTheArithmeticUses)
{
    const PseudoDenormalCase& c = GetParam();
    const long double stored = ExtendedFromBits(c.significand, c.signAndExponent);
    // What the unit itself makes of it: a multiplication by 1 that the
    // compiler cannot fold away.
    volatile long double one = 1.0L;
    const long double computed = stored * one;
    EXPECT_TRUE(SameBits(computed, c.normal));
    EXPECT_TRUE(SameBits(ArithmeticValue(stored), c.normal));
    EXPECT_EQ(FormatGeneral(stored, "."), c.text);
    EXPECT_EQ(FormatGeneral(c.normal, "."), c.text);
}

// The top bits of the significand give the expected value: 0xB is 1011 in binary, read as 1.011,
// which is 1 + 1/4 + 1/8 = 1.375, or 0x1.6 in the literal. In the last case 0x8000 sets the sign
// bit and leaves the exponent field at 0.
INSTANTIATE_TEST_SUITE_P(Patterns, PseudoDenormal,
    testing::Values(PseudoDenormalCase { "B0", 0xB000000000000000u, 0x0000, 0x1.6p-16382L,
                        "4.62289182177913E-4932" },
        PseudoDenormalCase {
            "C0", 0xC000000000000000u, 0x0000, 0x1.8p-16382L, "5.04315471466814E-4932" },
        PseudoDenormalCase {
            "IntegerBitOnly", 0x8000000000000000u, 0x0000, 0x1p-16382L, "3.36210314311209E-4932" },
        PseudoDenormalCase {
            "Negative", 0xB000000000000000u, 0x8000, -0x1.6p-16382L, "-4.62289182177913E-4932" }),
    CaseName);

// Exponent 0 with the integer bit clear is an ordinary denormal or a zero, and the remaining
// values have another exponent, so ArithmeticValue has nothing to adjust and must hand them back
// unchanged.
TEST(PseudoDenormal, OtherPatternsKeepTheirBits)
{
    for (const long double x : { std::numeric_limits<long double>::denorm_min(), 0x1p-16382L,
             ExtendedFromBits(0x3000000000000000u, 0x0000), -0.0L, 1.0L / 3.0L,
             std::numeric_limits<long double>::infinity() }) {
        EXPECT_TRUE(SameBits(ArithmeticValue(x), x));
    }
}

struct ParseCase {
    const char* Name;
    const char* text;
    const char* separator;
    long double value;
};

class ParseRealTest : public testing::TestWithParam<ParseCase> { };

TEST_P(ParseRealTest, ReadsWhatAUserTypes)
{
    const ParseCase& c = GetParam();
    // Exact equality is meant: the parsed value must be the same long double the compiler makes of
    // the literal. A detour through double would already fail on 0.01L.
    EXPECT_EQ(ParseReal(c.text, c.separator), c.value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseRealTest,
    testing::Values(ParseCase { "Plain", "0.01", ".", 0.01L },
        ParseCase { "Comma", "0,01", ",", 0.01L }, ParseCase { "Blanks", "  -2.5 ", ".", -2.5L },
        ParseCase { "PlusSign", "+3", ".", 3.0L }, ParseCase { "Exponent", "1E-5", ".", 1E-5L },
        ParseCase { "LowerExponentWithSign", "2.5e+3", ".", 2500.0L },
        ParseCase { "LeadingSeparator", ".5", ".", 0.5L },
        ParseCase { "TrailingSeparator", "5.", ".", 5.0L },
        ParseCase { "FullPrecision", "0.333333333333333333333", ".", 0.333333333333333333333L }),
    CaseName);

struct RejectCase {
    const char* Name;
    const char* text;
    const char* separator;
};

class ParseRealRejects : public testing::TestWithParam<RejectCase> { };

TEST_P(ParseRealRejects, NamesTheTextInTheMessage)
{
    const char* text = GetParam().text;
    const char* separator = GetParam().separator;
    try {
        ParseReal(text, separator);
        FAIL() << "'" << text << "' was accepted";
    } catch (const TConvertError& e) {
        EXPECT_EQ(std::string(e.what()),
            "'" + std::string(text) + "' is not a valid floating point value");
    }
}

// 1E5000 is well formed but lies beyond the long double range, which ends near 1.19E4932, so it
// must be refused and not turned into infinity. INF is refused too, although FormatGeneral writes
// that text for infinity.
INSTANTIATE_TEST_SUITE_P(Texts, ParseRealRejects,
    testing::Values(RejectCase { "Empty", "", "." }, RejectCase { "MinusInside", "1-2", "." },
        RejectCase { "SeparatorAlone", ".", "." }, RejectCase { "CommaAlone", ",", "," },
        RejectCase { "PointWhereCommaIsTheSeparator", "0.01", "," },
        RejectCase { "ExponentWithoutDigits", "1E", "." },
        RejectCase { "ExponentWithoutSignificand", "E5", "." },
        RejectCase { "TwoSeparators", "1.2.3", "." }, RejectCase { "Letters", "abc", "." },
        RejectCase { "InfinityByName", "INF", "." },
        RejectCase { "BeyondTheLargest", "1E5000", "." },
        RejectCase { "BlankAfterTheSign", "- 1", "." }),
    CaseName);

// A text with a NUL in it once cut the message short at the NUL.
TEST(ParseRealRejectsANul, KeepsTheWholeMessage)
{
    try {
        // The length 4 is given because a string_view made from the literal alone would end at the
        // first NUL. Each NUL shows as U+FFFD in the message, which lets what(), a C string, carry
        // the text through to its closing words.
        ParseReal(std::string_view("\x01\0\0(", 4), ".");
        FAIL() << "a text with a NUL was accepted";
    } catch (const TConvertError& e) {
        EXPECT_STREQ(e.what(), "'\x01\uFFFD\uFFFD(' is not a valid floating point value");
    }
}

TEST(NumberRoundTrip, TypedValuesShowAsTyped)
{
    for (const char* typed : { "0.01", "0.0001", "120", "-3.75", "1E-5", "6.02214076E23", "0.1" }) {
        EXPECT_EQ(FormatGeneral(ParseReal(typed, "."), "."), typed);
    }
}

TEST(NumberRoundTrip, FifteenDigitsReadBackWithinOneRounding)
{
    // Fifteen digits cut 1/3 to 0,333333333333333, about 3.3E-16 too small and so inside the 1E-15
    // allowed. The comparison is made in double because EXPECT_NEAR takes doubles.
    const long double third = 1.0L / 3.0L;
    const long double back = ParseReal(FormatGeneral(third, ","), ",");
    EXPECT_NEAR(static_cast<double>(back), static_cast<double>(third), 1E-15);
}

} // namespace

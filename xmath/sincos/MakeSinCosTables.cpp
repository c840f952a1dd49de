// The constants and tables of sin x and cos x (SinCos.h), for make-math-tables.

#include "MathTables.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int TrigTableSize = 128;

// sin and cos of 2 pi j / 128, exactly 0 where they vanish, each rounded to
// `bits` bits and the rest rounded to a double.
void PrintSinCosTable(TGeneratedFile& tables, const char* declaration, mpfr_prec_t bits)
{
    mpfr_t value, rest;
    mpfr_inits2(TablePrecision, value, rest, static_cast<mpfr_ptr>(nullptr));
    tables.Print("\n// Entry j: sin(j pi/64) rounded to %d bits, and the rest; the same for cos.\n",
        static_cast<int>(bits));
    tables.Print("%s[%d] = {\n", declaration, TrigTableSize);
    for (int j = 0; j < TrigTableSize; ++j) {
        double parts[4];
        for (int k = 0; k < 2; ++k) {
            mpfr_set_si(value, j, MPFR_RNDN);
            if (k == 0)
                mpfr_sinu(value, value, TrigTableSize, MPFR_RNDN);
            else
                mpfr_cosu(value, value, TrigTableSize, MPFR_RNDN);
            parts[2 * k] = RoundedTo(value, bits);
            mpfr_sub_d(rest, value, parts[2 * k], MPFR_RNDN);
            parts[2 * k + 1] = Rounded(rest);
        }
        tables.Print("    { %a, %a, %a, %a }, // %d\n", parts[0], parts[1], parts[2], parts[3], j);
    }
    tables.Print("};\n");
    mpfr_clears(value, rest, static_cast<mpfr_ptr>(nullptr));
}

// The far reduction's bits of 64/pi, for each exponent e of |x| from 15 to
// 62: 64/pi down to 2^(-154-e), W = floor(64/pi 2^(154+e)), below 2^224, in
// 32-bit words from the lowest; and pi/64 as a double and the rest.
void PrintSinCosLanesFar(TGeneratedFile& constants, TGeneratedFile& tables)
{
    constexpr int firstExponent = 15, lastExponent = 62, words = 7;
    mpfr_t step, rest, bits, word;
    mpfr_inits2(TablePrecision, step, rest, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(step, MPFR_RNDN);
    mpfr_div_ui(step, step, TrigTableSize / 2, MPFR_RNDN);
    const double stepHi = Rounded(step);
    mpfr_sub_d(rest, step, stepHi, MPFR_RNDN);
    constants.Print("\n// pi/64 for the far reduction: a double and the rest.\n");
    constants.Print("inline constexpr double SinCosLanesFarStepHi = %a;\n", stepHi);
    constants.Print("inline constexpr double SinCosLanesFarStepLo = %a;\n", Rounded(rest));

    mpfr_inits2(1024, bits, word, static_cast<mpfr_ptr>(nullptr));
    tables.Print("\n// Row e - %d: floor(64/pi 2^(154+e)) in 32-bit words, the lowest first.\n",
        firstExponent);
    tables.Print("const std::uint64_t SinCosLanesFarBits[%d] = {\n",
        (lastExponent - firstExponent + 1) * words);
    for (int e = firstExponent; e <= lastExponent; ++e) {
        mpfr_const_pi(bits, MPFR_RNDN);
        mpfr_ui_div(bits, TrigTableSize / 2, bits, MPFR_RNDN);
        mpfr_mul_2si(bits, bits, 154 + e, MPFR_RNDN);
        mpfr_floor(bits, bits);
        tables.Print("   ");
        for (int k = 0; k < words; ++k) {
            // floor(W / 2^(32k)) mod 2^32.
            mpfr_div_2si(word, bits, 32 * (k + 1), MPFR_RNDN);
            mpfr_frac(word, word, MPFR_RNDN);
            mpfr_mul_2si(word, word, 32, MPFR_RNDN);
            const auto w = static_cast<unsigned long long>(mpfr_get_uj(word, MPFR_RNDZ));
            tables.Print(" 0x%08llxu,", w);
        }
        tables.Print(" // %d\n", e);
    }
    tables.Print("};\n");
    mpfr_clears(step, rest, bits, word, static_cast<mpfr_ptr>(nullptr));
}

// The lanes' step pi/64 in three parts of 31 bits, so that n times each is
// exact for |n| < 2^22, and the rest: pi/64 to 2^-162. pi/64 is close to its
// 31 bits, so that the second part is far smaller than 2^-36. The table's first
// parts have 21 bits, so that their products with the short parts of r are
// exact.
void PrintSinCosLanes(TGeneratedFile& constants, TGeneratedFile& tables)
{
    mpfr_t step, value, rest;
    mpfr_inits2(TablePrecision, step, value, rest, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(step, MPFR_RNDN);
    mpfr_div_ui(step, step, TrigTableSize / 2, MPFR_RNDN);
    mpfr_ui_div(value, 1, step, MPFR_RNDN);
    constants.Print("\n// 64/pi, and pi/64 in three parts of 31 bits and the rest.\n");
    constants.Print("inline constexpr double SinCosLanesInvStep = %a;\n", Rounded(value));
    mpfr_set(rest, step, MPFR_RNDN);
    double parts[3];
    for (int k = 1; k <= 3; ++k) {
        parts[k - 1] = RoundedTo(rest, 31);
        constants.Print("inline constexpr double SinCosLanesStep%d = %a;\n", k, parts[k - 1]);
        mpfr_sub_d(rest, rest, parts[k - 1], MPFR_RNDN);
    }
    constants.Print("inline constexpr double SinCosLanesStep4 = %a;\n", Rounded(rest));
    // x.Lo - n Step2 is exact for |n| < 2^21 and |x| < 2^16: both are
    // multiples of 2^-69, together below 2^-17.
    const double step2 = parts[1];
    Check(std::ldexp(step2, 69) == std::nearbyint(std::ldexp(step2, 69)),
        "Step2 a multiple of 2^-69");
    Check(std::ldexp(std::fabs(step2), 21) + 0x1p-37 < 0x1p-17, "|n Step2| + |x.Lo| < 2^-17");

    PrintSinCosTable(tables, "const TSinCosLanesEntry SinCosLanesTable", 21);
    mpfr_clears(step, value, rest, static_cast<mpfr_ptr>(nullptr));
}

} // namespace

void MakeSinCosTables(TFunctionFiles& files)
{
    PrintSinCosLanes(files.Constants, files.Tables);
    PrintSinCosLanesFar(files.Constants, files.Tables);
}

// The constants and tables of e^x (Exp.h), for make-math-tables.

#include "MathTables.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int ExpTableSize = 128;
constexpr int ExpLanesTableSize = 512;

// e^x steps by ln 2 / size: size / ln 2, the step in two parts, the first
// of stepBits bits so that n times it is exact, and 2^(j/size) in two parts,
// the first of entryBits bits. The scalar kernel takes 128 steps, the lanes
// 512: there n stays below 2^19, so the step keeps 34 bits, and the table's
// first part 27, so that its product with a multiple of 2^-26 is exact.
void PrintExp(TGeneratedFile& constants, TGeneratedFile& tables, const char* prefix,
    const char* entryType, int size, mpfr_prec_t stepBits, mpfr_prec_t entryBits)
{
    mpfr_t ln2, step, value, rest;
    mpfr_inits2(TablePrecision, ln2, step, value, rest, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_log2(ln2, MPFR_RNDN);
    mpfr_div_ui(step, ln2, size, MPFR_RNDN);
    mpfr_ui_div(value, size, ln2, MPFR_RNDN);
    constants.Print("\n// %d / ln 2, and ln 2 / %d in two parts, the first of %d bits.\n", size,
        size, static_cast<int>(stepBits));
    constants.Print("inline constexpr double %sInvStep = %a;\n", prefix, Rounded(value));
    const double stepHi = RoundedTo(step, stepBits);
    mpfr_sub_d(rest, step, stepHi, MPFR_RNDN);
    constants.Print("inline constexpr double %sStepHi = %a;\n", prefix, stepHi);
    constants.Print("inline constexpr double %sStepLo = %a;\n", prefix, Rounded(rest));

    tables.Print("\n// Entry j: 2^(j/%d) rounded to %d bits, and the rest.\n", size,
        static_cast<int>(entryBits));
    tables.Print("const %s %sPowersOfTwo[%d] = {\n", entryType, prefix, size);
    for (int j = 0; j < size; ++j) {
        mpfr_set_si(value, j, MPFR_RNDN);
        mpfr_div_ui(value, value, size, MPFR_RNDN);
        mpfr_exp2(value, value, MPFR_RNDN);
        const double hi = RoundedTo(value, entryBits);
        mpfr_sub_d(rest, value, hi, MPFR_RNDN);
        tables.Print("    { %a, %a }, // %d\n", hi, Rounded(rest), j);
    }
    tables.Print("};\n");
    mpfr_clears(ln2, step, value, rest, static_cast<mpfr_ptr>(nullptr));
}

} // namespace

void MakeExpTables(TFunctionFiles& files)
{
    PrintExp(files.Constants, files.Tables, "Exp", "TExpSplit", ExpTableSize, 42, 53);
    PrintExp(
        files.Constants, files.Tables, "ExpLanes", "TExpLanesEntry", ExpLanesTableSize, 34, 27);
}

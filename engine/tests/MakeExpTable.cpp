// make-exp-table: prints the constants of ExpExt (engine/ExtendedMath.h) and
// its table (engine/ExtendedMath.cpp), worked out with MPFR at 256 bits and
// each rounded once to a double.

#include <mpfr.h>

#include <cstdio>

namespace {

constexpr mpfr_prec_t Precision = 256;
constexpr int TableSize = 128;

double Rounded(const mpfr_t value)
{
    return mpfr_get_d(value, MPFR_RNDN);
}

} // namespace

int main()
{
    mpfr_t ln2, step, value, rest, stepHi;
    mpfr_inits2(Precision, ln2, step, value, rest, static_cast<mpfr_ptr>(nullptr));
    // StepHi keeps 42 bits, so that n * StepHi is exact for |n| < 2^22.
    mpfr_init2(stepHi, 42);
    mpfr_const_log2(ln2, MPFR_RNDN);
    mpfr_div_ui(step, ln2, TableSize, MPFR_RNDN);
    mpfr_ui_div(value, TableSize, ln2, MPFR_RNDN);
    std::printf("inline constexpr double ExpInvStep = %a;\n", Rounded(value));
    mpfr_set(stepHi, step, MPFR_RNDN);
    mpfr_sub(rest, step, stepHi, MPFR_RNDN);
    std::printf("inline constexpr double ExpStepHi = %a;\n", Rounded(stepHi));
    std::printf("inline constexpr double ExpStepLo = %a;\n", Rounded(rest));

    std::printf("const TExpSplit ExpPowersOfTwo[%d] = {\n", TableSize);
    for (int j = 0; j < TableSize; ++j) {
        mpfr_set_si(value, j, MPFR_RNDN);
        mpfr_div_ui(value, value, TableSize, MPFR_RNDN);
        mpfr_exp2(value, value, MPFR_RNDN);
        const double hi = Rounded(value);
        mpfr_sub_d(rest, value, hi, MPFR_RNDN);
        std::printf("    { %a, %a },\n", hi, Rounded(rest));
    }
    std::printf("};\n");
    mpfr_clears(ln2, step, value, rest, stepHi, static_cast<mpfr_ptr>(nullptr));
    return 0;
}

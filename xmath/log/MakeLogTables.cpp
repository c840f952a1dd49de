// The constants and tables of ln x (Log.h), for make-math-tables.

#include "MathTables.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int LogTableSteps = 128;

// ln m = ln(1 + r) - ln c for m near F = 1 + j/128, where c = C/256 is close
// to 1/F and has so few bits that r = m * c - 1 is exact. From F = sqrt 2 on,
// the entry stands for m/2, so that ln x near 1 never cancels.
void PrintLog(TGeneratedFile& constants, TGeneratedFile& tables)
{
    mpfr_t value, ln2;
    mpfr_inits2(TablePrecision, value, ln2, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_log2(ln2, MPFR_RNDN);
    double hi, lo;
    SplitAt(ln2, -50, hi, lo);
    constants.Print("\n// ln 2 as a multiple of 2^-50, and the rest.\n");
    constants.Print("inline constexpr double LogLn2Hi = %a;\n", hi);
    constants.Print("inline constexpr double LogLn2Lo = %a;\n", lo);
    tables.Print(
        "\n// Entry j: m near F = 1 + j/%d, halved from LogFirstHalved on.\n", LogTableSteps);
    tables.Print("const TLogEntry LogTable[%d] = {\n", LogTableSteps + 1);
    double largestR = 0.0, smallestT = 1.0;
    int firstHalved = -1;
    for (int j = 0; j <= LogTableSteps; ++j) {
        const double f = 1.0 + static_cast<double>(j) / LogTableSteps;
        const double c = std::nearbyint(256.0 / f) / 256.0;
        const bool halved = f > std::sqrt(2.0);
        if (halved && firstHalved < 0) firstHalved = j;
        // r at both ends of the entry's interval, m = F -+ 1/256.
        const double h = 1.0 / (2 * LogTableSteps);
        largestR = std::fmax(largestR, std::fmax(std::fabs((f - h) * c - 1.0), (f + h) * c - 1.0));
        mpfr_set_d(value, halved ? 2.0 * c : c, MPFR_RNDN);
        mpfr_log(value, value, MPFR_RNDN);
        mpfr_neg(value, value, MPFR_RNDN);
        if (j != 0 && j != LogTableSteps)
            smallestT = std::fmin(smallestT, std::fabs(Rounded(value)));
        SplitAt(value, -50, hi, lo);
        tables.Print("    { %a, %a, %a, %a }, // %d\n", std::ldexp(c, -63), f * c - 1.0, hi, lo, j);
    }
    tables.Print("};\n");
    constants.Print("\n// The first entry of LogTable past sqrt 2.\n");
    constants.Print("inline constexpr unsigned LogFirstHalved = %d;\n", firstHalved);
    // r exact needs |r| < 2^-7; Fast2Sum of ln c and r needs |ln c| > |r|.
    Check(largestR < 0x1p-7, "|r| < 2^-7");
    Check(smallestT > largestR, "|ln c| > |r|");
    std::fprintf(stderr, "log: largest |r| %a, smallest |ln c| %a\n", largestR, smallestT);
    mpfr_clears(value, ln2, static_cast<mpfr_ptr>(nullptr));
}

// The lanes' logarithm: ln m = ln(1 + r) - ln c for m near F, where m is the
// significand rounded at its 9th fraction bit to F, halved from sqrt 2 on.
// Entry (j + 299) mod 512 serves F = 1 + j/512: the index is read from the
// word after adding 299 steps, whose carry into the exponent is the halving.
// c has 10 bits, so that its products with m - F (at most 43 bits) and with
// F (10 bits) are exact and their sum, a multiple of 2^-62 below 2^-9, too.
// Of those nearest 1/F, c is the one with the smallest largest |r| / |ln m|
// over the entry's interval: next to F = 1, where ln x is small, the other
// choice would make r three times ln x, and its errors with it.
constexpr double LogLanesLargestR = 0x1.8p-10;

void PrintLogLanes(TGeneratedFile& constants, TGeneratedFile& tables)
{
    constexpr int steps = 512;
    constexpr int firstHalved = 213;
    Check(1.0 + (firstHalved - 1.0) / steps < std::sqrt(2.0)
            && 1.0 + firstHalved / static_cast<double>(steps) > std::sqrt(2.0),
        "the halving starts at sqrt 2");
    mpfr_t value, ln2;
    mpfr_inits2(TablePrecision, value, ln2, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_log2(ln2, MPFR_RNDN);
    double hi, lo;
    SplitAt(ln2, -43, hi, lo);
    constants.Print("\n// ln 2 as a multiple of 2^-43, and the rest.\n");
    constants.Print("inline constexpr double LogLanesLn2Hi = %a;\n", hi);
    constants.Print("inline constexpr double LogLanesLn2Lo = %a;\n", lo);
    tables.Print("\n// Entry i: m near F = 1 + j/%d, j = (i + %d) mod %d, halved for i < %d.\n",
        steps, firstHalved, steps, steps - firstHalved);
    tables.Print("const TLogLanesEntry LogLanesTable[%d] = {\n", steps);
    double largestR = 0.0;
    bool lnAboveR = true;
    for (int i = 0; i < steps; ++i) {
        const int j = (i + firstHalved) % steps;
        const bool halved = i < steps - firstHalved;
        const double f = (1.0 + j / static_cast<double>(steps)) / (halved ? 2.0 : 1.0);
        // m - F on either side: up to half a step, which halving halves;
        // below F = 1 lie the significands rounded up to 2 and halved.
        const double below = (f <= 1.0 ? 0.5 : 1.0) / (2 * steps);
        const double above = (f < 1.0 ? 0.5 : 1.0) / (2 * steps);
        const int cExponent = f < 1.0 ? 9 : 10;
        const double nearest
            = std::ldexp(std::nearbyint(std::ldexp(1.0 / f, cExponent)), -cExponent);
        double c = 1.0, cR = 1.0, cRatio = 1e300;
        for (int k = -2; k <= 2; ++k) {
            const double candidate = f == 1.0 ? 1.0 : nearest + std::ldexp(k, -cExponent);
            const double rBelow = std::fabs((f - below) * candidate - 1.0);
            const double rAbove = std::fabs((f + above) * candidate - 1.0);
            const double r = std::fmax(rBelow, rAbove);
            const double ratio = f == 1.0 ? 0.0
                                          : std::fmax(rBelow / std::fabs(std::log(f - below)),
                                              rAbove / std::fabs(std::log(f + above)));
            if (r <= LogLanesLargestR && ratio < cRatio) {
                cR = r;
                cRatio = ratio;
                c = candidate;
            }
        }
        const double cUnits = std::ldexp(c, cExponent);
        Check(cUnits == std::nearbyint(cUnits) && cUnits <= 1024.0, "c has 10 bits");
        largestR = std::fmax(largestR, cR);
        mpfr_set_d(value, c, MPFR_RNDN);
        mpfr_log(value, value, MPFR_RNDN);
        mpfr_neg(value, value, MPFR_RNDN);
        // ln 1 = +0, so that ln x = +0 at x = 1.
        if (mpfr_zero_p(value)) mpfr_set_zero(value, 1);
        if (c != 1.0) lnAboveR = lnAboveR && std::fabs(Rounded(value)) > cR;
        SplitAt(value, -43, hi, lo);
        tables.Print("    { %a, %a, %a, %a }, // %d\n", c, f * c - 1.0, hi, lo, i);
    }
    tables.Print("};\n");
    // The kernel's polynomial holds for |r| <= 1.5 * 2^-10, well below the
    // 2^-9 that the exactness of r needs; adding r to -ln c needs
    // |ln c| > |r| where c is not 1.
    Check(largestR <= LogLanesLargestR, "|r| <= 1.5 * 2^-10");
    Check(lnAboveR, "|ln c| > |r|");
    std::fprintf(stderr, "log lanes: largest |r| %a\n", largestR);
    mpfr_clears(value, ln2, static_cast<mpfr_ptr>(nullptr));
}

} // namespace

void MakeLogTables(TFunctionFiles& files)
{
    PrintLog(files.Constants, files.Tables);
    PrintLogLanes(files.Constants, files.Tables);
}

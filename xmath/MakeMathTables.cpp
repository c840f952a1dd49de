// make-math-tables FOLDER: writes the constants and tables of the maths
// library's functions, worked out with MPFR at 256 bits and each rounded
// once to a double, into FOLDER/exp, FOLDER/log and FOLDER/sincos: for each
// function a header of constants (ExpConstants.h and so on), included by its
// own header, and a file of tables (ExpTables.inc and so on), included by its
// source. The test math_tables_are_what_make_math_tables_writes fails unless
// the committed files are what it writes.

#include <stdint.h>

#include <mpfr.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr mpfr_prec_t Precision = 256;
constexpr int ExpTableSize = 128;
constexpr int LogTableSteps = 128;
constexpr int TrigTableSize = 128;
constexpr int ExpLanesTableSize = 512;

double Rounded(const mpfr_t value)
{
    return mpfr_get_d(value, MPFR_RNDN);
}

// value rounded to `bits` significant bits, which a double holds exactly.
double RoundedTo(const mpfr_t value, mpfr_prec_t bits)
{
    mpfr_t r;
    mpfr_init2(r, bits);
    mpfr_set(r, value, MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(r);
    return d;
}

// value rounded to a multiple of 2^exponent, and the rest rounded to a double.
void SplitAt(const mpfr_t value, int exponent, double& hi, double& lo)
{
    mpfr_t scaled, rest;
    mpfr_inits2(Precision, scaled, rest, static_cast<mpfr_ptr>(nullptr));
    mpfr_mul_2si(scaled, value, -exponent, MPFR_RNDN);
    mpfr_rint(scaled, scaled, MPFR_RNDN);
    mpfr_mul_2si(scaled, scaled, exponent, MPFR_RNDN);
    mpfr_sub(rest, value, scaled, MPFR_RNDN);
    hi = Rounded(scaled);
    lo = Rounded(rest);
    mpfr_clears(scaled, rest, static_cast<mpfr_ptr>(nullptr));
}

void SplitAtTwoToMinus50(const mpfr_t value, double& hi, double& lo)
{
    SplitAt(value, -50, hi, lo);
}

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "make-math-tables: %s does not hold\n", what);
        std::exit(1);
    }
}

// One file written: its first line names this program and the target that
// rewrites it, the next lines what it holds.
class TGeneratedFile {
public:
    TGeneratedFile(const std::filesystem::path& path, const char* about)
        : name(path.string())
        , file(std::fopen(name.c_str(), "w"))
    {
        if (file == nullptr) Fail();
        Print("// Written by make-math-tables (xmath/MakeMathTables.cpp); rewrite with target "
              "update-math-tables.\n");
        Print("%s", about);
    }
    ~TGeneratedFile()
    {
        if (std::fclose(file) != 0) Fail();
    }
    TGeneratedFile(const TGeneratedFile&) = delete;
    TGeneratedFile& operator=(const TGeneratedFile&) = delete;

    [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        const int written = std::vfprintf(file, format, arguments);
        va_end(arguments);
        if (written < 0) Fail();
    }

private:
    [[noreturn]] void Fail() const
    {
        std::perror(("make-math-tables: " + name).c_str());
        std::exit(1);
    }

    std::string name;
    std::FILE* file;
};

// e^x steps by ln 2 / size: size / ln 2, the step in two parts, the first
// of stepBits bits so that n times it is exact, and 2^(j/size) in two parts,
// the first of entryBits bits. The scalar kernel takes 128 steps, the lanes
// 512: there n stays below 2^19, so the step keeps 34 bits, and the table's
// first part 27, so that its product with a multiple of 2^-26 is exact.
void PrintExp(TGeneratedFile& constants, TGeneratedFile& tables, const char* prefix,
    const char* entryType, int size, mpfr_prec_t stepBits, mpfr_prec_t entryBits)
{
    mpfr_t ln2, step, value, rest;
    mpfr_inits2(Precision, ln2, step, value, rest, static_cast<mpfr_ptr>(nullptr));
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

// ln m = ln(1 + r) - ln c for m near F = 1 + j/128, where c = C/256 is close
// to 1/F and has so few bits that r = m * c - 1 is exact. From F = sqrt 2 on,
// the entry stands for m/2, so that ln x near 1 never cancels.
void PrintLog(TGeneratedFile& constants, TGeneratedFile& tables)
{
    mpfr_t value, ln2;
    mpfr_inits2(Precision, value, ln2, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_log2(ln2, MPFR_RNDN);
    double hi, lo;
    SplitAtTwoToMinus50(ln2, hi, lo);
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
        SplitAtTwoToMinus50(value, hi, lo);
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

// sin and cos of 2 pi j / 128, exactly 0 where they vanish, each rounded to
// `bits` bits and the rest rounded to a double.
void PrintSinCosTable(TGeneratedFile& tables, const char* declaration, mpfr_prec_t bits)
{
    mpfr_t value, rest;
    mpfr_inits2(Precision, value, rest, static_cast<mpfr_ptr>(nullptr));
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
    mpfr_inits2(Precision, value, ln2, static_cast<mpfr_ptr>(nullptr));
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

// pi/64 in four parts: three of 43 bits, so that n times each is exact for
// |n| < 2^21, and the rest.
void PrintTrig(TGeneratedFile& constants, TGeneratedFile& tables)
{
    mpfr_t step, rest;
    mpfr_inits2(Precision, step, rest, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(step, MPFR_RNDN);
    mpfr_div_ui(step, step, TrigTableSize / 2, MPFR_RNDN);
    // The step for the far reduction: a 32-bit part, the next 32 bits, the rest.
    mpfr_set(rest, step, MPFR_RNDN);
    constants.Print("\n// pi/64 for the far reduction: two parts of 32 bits and the rest.\n");
    const char* farNames[] = { "TrigFarStep1", "TrigFarStep2" };
    for (const char* name : farNames) {
        const double part = RoundedTo(rest, 32);
        constants.Print("inline constexpr double %s = %a;\n", name, part);
        mpfr_sub_d(rest, rest, part, MPFR_RNDN);
    }
    constants.Print("inline constexpr double TrigFarStep3 = %a;\n", Rounded(rest));

    PrintSinCosTable(tables, "const TTrigEntry TrigTable", 32);

    // 64/pi * 2^315, cut to an integer, in five words from the highest: 64/pi
    // lies in [16, 32), so the integer fills 320 bits.
    mpfr_t bits, word;
    mpfr_init2(bits, 64 * 8);
    mpfr_init2(word, 64 * 8);
    mpfr_const_pi(bits, MPFR_RNDN);
    mpfr_ui_div(bits, TrigTableSize / 2, bits, MPFR_RNDN);
    mpfr_mul_2si(bits, bits, 315, MPFR_RNDN);
    mpfr_floor(bits, bits);
    tables.Print("\n// 64/pi * 2^315, cut to an integer: word w, from the highest.\n");
    tables.Print("const std::uint64_t TrigInvStepBits[5] = {\n");
    for (int w = 0; w < 5; ++w) {
        mpfr_div_2si(word, bits, 64 * (4 - w) + 64, MPFR_RNDN);
        mpfr_frac(word, word, MPFR_RNDN);
        mpfr_mul_2si(word, word, 64, MPFR_RNDN);
        const auto w64 = static_cast<unsigned long long>(mpfr_get_uj(word, MPFR_RNDZ));
        tables.Print("    0x%016llxu, // %d\n", w64, w);
    }
    tables.Print("};\n");
    mpfr_clear(word);
    mpfr_clear(bits);
    mpfr_clears(step, rest, static_cast<mpfr_ptr>(nullptr));
}

// The lanes' step pi/64 in three parts of 31 bits, so that n times each is
// exact for |n| < 2^22, and the rest: pi/64 to 2^-162. pi/64 is close to its
// 31 bits, so that the second part is far smaller than 2^-36. The table's first
// parts have 21 bits, so that their products with the short parts of r are
// exact.
void PrintSinCosLanes(TGeneratedFile& constants, TGeneratedFile& tables)
{
    mpfr_t step, value, rest;
    mpfr_inits2(Precision, step, value, rest, static_cast<mpfr_ptr>(nullptr));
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

// The two files of one function, in FOLDER/function/: FunctionConstants.h,
// which its header includes, and FunctionTables.inc, which its source does.
struct TFunctionFiles {
    // folder/function/NameConstants.h and folder/function/NameTables.inc.
    TFunctionFiles(const std::filesystem::path& folder, const char* function, const char* name,
        const char* what)
        : constants(Folder(folder, function) / (std::string(name) + "Constants.h"),
            (std::string("// The constants of ") + what + ".\n#pragma once\n").c_str())
        , tables(Folder(folder, function) / (std::string(name) + "Tables.inc"),
              (std::string("// The tables of ") + what + ", included by its source.\n").c_str())
    {
    }

    static std::filesystem::path Folder(const std::filesystem::path& folder, const char* function)
    {
        const std::filesystem::path path = folder / function;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error) {
            std::fprintf(
                stderr, "make-math-tables: %s: %s\n", path.c_str(), error.message().c_str());
            std::exit(1);
        }
        return path;
    }

    TGeneratedFile constants;
    TGeneratedFile tables;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-math-tables FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    {
        TFunctionFiles exp(folder, "exp", "Exp", "e^x, ExpExt and ExpLanes (Exp.h)");
        PrintExp(exp.constants, exp.tables, "Exp", "TExpSplit", ExpTableSize, 42, 53);
        PrintExp(
            exp.constants, exp.tables, "ExpLanes", "TExpLanesEntry", ExpLanesTableSize, 34, 27);
    }
    {
        TFunctionFiles log(folder, "log", "Log", "ln x, LogExt and LogLanes (Log.h)");
        PrintLog(log.constants, log.tables);
        PrintLogLanes(log.constants, log.tables);
    }
    {
        TFunctionFiles sinCos(
            folder, "sincos", "SinCos", "sin x and cos x, SinCosExt and SinCosLanes (SinCos.h)");
        PrintTrig(sinCos.constants, sinCos.tables);
        PrintSinCosLanes(sinCos.constants, sinCos.tables);
    }
    return 0;
}

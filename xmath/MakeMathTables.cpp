// make-math-tables FOLDER: writes the constants and tables of the maths
// library's functions, worked out with MPFR at 256 bits and each rounded
// once to a double, into FOLDER/exp, FOLDER/log and FOLDER/sincos: for each
// function a header of constants (ExpConstants.h and so on), included by its
// own header, and a file of tables (ExpTables.inc and so on), included by its
// source. Each function's part is in its folder (exp/MakeExpTables.cpp and so
// on). The test math_tables_are_what_make_math_tables_writes fails unless the
// committed files are what it writes.

#include "MathTables.h"

#include <cstdarg>
#include <cstdlib>
#include <system_error>

double Rounded(const mpfr_t value)
{
    return mpfr_get_d(value, MPFR_RNDN);
}

double RoundedTo(const mpfr_t value, mpfr_prec_t bits)
{
    mpfr_t r;
    mpfr_init2(r, bits);
    mpfr_set(r, value, MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(r);
    return d;
}

void SplitAt(const mpfr_t value, int exponent, double& hi, double& lo)
{
    mpfr_t scaled, rest;
    mpfr_inits2(TablePrecision, scaled, rest, static_cast<mpfr_ptr>(nullptr));
    mpfr_mul_2si(scaled, value, -exponent, MPFR_RNDN);
    mpfr_rint(scaled, scaled, MPFR_RNDN);
    mpfr_mul_2si(scaled, scaled, exponent, MPFR_RNDN);
    mpfr_sub(rest, value, scaled, MPFR_RNDN);
    hi = Rounded(scaled);
    lo = Rounded(rest);
    mpfr_clears(scaled, rest, static_cast<mpfr_ptr>(nullptr));
}

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "make-math-tables: %s does not hold\n", what);
        std::exit(1);
    }
}

TGeneratedFile::TGeneratedFile(
    const std::filesystem::path& path, const std::string& source, const std::string& about)
    : name(path.string())
    , file(std::fopen(name.c_str(), "w"))
{
    if (file == nullptr) Fail();
    Print("// Made by make-math-tables (%s); target update-math-tables rewrites it.\n",
        source.c_str());
    Print("%s", about.c_str());
}

TGeneratedFile::~TGeneratedFile()
{
    if (std::fclose(file) != 0) Fail();
}

void TGeneratedFile::Print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(file, format, arguments);
    va_end(arguments);
    if (written < 0) Fail();
}

void TGeneratedFile::Fail() const
{
    std::perror(("make-math-tables: " + name).c_str());
    std::exit(1);
}

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& folder, const char* function)
{
    const std::filesystem::path path = folder / function;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        std::fprintf(stderr, "make-math-tables: %s: %s\n", path.c_str(), error.message().c_str());
        std::exit(1);
    }
    return path;
}

std::string SourceOf(const char* function, const char* name)
{
    return std::string(function) + "/Make" + name + "Tables.cpp";
}

} // namespace

TFunctionFiles::TFunctionFiles(
    const std::filesystem::path& folder, const char* function, const char* name, const char* what)
    : Constants(FolderOf(folder, function) / (std::string(name) + "Constants.h"),
        SourceOf(function, name), std::string("// The constants of ") + what + ".\n#pragma once\n")
    , Tables(FolderOf(folder, function) / (std::string(name) + "Tables.inc"),
          SourceOf(function, name),
          std::string("// The tables of ") + what + ", included by its source.\n")
{
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-math-tables FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    struct TFunction {
        const char* Folder;
        const char* Name;
        const char* What;
        void (*Make)(TFunctionFiles&);
    };
    const TFunction functions[] = {
        { "exp", "Exp", "e^x, ExpExt and ExpLanes (Exp.h)", MakeExpTables },
        { "log", "Log", "ln x, LogExt and LogLanes (Log.h)", MakeLogTables },
        { "sincos", "SinCos", "sin x and cos x, SinCosExt and SinCosLanes (SinCos.h)",
            MakeSinCosTables },
    };
    for (const TFunction& f : functions) {
        TFunctionFiles files(folder, f.Folder, f.Name, f.What);
        f.Make(files);
    }
    return 0;
}

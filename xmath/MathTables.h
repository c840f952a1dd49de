#pragma once

// What the generators of the functions' constants and tables share: MPFR's
// values at 256 bits rounded to doubles, the checks of what a kernel needs
// of them, and the two files each function's generator writes.

// mpfr.h declares its functions of intmax_t only after stdint.h.
#include <stdint.h>

#include <mpfr.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline constexpr mpfr_prec_t TablePrecision = 256;

// value rounded once to a double.
double Rounded(const mpfr_t value);

// value rounded to `bits` significant bits, which a double holds exactly.
double RoundedTo(const mpfr_t value, mpfr_prec_t bits);

// value rounded to a multiple of 2^exponent, and the rest rounded to a double.
void SplitAt(const mpfr_t value, int exponent, double& hi, double& lo);

// Stops the generator, with what does not hold, unless it holds.
void Check(bool holds, const char* what);

// One file written: its first line names this program, the generator's
// source and the target that rewrites it, the next lines what it holds.
class TGeneratedFile {
public:
    TGeneratedFile(
        const std::filesystem::path& path, const std::string& source, const std::string& about);
    ~TGeneratedFile();
    TGeneratedFile(const TGeneratedFile&) = delete;
    TGeneratedFile& operator=(const TGeneratedFile&) = delete;

    [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...);

private:
    [[noreturn]] void Fail() const;

    std::string name;
    std::FILE* file;
};

// The two files of one function, in FOLDER/function/: NameConstants.h, which
// its header includes, and NameTables.inc, which its source does; both made
// by function/MakeNameTables.cpp.
struct TFunctionFiles {
    TFunctionFiles(const std::filesystem::path& folder, const char* function, const char* name,
        const char* what);

    TGeneratedFile Constants;
    TGeneratedFile Tables;
};

// Each function's generator, in its own folder.
void MakeExpTables(TFunctionFiles& files);
void MakeLogTables(TFunctionFiles& files);
void MakeSinCosTables(TFunctionFiles& files);

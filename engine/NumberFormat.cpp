#include "NumberFormat.h"

#include "Errors.h"
#include "FloatingPoint.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

constexpr int SignificantDigits = 15;
constexpr int LowestFixedExponent = -4;
constexpr int HighestFixedExponent = 14;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    // Blanks are every control character and the space, as users paste them.
    return static_cast<unsigned char>(c) <= ' ';
}

// The C locale, so that conversions never follow the process's LC_NUMERIC.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

[[noreturn]] void NotANumber(std::string_view text)
{
    // The message reaches the error box as a C string, which a NUL would cut
    // short; the replacement character shows where the odd character was.
    std::string shown;
    for (const char c : text)
        shown += c == '\0' ? std::string("\uFFFD") : std::string(1, c);
    throw TConvertError("'" + shown + "' is not a valid floating point value");
}

} // namespace

std::string FormatGeneral(long double stored, std::string_view separator)
{
    const long double value = ArithmeticValue(stored);
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0.0L) return "0";

    // Rounding to 15 significant digits first decides the notation: 9.99...E14
    // that rounds up to 1E15 is written in scientific notation.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", SignificantDigits - 1, std::fabs(value));
    std::string text(buffer);
    const auto e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (IsDigit(text[i])) digits += text[i];
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent >= LowestFixedExponent && exponent <= HighestFixedExponent) {
        if (exponent < 0) {
            out += "0";
            out += separator;
            out += std::string(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits + std::string(whole - digits.size(), '0');
            } else {
                out += digits.substr(0, whole);
                out += separator;
                out += digits.substr(whole);
            }
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

long double ParseReal(std::string_view text, std::string_view separator)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    const std::string_view t = text.substr(begin, end - begin);

    std::string normal;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') normal += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (i < t.size() && IsDigit(t[i])) {
        normal += t[i++];
        ++mantissaDigits;
    }
    if (!separator.empty() && t.substr(i).starts_with(separator)) {
        normal += '.';
        i += separator.size();
        while (i < t.size() && IsDigit(t[i])) {
            normal += t[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) NotANumber(text);
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
        int exponentDigits = 0;
        while (i < t.size() && IsDigit(t[i])) {
            normal += t[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) NotANumber(text);
    }
    if (i != t.size()) NotANumber(text);

    errno = 0;
    const long double value = strtold_l(normal.c_str(), nullptr, CLocale());
    // Too large for the extended range is no number; a tiny value that
    // becomes a denormal or zero is what the user typed, as near as it goes.
    if (errno == ERANGE && std::isinf(value)) NotANumber(text);
    return value;
}

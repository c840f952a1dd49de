#pragma once

#include <string>
#include <string_view>

// The general number format of every screen: rounded to 15 significant
// digits, trailing zeros and an unneeded separator dropped; fixed notation for
// 0 and for magnitudes from 0.0001 up to below 1E15, otherwise a mantissa with
// one digit before the separator, "E" and the exponent ("1E-5",
// "1.23456789012346E17"). Infinities are "INF" and "-INF", not-a-number "NAN".
// A pseudo-denormal shows the value that the arithmetic uses.
// The separator is UTF-8 text (the locale's decimal point).
std::string FormatGeneral(long double value, std::string_view separator = ".");

// Reads what a user types: optional blanks around, an optional sign, digits
// with at most one separator, an optional exponent ("E" or "e", sign,
// digits). Anything else, the empty text and a lone separator included,
// throws TConvertError "'<text>' is not a valid floating point value".
long double ParseReal(std::string_view text, std::string_view separator = ".");

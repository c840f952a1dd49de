#pragma once

#include <cstdint>
#include <cstring>

// The fields of an x87 extended real as it lies in memory: the 64-bit
// significand with its explicit integer bit, then 16 bits of sign and
// exponent; the rest of a long double's storage is padding. Fields and
// FromFields are the twins of the lanes' Words and FromWords.
struct TExtendedFields {
    std::uint64_t Significand;
    std::uint16_t SignAndExponent;
};

inline constexpr std::uint64_t ExtendedIntegerBit = std::uint64_t { 1 } << 63;
inline constexpr std::uint16_t ExtendedExponentBits = 0x7fff;
// A biased exponent e with the integer bit set stands for 2^(e - bias) in
// [1, 2); exponent 0 is worth what exponent 1 is.
inline constexpr int ExtendedExponentBias = 16383;

static_assert(sizeof(long double) >= 10, "an extended real takes 10 bytes");

// The fields of the extended real where x lies, read from there as
// integers: a copy of x would go through the x87 unit, and the reads would
// wait for its 80-bit store.
[[gnu::always_inline]] inline TExtendedFields FieldsAt(const long double& x)
{
    TExtendedFields f;
    std::memcpy(&f.Significand, &x, sizeof f.Significand);
    std::memcpy(&f.SignAndExponent,
        reinterpret_cast<const unsigned char*>(&x) + sizeof f.Significand,
        sizeof f.SignAndExponent);
    return f;
}

// Whether two extended reals have the same ten bytes. Equal values may
// differ in their encoding (+0 and -0), and a NaN is unequal to itself; the
// bits are what a file keeps and a text shows.
[[gnu::always_inline]] inline bool SameBits(const long double& a, const long double& b)
{
    const TExtendedFields x = FieldsAt(a), y = FieldsAt(b);
    return x.Significand == y.Significand && x.SignAndExponent == y.SignAndExponent;
}

// The fields of a value, wherever it is.
[[gnu::always_inline]] inline TExtendedFields Fields(long double x)
{
    return FieldsAt(x);
}

// Any pattern, also those that no arithmetic makes; the padding is zero.
[[gnu::always_inline]] inline long double FromFields(TExtendedFields f)
{
    long double x = 0.0L;
    std::memcpy(&x, &f.Significand, sizeof f.Significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + sizeof f.Significand, &f.SignAndExponent,
        sizeof f.SignAndExponent);
    return x;
}

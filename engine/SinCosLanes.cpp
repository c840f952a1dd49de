/*
 * Computes the sine and cosine of a whole array of arguments in one call, each argument and each
 * result held as a pair of doubles in separate arrays. SinCosBatch asks once what the processor
 * can do and hands the arrays to one of two builds of the same loop. The loop loads a group of
 * pairs, runs the header's SinCosLanes on them and stores four output streams. That kernel reads
 * SinCosLanesTable, defined here, for the sine and cosine at the multiple of pi/64 nearest each
 * argument. The table is constant and no other state is shared, so calls don't depend on one
 * another.
 */
#include "SinCosLanes.h"

#include <cstring>

// Row j belongs to the angle j pi/64, so 128 rows make one turn and a negative n wraps through its
// low 7 bits: n = -20 reads row 108, whose sine is that of row 20 negated. Row j + 64 is row j
// with its signs turned, and the sine of row j + 32 is the cosine of row j. The first and third
// columns must keep to 21 significant bits: the kernel multiplies them by parts of 26 and 32 bits,
// and 47 and 53 bits still fit a double exactly. A longer value there would bring in rounding
// errors that nothing collects.
const TSinCosLanesEntry SinCosLanesTable[128] = {
    { 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0 },
    { 0x1.91f66p-5, -0x1.de44fd832257ap-30, 0x1.ff622p-1, -0x1.c8692821c57bcp-25 },
    { 0x1.917a7p-4, -0x1.0f592f50789c6p-26, 0x1.fd88ep-1, -0x1.70bb6b6987df6p-23 },
    { 0x1.2c81p-3, 0x1.ba3984e8898p-25, 0x1.fa755p-1, 0x1.fc22945a85f57p-23 },
    { 0x1.8f8b8p-3, 0x1.e34d3055b25cdp-26, 0x1.f6298p-1, -0x1.80451a7ea9de9p-24 },
    { 0x1.f19f9p-3, 0x1.ec857c6abd211p-25, 0x1.f0a7fp-1, -0x1.1b73ca3569c29p-27 },
    { 0x1.29406p-2, 0x1.76acf82d45ae5p-25, 0x1.e9f41p-1, 0x1.5b18b769760b2p-23 },
    { 0x1.58f9ap-2, 0x1.d6ac7f73f8409p-24, 0x1.e2121p-1, 0x1.3da1b92feb389p-27 },
    { 0x1.87de3p-2, -0x1.65455a74b9677p-24, 0x1.d906cp-1, -0x1.866b95ceba81ap-24 },
    { 0x1.b5d1p-2, 0x1.3c2b98056cd8bp-27, 0x1.ced7bp-1, -0x1.786711a1e7b6cp-26 },
    { 0x1.e2b5dp-2, 0x1.c037b1d8f06c5p-25, 0x1.c38b3p-1, -0x1.cfe849e5b82c6p-26 },
    { 0x1.07388p-1, -0x1.9b740049a5a01p-23, 0x1.b7283p-1, 0x1.1465b8f643961p-23 },
    { 0x1.1c73bp-1, 0x1.cd73464364bbap-24, 0x1.a9b66p-1, 0x1.48750d1819f63p-24 },
    { 0x1.30ff8p-1, -0x1.8f47e58f7e631p-28, 0x1.9b3ep-1, 0x1.1fce1d02cf11dp-23 },
    { 0x1.44cf3p-1, 0x1.2848eeb0c03b5p-24, 0x1.8bc8p-1, 0x1.ac545d02d3a1fp-23 },
    { 0x1.57d69p-1, 0x1.a46764fd151bfp-24, 0x1.7b5dfp-1, 0x1.13557d76f0ac8p-24 },
    { 0x1.6a09ep-1, 0x1.99fcef32422ccp-23, 0x1.6a09ep-1, 0x1.99fcef32422ccp-23 },
    { 0x1.7b5dfp-1, 0x1.13557d76f0ac8p-24, 0x1.57d69p-1, 0x1.a46764fd151bfp-24 },
    { 0x1.8bc8p-1, 0x1.ac545d02d3a1fp-23, 0x1.44cf3p-1, 0x1.2848eeb0c03b5p-24 },
    { 0x1.9b3ep-1, 0x1.1fce1d02cf11dp-23, 0x1.30ff8p-1, -0x1.8f47e58f7e631p-28 },
    { 0x1.a9b66p-1, 0x1.48750d1819f63p-24, 0x1.1c73bp-1, 0x1.cd73464364bbap-24 },
    { 0x1.b7283p-1, 0x1.1465b8f643961p-23, 0x1.07388p-1, -0x1.9b740049a5a01p-23 },
    { 0x1.c38b3p-1, -0x1.cfe849e5b82c6p-26, 0x1.e2b5dp-2, 0x1.c037b1d8f06c5p-25 },
    { 0x1.ced7bp-1, -0x1.786711a1e7b6cp-26, 0x1.b5d1p-2, 0x1.3c2b98056cd8bp-27 },
    { 0x1.d906cp-1, -0x1.866b95ceba81ap-24, 0x1.87de3p-2, -0x1.65455a74b9677p-24 },
    { 0x1.e2121p-1, 0x1.3da1b92feb389p-27, 0x1.58f9ap-2, 0x1.d6ac7f73f8409p-24 },
    { 0x1.e9f41p-1, 0x1.5b18b769760b2p-23, 0x1.29406p-2, 0x1.76acf82d45ae5p-25 },
    { 0x1.f0a7fp-1, -0x1.1b73ca3569c29p-27, 0x1.f19f9p-3, 0x1.ec857c6abd211p-25 },
    { 0x1.f6298p-1, -0x1.80451a7ea9de9p-24, 0x1.8f8b8p-3, 0x1.e34d3055b25cdp-26 },
    { 0x1.fa755p-1, 0x1.fc22945a85f57p-23, 0x1.2c81p-3, 0x1.ba3984e8898p-25 },
    { 0x1.fd88ep-1, -0x1.70bb6b6987df6p-23, 0x1.917a7p-4, -0x1.0f592f50789c6p-26 },
    { 0x1.ff622p-1, -0x1.c8692821c57bcp-25, 0x1.91f66p-5, -0x1.de44fd832257ap-30 },
    { 0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0 },
    { 0x1.ff622p-1, -0x1.c8692821c57bcp-25, -0x1.91f66p-5, 0x1.de44fd832257ap-30 },
    { 0x1.fd88ep-1, -0x1.70bb6b6987df6p-23, -0x1.917a7p-4, 0x1.0f592f50789c6p-26 },
    { 0x1.fa755p-1, 0x1.fc22945a85f57p-23, -0x1.2c81p-3, -0x1.ba3984e8898p-25 },
    { 0x1.f6298p-1, -0x1.80451a7ea9de9p-24, -0x1.8f8b8p-3, -0x1.e34d3055b25cdp-26 },
    { 0x1.f0a7fp-1, -0x1.1b73ca3569c29p-27, -0x1.f19f9p-3, -0x1.ec857c6abd211p-25 },
    { 0x1.e9f41p-1, 0x1.5b18b769760b2p-23, -0x1.29406p-2, -0x1.76acf82d45ae5p-25 },
    { 0x1.e2121p-1, 0x1.3da1b92feb389p-27, -0x1.58f9ap-2, -0x1.d6ac7f73f8409p-24 },
    { 0x1.d906cp-1, -0x1.866b95ceba81ap-24, -0x1.87de3p-2, 0x1.65455a74b9677p-24 },
    { 0x1.ced7bp-1, -0x1.786711a1e7b6cp-26, -0x1.b5d1p-2, -0x1.3c2b98056cd8bp-27 },
    { 0x1.c38b3p-1, -0x1.cfe849e5b82c6p-26, -0x1.e2b5dp-2, -0x1.c037b1d8f06c5p-25 },
    { 0x1.b7283p-1, 0x1.1465b8f643961p-23, -0x1.07388p-1, 0x1.9b740049a5a01p-23 },
    { 0x1.a9b66p-1, 0x1.48750d1819f63p-24, -0x1.1c73bp-1, -0x1.cd73464364bbap-24 },
    { 0x1.9b3ep-1, 0x1.1fce1d02cf11dp-23, -0x1.30ff8p-1, 0x1.8f47e58f7e631p-28 },
    { 0x1.8bc8p-1, 0x1.ac545d02d3a1fp-23, -0x1.44cf3p-1, -0x1.2848eeb0c03b5p-24 },
    { 0x1.7b5dfp-1, 0x1.13557d76f0ac8p-24, -0x1.57d69p-1, -0x1.a46764fd151bfp-24 },
    { 0x1.6a09ep-1, 0x1.99fcef32422ccp-23, -0x1.6a09ep-1, -0x1.99fcef32422ccp-23 },
    { 0x1.57d69p-1, 0x1.a46764fd151bfp-24, -0x1.7b5dfp-1, -0x1.13557d76f0ac8p-24 },
    { 0x1.44cf3p-1, 0x1.2848eeb0c03b5p-24, -0x1.8bc8p-1, -0x1.ac545d02d3a1fp-23 },
    { 0x1.30ff8p-1, -0x1.8f47e58f7e631p-28, -0x1.9b3ep-1, -0x1.1fce1d02cf11dp-23 },
    { 0x1.1c73bp-1, 0x1.cd73464364bbap-24, -0x1.a9b66p-1, -0x1.48750d1819f63p-24 },
    { 0x1.07388p-1, -0x1.9b740049a5a01p-23, -0x1.b7283p-1, -0x1.1465b8f643961p-23 },
    { 0x1.e2b5dp-2, 0x1.c037b1d8f06c5p-25, -0x1.c38b3p-1, 0x1.cfe849e5b82c6p-26 },
    { 0x1.b5d1p-2, 0x1.3c2b98056cd8bp-27, -0x1.ced7bp-1, 0x1.786711a1e7b6cp-26 },
    { 0x1.87de3p-2, -0x1.65455a74b9677p-24, -0x1.d906cp-1, 0x1.866b95ceba81ap-24 },
    { 0x1.58f9ap-2, 0x1.d6ac7f73f8409p-24, -0x1.e2121p-1, -0x1.3da1b92feb389p-27 },
    { 0x1.29406p-2, 0x1.76acf82d45ae5p-25, -0x1.e9f41p-1, -0x1.5b18b769760b2p-23 },
    { 0x1.f19f9p-3, 0x1.ec857c6abd211p-25, -0x1.f0a7fp-1, 0x1.1b73ca3569c29p-27 },
    { 0x1.8f8b8p-3, 0x1.e34d3055b25cdp-26, -0x1.f6298p-1, 0x1.80451a7ea9de9p-24 },
    { 0x1.2c81p-3, 0x1.ba3984e8898p-25, -0x1.fa755p-1, -0x1.fc22945a85f57p-23 },
    { 0x1.917a7p-4, -0x1.0f592f50789c6p-26, -0x1.fd88ep-1, 0x1.70bb6b6987df6p-23 },
    { 0x1.91f66p-5, -0x1.de44fd832257ap-30, -0x1.ff622p-1, 0x1.c8692821c57bcp-25 },
    { 0x0p+0, 0x0p+0, -0x1p+0, 0x0p+0 },
    { -0x1.91f66p-5, 0x1.de44fd832257ap-30, -0x1.ff622p-1, 0x1.c8692821c57bcp-25 },
    { -0x1.917a7p-4, 0x1.0f592f50789c6p-26, -0x1.fd88ep-1, 0x1.70bb6b6987df6p-23 },
    { -0x1.2c81p-3, -0x1.ba3984e8898p-25, -0x1.fa755p-1, -0x1.fc22945a85f57p-23 },
    { -0x1.8f8b8p-3, -0x1.e34d3055b25cdp-26, -0x1.f6298p-1, 0x1.80451a7ea9de9p-24 },
    { -0x1.f19f9p-3, -0x1.ec857c6abd211p-25, -0x1.f0a7fp-1, 0x1.1b73ca3569c29p-27 },
    { -0x1.29406p-2, -0x1.76acf82d45ae5p-25, -0x1.e9f41p-1, -0x1.5b18b769760b2p-23 },
    { -0x1.58f9ap-2, -0x1.d6ac7f73f8409p-24, -0x1.e2121p-1, -0x1.3da1b92feb389p-27 },
    { -0x1.87de3p-2, 0x1.65455a74b9677p-24, -0x1.d906cp-1, 0x1.866b95ceba81ap-24 },
    { -0x1.b5d1p-2, -0x1.3c2b98056cd8bp-27, -0x1.ced7bp-1, 0x1.786711a1e7b6cp-26 },
    { -0x1.e2b5dp-2, -0x1.c037b1d8f06c5p-25, -0x1.c38b3p-1, 0x1.cfe849e5b82c6p-26 },
    { -0x1.07388p-1, 0x1.9b740049a5a01p-23, -0x1.b7283p-1, -0x1.1465b8f643961p-23 },
    { -0x1.1c73bp-1, -0x1.cd73464364bbap-24, -0x1.a9b66p-1, -0x1.48750d1819f63p-24 },
    { -0x1.30ff8p-1, 0x1.8f47e58f7e631p-28, -0x1.9b3ep-1, -0x1.1fce1d02cf11dp-23 },
    { -0x1.44cf3p-1, -0x1.2848eeb0c03b5p-24, -0x1.8bc8p-1, -0x1.ac545d02d3a1fp-23 },
    { -0x1.57d69p-1, -0x1.a46764fd151bfp-24, -0x1.7b5dfp-1, -0x1.13557d76f0ac8p-24 },
    { -0x1.6a09ep-1, -0x1.99fcef32422ccp-23, -0x1.6a09ep-1, -0x1.99fcef32422ccp-23 },
    { -0x1.7b5dfp-1, -0x1.13557d76f0ac8p-24, -0x1.57d69p-1, -0x1.a46764fd151bfp-24 },
    { -0x1.8bc8p-1, -0x1.ac545d02d3a1fp-23, -0x1.44cf3p-1, -0x1.2848eeb0c03b5p-24 },
    { -0x1.9b3ep-1, -0x1.1fce1d02cf11dp-23, -0x1.30ff8p-1, 0x1.8f47e58f7e631p-28 },
    { -0x1.a9b66p-1, -0x1.48750d1819f63p-24, -0x1.1c73bp-1, -0x1.cd73464364bbap-24 },
    { -0x1.b7283p-1, -0x1.1465b8f643961p-23, -0x1.07388p-1, 0x1.9b740049a5a01p-23 },
    { -0x1.c38b3p-1, 0x1.cfe849e5b82c6p-26, -0x1.e2b5dp-2, -0x1.c037b1d8f06c5p-25 },
    { -0x1.ced7bp-1, 0x1.786711a1e7b6cp-26, -0x1.b5d1p-2, -0x1.3c2b98056cd8bp-27 },
    { -0x1.d906cp-1, 0x1.866b95ceba81ap-24, -0x1.87de3p-2, 0x1.65455a74b9677p-24 },
    { -0x1.e2121p-1, -0x1.3da1b92feb389p-27, -0x1.58f9ap-2, -0x1.d6ac7f73f8409p-24 },
    { -0x1.e9f41p-1, -0x1.5b18b769760b2p-23, -0x1.29406p-2, -0x1.76acf82d45ae5p-25 },
    { -0x1.f0a7fp-1, 0x1.1b73ca3569c29p-27, -0x1.f19f9p-3, -0x1.ec857c6abd211p-25 },
    { -0x1.f6298p-1, 0x1.80451a7ea9de9p-24, -0x1.8f8b8p-3, -0x1.e34d3055b25cdp-26 },
    { -0x1.fa755p-1, -0x1.fc22945a85f57p-23, -0x1.2c81p-3, -0x1.ba3984e8898p-25 },
    { -0x1.fd88ep-1, 0x1.70bb6b6987df6p-23, -0x1.917a7p-4, 0x1.0f592f50789c6p-26 },
    { -0x1.ff622p-1, 0x1.c8692821c57bcp-25, -0x1.91f66p-5, 0x1.de44fd832257ap-30 },
    { -0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0 },
    { -0x1.ff622p-1, 0x1.c8692821c57bcp-25, 0x1.91f66p-5, -0x1.de44fd832257ap-30 },
    { -0x1.fd88ep-1, 0x1.70bb6b6987df6p-23, 0x1.917a7p-4, -0x1.0f592f50789c6p-26 },
    { -0x1.fa755p-1, -0x1.fc22945a85f57p-23, 0x1.2c81p-3, 0x1.ba3984e8898p-25 },
    { -0x1.f6298p-1, 0x1.80451a7ea9de9p-24, 0x1.8f8b8p-3, 0x1.e34d3055b25cdp-26 },
    { -0x1.f0a7fp-1, 0x1.1b73ca3569c29p-27, 0x1.f19f9p-3, 0x1.ec857c6abd211p-25 },
    { -0x1.e9f41p-1, -0x1.5b18b769760b2p-23, 0x1.29406p-2, 0x1.76acf82d45ae5p-25 },
    { -0x1.e2121p-1, -0x1.3da1b92feb389p-27, 0x1.58f9ap-2, 0x1.d6ac7f73f8409p-24 },
    { -0x1.d906cp-1, 0x1.866b95ceba81ap-24, 0x1.87de3p-2, -0x1.65455a74b9677p-24 },
    { -0x1.ced7bp-1, 0x1.786711a1e7b6cp-26, 0x1.b5d1p-2, 0x1.3c2b98056cd8bp-27 },
    { -0x1.c38b3p-1, 0x1.cfe849e5b82c6p-26, 0x1.e2b5dp-2, 0x1.c037b1d8f06c5p-25 },
    { -0x1.b7283p-1, -0x1.1465b8f643961p-23, 0x1.07388p-1, -0x1.9b740049a5a01p-23 },
    { -0x1.a9b66p-1, -0x1.48750d1819f63p-24, 0x1.1c73bp-1, 0x1.cd73464364bbap-24 },
    { -0x1.9b3ep-1, -0x1.1fce1d02cf11dp-23, 0x1.30ff8p-1, -0x1.8f47e58f7e631p-28 },
    { -0x1.8bc8p-1, -0x1.ac545d02d3a1fp-23, 0x1.44cf3p-1, 0x1.2848eeb0c03b5p-24 },
    { -0x1.7b5dfp-1, -0x1.13557d76f0ac8p-24, 0x1.57d69p-1, 0x1.a46764fd151bfp-24 },
    { -0x1.6a09ep-1, -0x1.99fcef32422ccp-23, 0x1.6a09ep-1, 0x1.99fcef32422ccp-23 },
    { -0x1.57d69p-1, -0x1.a46764fd151bfp-24, 0x1.7b5dfp-1, 0x1.13557d76f0ac8p-24 },
    { -0x1.44cf3p-1, -0x1.2848eeb0c03b5p-24, 0x1.8bc8p-1, 0x1.ac545d02d3a1fp-23 },
    { -0x1.30ff8p-1, 0x1.8f47e58f7e631p-28, 0x1.9b3ep-1, 0x1.1fce1d02cf11dp-23 },
    { -0x1.1c73bp-1, -0x1.cd73464364bbap-24, 0x1.a9b66p-1, 0x1.48750d1819f63p-24 },
    { -0x1.07388p-1, 0x1.9b740049a5a01p-23, 0x1.b7283p-1, 0x1.1465b8f643961p-23 },
    { -0x1.e2b5dp-2, -0x1.c037b1d8f06c5p-25, 0x1.c38b3p-1, -0x1.cfe849e5b82c6p-26 },
    { -0x1.b5d1p-2, -0x1.3c2b98056cd8bp-27, 0x1.ced7bp-1, -0x1.786711a1e7b6cp-26 },
    { -0x1.87de3p-2, 0x1.65455a74b9677p-24, 0x1.d906cp-1, -0x1.866b95ceba81ap-24 },
    { -0x1.58f9ap-2, -0x1.d6ac7f73f8409p-24, 0x1.e2121p-1, 0x1.3da1b92feb389p-27 },
    { -0x1.29406p-2, -0x1.76acf82d45ae5p-25, 0x1.e9f41p-1, 0x1.5b18b769760b2p-23 },
    { -0x1.f19f9p-3, -0x1.ec857c6abd211p-25, 0x1.f0a7fp-1, -0x1.1b73ca3569c29p-27 },
    { -0x1.8f8b8p-3, -0x1.e34d3055b25cdp-26, 0x1.f6298p-1, -0x1.80451a7ea9de9p-24 },
    { -0x1.2c81p-3, -0x1.ba3984e8898p-25, 0x1.fa755p-1, 0x1.fc22945a85f57p-23 },
    { -0x1.917a7p-4, 0x1.0f592f50789c6p-26, 0x1.fd88ep-1, -0x1.70bb6b6987df6p-23 },
    { -0x1.91f66p-5, 0x1.de44fd832257ap-30, 0x1.ff622p-1, -0x1.c8692821c57bcp-25 },
};

namespace {

// Inlined into each form below, the kernel with it: its lanes then stay in
// registers instead of passing through memory, and the loop runs a fifth
// faster.
[[gnu::always_inline]] inline void SinCosBatchOf(const double* hi, const double* lo, double* sinHi,
    double* sinLo, double* cosHi, double* cosLo, int n)
{
    // The body is a template on V so that the same arithmetic serves full groups of lanes and the
    // single arguments left at the end. With 4 lanes and n = 10, i is 0 and 4 for the groups, then
    // 8 and 9 one at a time. The pointers are captured by value and i is counted in elements, not
    // groups, so every array is addressed by the same i.
    ForEachLaneGroup(n, [=]<class V>(int i) {
        // Nothing here tests the range: each argument must already satisfy SinCosInLanes, since
        // the reduction is exact only there. Just below 2^16, n is about 1335088, which has 21
        // bits, and its product with a 31-bit part of pi/64 needs at most 52. One reduction and
        // one table row serve both functions: for x = 1, n is 20 and r about 0.01825, and row 20's
        // sine 0.8315 and cosine 0.5556 lead to 0.8415 and 0.5403.
        const TSinCosPairs<V> y = SinCosLanes(LoadPair<V>(hi, lo, i));
        // Both halves are stored unrounded, because the caller joins them into one extended real
        // and that should be the only rounding. The high half alone would be good to a double's 53
        // bits, short of the 64 an extended real carries. By now y is complete, so this group's
        // inputs are no longer needed.
        StorePair(y.Sin, sinHi, sinLo, i);
        // The cosine goes to its own two arrays at the same index, so element i of all four
        // outputs belongs to argument i.
        StorePair(y.Cos, cosHi, cosLo, i);
    });
}

// The loop compiled for AVX2 and for the baseline.
[[gnu::target("avx2"), gnu::flatten]] void SinCosBatchAvx2(const double* hi, const double* lo,
    double* sinHi, double* sinLo, double* cosHi, double* cosLo, int n)
{
    // The shared loop has no target attribute of its own; it becomes AVX2 code only by being
    // inlined here. The target names avx2 and not fma, which it doesn't imply. With fma allowed,
    // the compiler could fuse a product and a sum into one rounding, and the results could then
    // differ in their last bits from the baseline form and from SinCosLanes<double>.
    SinCosBatchOf(hi, lo, sinHi, sinLo, cosHi, cosLo, n);
}

// Without a target attribute this form uses only the instructions the rest of the build uses, so
// it can run wherever the program itself does. Flatten inlines the calls inside it, as in the AVX2
// form, so that the lanes aren't passed between functions.
[[gnu::flatten]] void SinCosBatchBaseline(const double* hi, const double* lo, double* sinHi,
    double* sinLo, double* cosHi, double* cosLo, int n)
{
    // Both forms must go on calling the same template. Arithmetic changed in just one of them
    // would make the results depend on the processor, while callers count on the same bits from
    // either.
    SinCosBatchOf(hi, lo, sinHi, sinLo, cosHi, cosLo, n);
}

} // namespace

// The processor is asked once per call, not per argument, so the choice costs little on a long
// batch. It has to come before any AVX2 code is entered, as those instructions fault on a
// processor without them. Both forms have the same signature, which lets the conditional yield a
// function pointer and the arguments be written once. The two input and four output arrays must
// each hold n doubles, and they need no special alignment: a batch may start one element into an
// array. No status is returned, so arguments outside the range have to be sorted out beforehand.
void SinCosBatch(const double* hi, const double* lo, double* sinHi, double* sinLo, double* cosHi,
    double* cosLo, int n)
{
    (LanesHaveAvx2() ? SinCosBatchAvx2 : SinCosBatchBaseline)(
        hi, lo, sinHi, sinLo, cosHi, cosLo, n);
}

/*
 * Supplies constant tables for exp, log, sine and cosine, and functions that take extended reals
 * needing special handling. LogFar and SinCosFar take the raw significand and exponent out of x,
 * bring them into the form that LogKernel and SinCosKernel accept and leave the final step to
 * those; the other arguments mostly go to the standard library. SinCosFar works in integers up to
 * the point where a whole number of steps of pi/64 and a signed fraction are known, then turns the
 * fraction into an angle held as two extended reals. No function keeps state between calls. The
 * bit access relies on long double being the 80-bit x87 format, stored low byte first.
 */
#include "ExtendedMath.h"

#include <bit>

// Entry j is 2^(j/128) in two parts: the nearest double, and what that rounding left, again as a
// double. The second part is at most 2^-53, half a unit of the first, and is negative where the
// first was rounded up: entry 64 is the square root of 2, with -0x1.bdd3413b26456p-54 to correct
// it. Indices 0 to 127 cover one doubling; 2 itself has no entry, since it is entry 0 with the
// next power of two. Entries are filled by position, so the order of the members of TExpSplit
// matters.
const TExpSplit ExpPowersOfTwo[128] = {
    { 0x1p+0, 0x0p+0 },
    { 0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54 },
    { 0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56 },
    { 0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54 },
    { 0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55 },
    { 0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55 },
    { 0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57 },
    { 0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54 },
    { 0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54 },
    { 0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54 },
    { 0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59 },
    { 0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57 },
    { 0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54 },
    { 0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58 },
    { 0x1.1429aaea92dep+0, -0x1.32fbf9af1369ep-54 },
    { 0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55 },
    { 0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55 },
    { 0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54 },
    { 0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55 },
    { 0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54 },
    { 0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54 },
    { 0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54 },
    { 0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55 },
    { 0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55 },
    { 0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54 },
    { 0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55 },
    { 0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55 },
    { 0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54 },
    { 0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55 },
    { 0x1.2b87fd0dad99p+0, -0x1.10adcd6381aa4p-59 },
    { 0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54 },
    { 0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56 },
    { 0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55 },
    { 0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55 },
    { 0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54 },
    { 0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55 },
    { 0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54 },
    { 0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54 },
    { 0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56 },
    { 0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54 },
    { 0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55 },
    { 0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54 },
    { 0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58 },
    { 0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55 },
    { 0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59 },
    { 0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54 },
    { 0x1.486a2b5c13cdp+0, 0x1.3c1a3b69062fp-56 },
    { 0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54 },
    { 0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56 },
    { 0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54 },
    { 0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54 },
    { 0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55 },
    { 0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55 },
    { 0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55 },
    { 0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54 },
    { 0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55 },
    { 0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54 },
    { 0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60 },
    { 0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54 },
    { 0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54 },
    { 0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54 },
    { 0x1.6434634ccc32p+0, -0x1.c483c759d8933p-55 },
    { 0x1.6623882552225p+0, -0x1.bb60987591c34p-54 },
    { 0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57 },
    { 0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54 },
    { 0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56 },
    { 0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57 },
    { 0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55 },
    { 0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55 },
    { 0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54 },
    { 0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54 },
    { 0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54 },
    { 0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55 },
    { 0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54 },
    { 0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56 },
    { 0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54 },
    { 0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54 },
    { 0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55 },
    { 0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54 },
    { 0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54 },
    { 0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54 },
    { 0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56 },
    { 0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55 },
    { 0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54 },
    { 0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57 },
    { 0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56 },
    { 0x1.97d829fde4e5p+0, -0x1.d185b7c1b85d1p-54 },
    { 0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54 },
    { 0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56 },
    { 0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56 },
    { 0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54 },
    { 0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54 },
    { 0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54 },
    { 0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54 },
    { 0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54 },
    { 0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cdp-55 },
    { 0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54 },
    { 0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54 },
    { 0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57 },
    { 0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54 },
    { 0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56 },
    { 0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54 },
    { 0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55 },
    { 0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54 },
    { 0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55 },
    { 0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54 },
    { 0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54 },
    { 0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56 },
    { 0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56 },
    { 0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55 },
    { 0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54 },
    { 0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54 },
    { 0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55 },
    { 0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54 },
    { 0x1.da9e603db3285p+0, 0x1.c2300696db532p-54 },
    { 0x1.dd321f301b46p+0, 0x1.2da5778f018c3p-54 },
    { 0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54 },
    { 0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54 },
    { 0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55 },
    { 0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54 },
    { 0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54 },
    { 0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54 },
    { 0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6bp-54 },
    { 0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54 },
    { 0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54 },
    { 0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54 },
    { 0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55 },
    { 0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57 },
};

// With c = 1 + i/128, the first column of entry i is a short value near 2^-63 / c, so an integer
// significand near c * 2^63 times it is near 1. The second is that product at c itself, less 1:
// entry 1 has 129/128 * 127/128 - 1 = -1/16384, or -0x1p-14. The last two sum to minus the
// logarithm of the first column times 2^63 up to entry 53, times 2^64 from entry 54, just above
// the square root of 2. The third is a multiple of 2^-50, the fourth the rest.
const TLogEntry LogTable[129] = {
    { 0x1p-63, 0x0p+0, -0x0p+0, 0x0p+0 },
    { 0x1.fcp-64, -0x1p-14, 0x1.010157588dep-7, 0x1.c4a33316a0be7p-53 },
    { 0x1.f8p-64, -0x1p-12, 0x1.02056589358p-6, 0x1.1d27c8e8416e7p-52 },
    { 0x1.f4p-64, -0x1.2p-11, 0x1.8492528c8cbp-6, -0x1.05d192d0619fap-52 },
    { 0x1.fp-64, -0x1p-10, 0x1.0415d89e7448p-5, -0x1.dc7f461c51594p-52 },
    { 0x1.ecp-64, -0x1.9p-10, 0x1.466aed42de4p-5, -0x1.67375bdfd284ep-53 },
    { 0x1.eap-64, 0x1.fp-10, 0x1.67c94f2d4bb8p-5, -0x1.3df7d8335f434p-52 },
    { 0x1.e6p-64, 0x1.28p-10, 0x1.aaef2d0fb11p-5, -0x1.f2e56225e8fa9p-56 },
    { 0x1.e2p-64, 0x1p-12, 0x1.eea31c006b88p-5, -0x1.13e4fc93b7b67p-55 },
    { 0x1.dep-64, -0x1.9p-11, 0x1.1973bd146558p-4, -0x1.92eab06cf4d5ap-52 },
    { 0x1.dap-64, -0x1.fp-10, 0x1.3bdf5a7d1ee8p-4, -0x1.bd0ad12589497p-52 },
    { 0x1.d8p-64, 0x1.2p-10, 0x1.4d3115d207ecp-4, -0x1.3a2582f4e1ef5p-52 },
    { 0x1.d4p-64, -0x1p-12, 0x1.700d30aeac1p-4, -0x1.f0b92b310966fp-52 },
    { 0x1.dp-64, -0x1.cp-10, 0x1.9335e5d59498p-4, 0x1.15c3abd47d99ap-53 },
    { 0x1.cep-64, 0x1.1p-10, 0x1.a4e7640b1bc4p-4, -0x1.0adae5101f213p-53 },
    { 0x1.cap-64, -0x1.5p-11, 0x1.c885801bc4b4p-4, -0x1.c971cd2a99664p-52 },
    { 0x1.c8p-64, 0x1p-9, 0x1.da727638446cp-4, -0x1.daff8163a334p-52 },
    { 0x1.c4p-64, 0x1p-14, 0x1.fe89139dbd58p-4, -0x1.a6b27d0857e4ep-52 },
    { 0x1.cp-64, -0x1p-9, 0x1.1178e8227e48p-3, -0x1.08731d2f80e35p-53 },
    { 0x1.bep-64, 0x1.ap-12, 0x1.1aa2b7e23f72p-3, 0x1.3c7221c4c9a21p-52 },
    { 0x1.bap-64, -0x1.ep-10, 0x1.2d1610c86814p-3, -0x1.8a4cd1f92d7cbp-53 },
    { 0x1.b8p-64, 0x1.8p-12, 0x1.365fcb015902p-3, -0x1.3a0afb9691aedp-52 },
    { 0x1.b4p-64, -0x1.1p-9, 0x1.4913d8333b56p-3, 0x1.bcaa7edb3c3b3p-56 },
    { 0x1.b2p-64, -0x1p-15, 0x1.527e5e4a1b58p-3, 0x1.9f472b4bee352p-52 },
    { 0x1.bp-64, 0x1p-9, 0x1.5bf406b543dcp-3, -0x1.c08fada2606fcp-52 },
    { 0x1.acp-64, -0x1.ap-11, 0x1.6f0128b756acp-3, -0x1.18de59c21e167p-53 },
    { 0x1.aap-64, 0x1.1p-10, 0x1.7898d85444c8p-3, -0x1.9841c2450c138p-52 },
    { 0x1.a6p-64, -0x1.f8p-10, 0x1.8beafeb38fe8p-3, 0x1.8556aa2da65e9p-52 },
    { 0x1.a4p-64, -0x1p-12, 0x1.95a5adcf7018p-3, -0x1.baf4ebe012171p-56 },
    { 0x1.a2p-64, 0x1.68p-10, 0x1.9f6c40708966p-3, 0x1.04d68658179ap-53 },
    { 0x1.9ep-64, -0x1.fp-10, 0x1.b31d8575bce4p-3, -0x1.ac6a75670d52ap-54 },
    { 0x1.9cp-64, -0x1.cp-12, 0x1.bd087383bd8ap-3, 0x1.a1dd355f6a517p-52 },
    { 0x1.9ap-64, 0x1p-10, 0x1.c6ffbc6f00f8p-3, -0x1.ec72c5962bd25p-52 },
    { 0x1.98p-64, 0x1.3p-9, 0x1.d1037f2655e8p-3, -0x1.29f9d6dbdb8e6p-53 },
    { 0x1.94p-64, -0x1.6p-10, 0x1.e530effe7102p-3, -0x1.bdbb13f7c179fp-52 },
    { 0x1.92p-64, -0x1.4p-13, 0x1.ef5ade4dcffep-3, 0x1.77baa6911c7bbp-53 },
    { 0x1.9p-64, 0x1p-10, 0x1.f991c6cb3b38p-3, -0x1.a099af99067f6p-53 },
    { 0x1.8ep-64, 0x1.0cp-9, 0x1.01eae5626c69p-2, 0x1.ee7d6f42d6cd2p-55 },
    { 0x1.8ap-64, -0x1.08p-9, 0x1.0c42d676162ep-2, 0x1.88b163ceae88fp-53 },
    { 0x1.88p-64, -0x1.2p-10, 0x1.1178e8227e48p-2, -0x1.08731d2f80e35p-52 },
    { 0x1.86p-64, -0x1p-12, 0x1.16b5ccbacfb7p-2, 0x1.acdf7a5168127p-53 },
    { 0x1.84p-64, 0x1.2p-11, 0x1.1bf99635a6b9p-2, 0x1.376a8a3dedb6fp-52 },
    { 0x1.82p-64, 0x1.5p-10, 0x1.214456d0eb8dp-2, 0x1.0fbd748d75d3p-52 },
    { 0x1.8p-64, 0x1p-9, 0x1.269621134db9p-2, 0x1.3c1df5bb3b605p-53 },
    { 0x1.7ep-64, 0x1.5p-9, 0x1.2bef07cdc935p-2, 0x1.cfa4a5004f3efp-53 },
    { 0x1.7ap-64, -0x1.1cp-9, 0x1.36b6776be111p-2, 0x1.bb36c3c5df1eap-52 },
    { 0x1.78p-64, -0x1.cp-10, 0x1.3c2527733318p-2, 0x1.daa5b035eae27p-53 },
    { 0x1.76p-64, -0x1.58p-10, 0x1.419b423d5e8cp-2, 0x1.c86dd921c139dp-52 },
    { 0x1.74p-64, -0x1p-10, 0x1.4718dc271c42p-2, -0x1.3e704b3eb3a91p-52 },
    { 0x1.72p-64, -0x1.7p-11, 0x1.4c9e09e172c4p-2, -0x1.0448d856c51e9p-52 },
    { 0x1.7p-64, -0x1p-11, 0x1.522ae0738a3dp-2, 0x1.f3840b263acb4p-52 },
    { 0x1.6ep-64, -0x1.6p-12, 0x1.57bf753c8d2p-2, -0x1.4848468afc45bp-52 },
    { 0x1.6cp-64, -0x1p-12, 0x1.5d5bddf595f3p-2, -0x1.6541148cbb8a2p-56 },
    { 0x1.6ap-64, -0x1.cp-13, 0x1.630030b3aac5p-2, -0x1.b11f398d70003p-52 },
    { 0x1.68p-64, -0x1p-12, -0x1.5d1bdbf5809dp-2, 0x1.6bdc9c7c23802p-52 },
    { 0x1.66p-64, -0x1.6p-12, -0x1.5767717455a7p-2, 0x1.d5b2a49af933fp-53 },
    { 0x1.64p-64, -0x1p-11, -0x1.51aad872df83p-2, 0x1.7b1b614f982a8p-53 },
    { 0x1.62p-64, -0x1.7p-11, -0x1.4be5f957778ap-2, -0x1.b6993293edfb1p-55 },
    { 0x1.6p-64, -0x1p-10, -0x1.4618bc21c5ecp-2, -0x1.3e85bd9bd99e4p-53 },
    { 0x1.5ep-64, -0x1.58p-10, -0x1.404308686a7ep-2, -0x1.de86093efa632p-53 },
    { 0x1.5cp-64, -0x1.cp-10, -0x1.3a64c556945fp-2, 0x1.8e34328ca2fccp-52 },
    { 0x1.5ap-64, -0x1.1cp-9, -0x1.347dd9a987d5p-2, -0x1.359159d3fb73p-52 },
    { 0x1.58p-64, -0x1.6p-9, -0x1.2e8e2bae11d3p-2, -0x1.385992350a103p-55 },
    { 0x1.58p-64, 0x1.5p-9, -0x1.2e8e2bae11d3p-2, -0x1.385992350a103p-55 },
    { 0x1.56p-64, 0x1p-9, -0x1.2895a13de86ap-2, -0x1.af5a49827e082p-53 },
    { 0x1.54p-64, 0x1.5p-10, -0x1.22941fbcf796p-2, -0x1.6890a14f69d75p-52 },
    { 0x1.52p-64, 0x1.2p-11, -0x1.1c898c1699ap-2, 0x1.410e5c62aff1cp-52 },
    { 0x1.5p-64, -0x1p-12, -0x1.1675cababa61p-2, 0x1.fc63382a8ef92p-54 },
    { 0x1.4ep-64, -0x1.2p-10, -0x1.1058bf9ae4adp-2, -0x1.4627e82ad32ccp-52 },
    { 0x1.4cp-64, -0x1.08p-9, -0x1.0a324e27390ep-2, -0x1.afb9fbd00c38p-53 },
    { 0x1.4ap-64, -0x1.88p-9, -0x1.0402594b4d04p-2, -0x1.b5c4f7a16bf75p-55 },
    { 0x1.4ap-64, 0x1.0cp-9, -0x1.0402594b4d04p-2, -0x1.b5c4f7a16bf75p-55 },
    { 0x1.48p-64, 0x1p-10, -0x1.fb9186d5e3e2p-3, -0x1.51aaa8cd86f2ap-52 },
    { 0x1.46p-64, -0x1.4p-13, -0x1.ef0adcbdc594p-3, 0x1.35bce435791fp-52 },
    { 0x1.44p-64, -0x1.6p-10, -0x1.e27076e2af2ep-3, -0x1.7a7aa1fff87fap-53 },
    { 0x1.42p-64, -0x1.54p-9, -0x1.d5c216b4fbbap-3, 0x1.d48dde5340d96p-52 },
    { 0x1.42p-64, 0x1.3p-9, -0x1.d5c216b4fbbap-3, 0x1.d48dde5340d96p-52 },
    { 0x1.4p-64, 0x1p-10, -0x1.c8ff7c79a9a2p-3, -0x1.ac25d81ef2ffcp-55 },
    { 0x1.3ep-64, -0x1.cp-12, -0x1.bc286742d8cep-3, 0x1.3ac0c62ede3c3p-52 },
    { 0x1.3cp-64, -0x1.fp-10, -0x1.af3c94e80cp-3, 0x1.a4e633fcd9066p-52 },
    { 0x1.3cp-64, 0x1.8p-9, -0x1.af3c94e80cp-3, 0x1.a4e633fcd9066p-52 },
    { 0x1.3ap-64, 0x1.68p-10, -0x1.a23bc1fe2b56p-3, -0x1.8c9b88d83d4ccp-54 },
    { 0x1.38p-64, -0x1p-12, -0x1.9525a9cf456cp-3, 0x1.7137d9f158e8fp-52 },
    { 0x1.36p-64, -0x1.f8p-10, -0x1.87fa06520c92p-3, 0x1.edfbfedfd046dp-52 },
    { 0x1.36p-64, 0x1.7p-9, -0x1.87fa06520c92p-3, 0x1.edfbfedfd046dp-52 },
    { 0x1.34p-64, 0x1.1p-10, -0x1.7ab890210d9p-3, -0x1.237c6d65ad40cp-52 },
    { 0x1.32p-64, -0x1.ap-11, -0x1.6d60fe719d22p-3, 0x1.b955c4d1d9a2fp-54 },
    { 0x1.3p-64, -0x1.6p-9, -0x1.5ff3070a793ep-3, 0x1.86f183bebf1bep-52 },
    { 0x1.3p-64, 0x1p-9, -0x1.5ff3070a793ep-3, 0x1.86f183bebf1bep-52 },
    { 0x1.2ep-64, -0x1p-15, -0x1.526e5e3a1b44p-3, 0x1.0ba37fc52386ap-52 },
    { 0x1.2cp-64, -0x1.1p-9, -0x1.44d2b6ccb7d2p-3, 0x1.982c26af0781ep-55 },
    { 0x1.2cp-64, 0x1.48p-9, -0x1.44d2b6ccb7d2p-3, 0x1.982c26af0781ep-55 },
    { 0x1.2ap-64, 0x1.8p-12, -0x1.371fc201e8f8p-3, 0x1.78864d275439ep-52 },
    { 0x1.28p-64, -0x1.ep-10, -0x1.29552f81ff52p-3, -0x1.a602ee3880fb8p-54 },
    { 0x1.28p-64, 0x1.6p-9, -0x1.29552f81ff52p-3, -0x1.a602ee3880fb8p-54 },
    { 0x1.26p-64, 0x1.ap-12, -0x1.1b72ad52f67ap-3, -0x1.483023472cd74p-58 },
    { 0x1.24p-64, -0x1p-9, -0x1.0d77e7cd08e6p-3, 0x1.a65a23a16fcf5p-53 },
    { 0x1.24p-64, 0x1.48p-9, -0x1.0d77e7cd08e6p-3, 0x1.a65a23a16fcf5p-53 },
    { 0x1.22p-64, 0x1p-14, -0x1.fec9131dbeacp-4, 0x1.55746b9981b37p-54 },
    { 0x1.2p-64, -0x1.4p-9, -0x1.e27076e2af3p-4, 0x1.a161578001e01p-52 },
    { 0x1.2p-64, 0x1p-9, -0x1.e27076e2af3p-4, 0x1.a161578001e01p-52 },
    { 0x1.1ep-64, -0x1.5p-11, -0x1.c5e548f5bc74p-4, -0x1.8aeb0bf7c0b0ep-55 },
    { 0x1.1cp-64, -0x1.bp-9, -0x1.a926d3a4ad58p-4, 0x1.c9af42dd563c5p-52 },
    { 0x1.1cp-64, 0x1.1p-10, -0x1.a926d3a4ad58p-4, 0x1.c9af42dd563c5p-52 },
    { 0x1.1ap-64, -0x1.cp-10, -0x1.8c345d6319b4p-4, 0x1.f0a534bd59a12p-52 },
    { 0x1.1ap-64, 0x1.54p-9, -0x1.8c345d6319b4p-4, 0x1.f0a534bd59a12p-52 },
    { 0x1.18p-64, -0x1p-12, -0x1.6f0d28ae56b4p-4, -0x1.737c93373da33p-53 },
    { 0x1.16p-64, -0x1.9cp-9, -0x1.51b073f06184p-4, 0x1.2db0e32f2ba0ep-57 },
    { 0x1.16p-64, 0x1.2p-10, -0x1.51b073f06184p-4, 0x1.2db0e32f2ba0ep-57 },
    { 0x1.14p-64, -0x1.fp-10, -0x1.341d7961bd1cp-4, -0x1.092998376104dp-52 },
    { 0x1.14p-64, 0x1.3p-9, -0x1.341d7961bd1cp-4, -0x1.092998376104dp-52 },
    { 0x1.12p-64, -0x1.9p-11, -0x1.16536eea37bp-4, 0x1.f179da3e8c22dp-52 },
    { 0x1.12p-64, 0x1.cp-9, -0x1.16536eea37bp-4, 0x1.f179da3e8c22dp-52 },
    { 0x1.1p-64, 0x1p-12, -0x1.f0a30c011628p-5, -0x1.330be64b8b776p-52 },
    { 0x1.0ep-64, -0x1.88p-9, -0x1.b42dd7119718p-5, -0x1.f61468a63ecfbp-52 },
    { 0x1.0ep-64, 0x1.28p-10, -0x1.b42dd7119718p-5, -0x1.f61468a63ecfbp-52 },
    { 0x1.0cp-64, -0x1.2p-9, -0x1.77458f632ddp-5, 0x1.dce586af08dadp-56 },
    { 0x1.0cp-64, 0x1.fp-10, -0x1.77458f632ddp-5, 0x1.dce586af08dadp-56 },
    { 0x1.0ap-64, -0x1.9p-10, -0x1.39e87b9febd8p-5, 0x1.02b7f526feaa3p-52 },
    { 0x1.0ap-64, 0x1.4cp-9, -0x1.39e87b9febd8p-5, 0x1.02b7f526feaa3p-52 },
    { 0x1.08p-64, -0x1p-10, -0x1.f829b0e7833p-6, -0x1.33e3f04f1ef23p-60 },
    { 0x1.08p-64, 0x1.9p-9, -0x1.f829b0e7833p-6, -0x1.33e3f04f1ef23p-60 },
    { 0x1.06p-64, -0x1.2p-11, -0x1.7b91b07d5b1p-6, -0x1.aa927f54c716cp-54 },
    { 0x1.06p-64, 0x1.c4p-9, -0x1.7b91b07d5b1p-6, -0x1.aa927f54c716cp-54 },
    { 0x1.04p-64, -0x1p-12, -0x1.fc0a8b0fc04p-7, 0x1.c3061258b2c85p-55 },
    { 0x1.04p-64, 0x1.e8p-9, -0x1.fc0a8b0fc04p-7, 0x1.c3061258b2c85p-55 },
    { 0x1.02p-64, -0x1p-14, -0x1.fe02a6b1068p-8, 0x1.dc0f225bf1b89p-54 },
    { 0x1.02p-64, 0x1.fcp-9, -0x1.fe02a6b1068p-8, 0x1.dc0f225bf1b89p-54 },
    { 0x1p-64, 0x0p+0, -0x0p+0, 0x0p+0 },
};

// Entry j holds the sine and then the cosine of j * pi/64, each as a head of at most 32
// significant bits and a double with the rest. The product of a head and another 32-bit number is
// therefore exact in a 64-bit significand. The 128 entries make one full turn, so an index counts
// modulo 128. Quarter turns are exact: entry 32 is (1, 0), entry 64 is (0, -1) and entry 96 is
// (-1, 0). In entry 16 both heads are 0x1.6a09e668p-1, rounded up, so both rests are negative.
const TTrigEntry TrigTable[128] = {
    { 0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0 },
    { 0x1.91f65f1p-5, 0x1.bb027cdda85e5p-38, 0x1.ff621e38p-1, -0x1.a4a08715ef0b9p-35 },
    { 0x1.917a6bc2p-4, 0x1.36857c3b1ce5bp-37, 0x1.fd88da3ep-1, -0x1.db5b4c3efb1bcp-34 },
    { 0x1.2c8106e8p-3, 0x1.cc27444c002a2p-36, 0x1.fa7557fp-1, 0x1.14a2d42fab9afp-34 },
    { 0x1.8f8b83c6p-3, 0x1.34c156c97323p-36, 0x1.f6297dp-1, -0x1.1469faa77a357p-34 },
    { 0x1.f19f97b2p-3, 0x1.5f1aaf48443b9p-39, 0x1.f0a7efbap-1, -0x1.b9e51ab4e148ep-34 },
    { 0x1.294062eep-2, -0x1.4c1f4ae946d16p-35, 0x1.e9f4156cp-1, 0x1.8b769760b1e2ep-35 },
    { 0x1.58f9a75ap-2, 0x1.63fb9fc2047e5p-35, 0x1.e212105p-1, -0x1.2f23680a63b61p-34 },
    { 0x1.87de2a6ap-2, 0x1.d52c5a34c48b1p-35, 0x1.d906bcf4p-1, -0x1.ae573aea067bfp-34 },
    { 0x1.b5d1009ep-2, 0x1.5cc02b66c5973p-38, 0x1.ced7af44p-1, -0x1.9c46879edaed7p-36 },
    { 0x1.e2b5d38p-2, 0x1.bd8ec78362475p-36, 0x1.c38b2f18p-1, 0x1.7b61a47d3a2a1p-38 },
    { 0x1.07387992p-1, 0x1.7ff6cb4bfd797p-36, 0x1.b7283452p-1, -0x1.a4709bc69f325p-35 },
    { 0x1.1c73b39ap-1, 0x1.cd190d92ee934p-34, 0x1.a9b6629p-1, 0x1.d4346067d8c3ap-34 },
    { 0x1.30ff7fcep-1, 0x1.7034e10339d91p-37, 0x1.9b3e048p-1, -0x1.8f17e98771434p-34 },
    { 0x1.44cf325p-1, 0x1.23bac300ed45ap-34, 0x1.8bc806b2p-1, -0x1.5d17e962f0977p-34 },
    { 0x1.57d69348p-1, 0x1.9d93f4546fb37p-34, 0x1.7b5df226p-1, 0x1.55f5dbc2b214dp-34 },
    { 0x1.6a09e668p-1, -0x1.8866dee9a09d9p-38, 0x1.6a09e668p-1, -0x1.8866dee9a09d9p-38 },
    { 0x1.7b5df226p-1, 0x1.55f5dbc2b214dp-34, 0x1.57d69348p-1, 0x1.9d93f4546fb37p-34 },
    { 0x1.8bc806b2p-1, -0x1.5d17e962f0977p-34, 0x1.44cf325p-1, 0x1.23bac300ed45ap-34 },
    { 0x1.9b3e048p-1, -0x1.8f17e98771434p-34, 0x1.30ff7fcep-1, 0x1.7034e10339d91p-37 },
    { 0x1.a9b6629p-1, 0x1.d4346067d8c3ap-34, 0x1.1c73b39ap-1, 0x1.cd190d92ee934p-34 },
    { 0x1.b7283452p-1, -0x1.a4709bc69f325p-35, 0x1.07387992p-1, 0x1.7ff6cb4bfd797p-36 },
    { 0x1.c38b2f18p-1, 0x1.7b61a47d3a2a1p-38, 0x1.e2b5d38p-2, 0x1.bd8ec78362475p-36 },
    { 0x1.ced7af44p-1, -0x1.9c46879edaed7p-36, 0x1.b5d1009ep-2, 0x1.5cc02b66c5973p-38 },
    { 0x1.d906bcf4p-1, -0x1.ae573aea067bfp-34, 0x1.87de2a6ap-2, 0x1.d52c5a34c48b1p-35 },
    { 0x1.e212105p-1, -0x1.2f23680a63b61p-34, 0x1.58f9a75ap-2, 0x1.63fb9fc2047e5p-35 },
    { 0x1.e9f4156cp-1, 0x1.8b769760b1e2ep-35, 0x1.294062eep-2, -0x1.4c1f4ae946d16p-35 },
    { 0x1.f0a7efbap-1, -0x1.b9e51ab4e148ep-34, 0x1.f19f97b2p-3, 0x1.5f1aaf48443b9p-39 },
    { 0x1.f6297dp-1, -0x1.1469faa77a357p-34, 0x1.8f8b83c6p-3, 0x1.34c156c97323p-36 },
    { 0x1.fa7557fp-1, 0x1.14a2d42fab9afp-34, 0x1.2c8106e8p-3, 0x1.cc27444c002a2p-36 },
    { 0x1.fd88da3ep-1, -0x1.db5b4c3efb1bcp-34, 0x1.917a6bc2p-4, 0x1.36857c3b1ce5bp-37 },
    { 0x1.ff621e38p-1, -0x1.a4a08715ef0b9p-35, 0x1.91f65f1p-5, 0x1.bb027cdda85e5p-38 },
    { 0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0 },
    { 0x1.ff621e38p-1, -0x1.a4a08715ef0b9p-35, -0x1.91f65f1p-5, -0x1.bb027cdda85e5p-38 },
    { 0x1.fd88da3ep-1, -0x1.db5b4c3efb1bcp-34, -0x1.917a6bc2p-4, -0x1.36857c3b1ce5bp-37 },
    { 0x1.fa7557fp-1, 0x1.14a2d42fab9afp-34, -0x1.2c8106e8p-3, -0x1.cc27444c002a2p-36 },
    { 0x1.f6297dp-1, -0x1.1469faa77a357p-34, -0x1.8f8b83c6p-3, -0x1.34c156c97323p-36 },
    { 0x1.f0a7efbap-1, -0x1.b9e51ab4e148ep-34, -0x1.f19f97b2p-3, -0x1.5f1aaf48443b9p-39 },
    { 0x1.e9f4156cp-1, 0x1.8b769760b1e2ep-35, -0x1.294062eep-2, 0x1.4c1f4ae946d16p-35 },
    { 0x1.e212105p-1, -0x1.2f23680a63b61p-34, -0x1.58f9a75ap-2, -0x1.63fb9fc2047e5p-35 },
    { 0x1.d906bcf4p-1, -0x1.ae573aea067bfp-34, -0x1.87de2a6ap-2, -0x1.d52c5a34c48b1p-35 },
    { 0x1.ced7af44p-1, -0x1.9c46879edaed7p-36, -0x1.b5d1009ep-2, -0x1.5cc02b66c5973p-38 },
    { 0x1.c38b2f18p-1, 0x1.7b61a47d3a2a1p-38, -0x1.e2b5d38p-2, -0x1.bd8ec78362475p-36 },
    { 0x1.b7283452p-1, -0x1.a4709bc69f325p-35, -0x1.07387992p-1, -0x1.7ff6cb4bfd797p-36 },
    { 0x1.a9b6629p-1, 0x1.d4346067d8c3ap-34, -0x1.1c73b39ap-1, -0x1.cd190d92ee934p-34 },
    { 0x1.9b3e048p-1, -0x1.8f17e98771434p-34, -0x1.30ff7fcep-1, -0x1.7034e10339d91p-37 },
    { 0x1.8bc806b2p-1, -0x1.5d17e962f0977p-34, -0x1.44cf325p-1, -0x1.23bac300ed45ap-34 },
    { 0x1.7b5df226p-1, 0x1.55f5dbc2b214dp-34, -0x1.57d69348p-1, -0x1.9d93f4546fb37p-34 },
    { 0x1.6a09e668p-1, -0x1.8866dee9a09d9p-38, -0x1.6a09e668p-1, 0x1.8866dee9a09d9p-38 },
    { 0x1.57d69348p-1, 0x1.9d93f4546fb37p-34, -0x1.7b5df226p-1, -0x1.55f5dbc2b214dp-34 },
    { 0x1.44cf325p-1, 0x1.23bac300ed45ap-34, -0x1.8bc806b2p-1, 0x1.5d17e962f0977p-34 },
    { 0x1.30ff7fcep-1, 0x1.7034e10339d91p-37, -0x1.9b3e048p-1, 0x1.8f17e98771434p-34 },
    { 0x1.1c73b39ap-1, 0x1.cd190d92ee934p-34, -0x1.a9b6629p-1, -0x1.d4346067d8c3ap-34 },
    { 0x1.07387992p-1, 0x1.7ff6cb4bfd797p-36, -0x1.b7283452p-1, 0x1.a4709bc69f325p-35 },
    { 0x1.e2b5d38p-2, 0x1.bd8ec78362475p-36, -0x1.c38b2f18p-1, -0x1.7b61a47d3a2a1p-38 },
    { 0x1.b5d1009ep-2, 0x1.5cc02b66c5973p-38, -0x1.ced7af44p-1, 0x1.9c46879edaed7p-36 },
    { 0x1.87de2a6ap-2, 0x1.d52c5a34c48b1p-35, -0x1.d906bcf4p-1, 0x1.ae573aea067bfp-34 },
    { 0x1.58f9a75ap-2, 0x1.63fb9fc2047e5p-35, -0x1.e212105p-1, 0x1.2f23680a63b61p-34 },
    { 0x1.294062eep-2, -0x1.4c1f4ae946d16p-35, -0x1.e9f4156cp-1, -0x1.8b769760b1e2ep-35 },
    { 0x1.f19f97b2p-3, 0x1.5f1aaf48443b9p-39, -0x1.f0a7efbap-1, 0x1.b9e51ab4e148ep-34 },
    { 0x1.8f8b83c6p-3, 0x1.34c156c97323p-36, -0x1.f6297dp-1, 0x1.1469faa77a357p-34 },
    { 0x1.2c8106e8p-3, 0x1.cc27444c002a2p-36, -0x1.fa7557fp-1, -0x1.14a2d42fab9afp-34 },
    { 0x1.917a6bc2p-4, 0x1.36857c3b1ce5bp-37, -0x1.fd88da3ep-1, 0x1.db5b4c3efb1bcp-34 },
    { 0x1.91f65f1p-5, 0x1.bb027cdda85e5p-38, -0x1.ff621e38p-1, 0x1.a4a08715ef0b9p-35 },
    { 0x0p+0, 0x0p+0, -0x1p+0, 0x0p+0 },
    { -0x1.91f65f1p-5, -0x1.bb027cdda85e5p-38, -0x1.ff621e38p-1, 0x1.a4a08715ef0b9p-35 },
    { -0x1.917a6bc2p-4, -0x1.36857c3b1ce5bp-37, -0x1.fd88da3ep-1, 0x1.db5b4c3efb1bcp-34 },
    { -0x1.2c8106e8p-3, -0x1.cc27444c002a2p-36, -0x1.fa7557fp-1, -0x1.14a2d42fab9afp-34 },
    { -0x1.8f8b83c6p-3, -0x1.34c156c97323p-36, -0x1.f6297dp-1, 0x1.1469faa77a357p-34 },
    { -0x1.f19f97b2p-3, -0x1.5f1aaf48443b9p-39, -0x1.f0a7efbap-1, 0x1.b9e51ab4e148ep-34 },
    { -0x1.294062eep-2, 0x1.4c1f4ae946d16p-35, -0x1.e9f4156cp-1, -0x1.8b769760b1e2ep-35 },
    { -0x1.58f9a75ap-2, -0x1.63fb9fc2047e5p-35, -0x1.e212105p-1, 0x1.2f23680a63b61p-34 },
    { -0x1.87de2a6ap-2, -0x1.d52c5a34c48b1p-35, -0x1.d906bcf4p-1, 0x1.ae573aea067bfp-34 },
    { -0x1.b5d1009ep-2, -0x1.5cc02b66c5973p-38, -0x1.ced7af44p-1, 0x1.9c46879edaed7p-36 },
    { -0x1.e2b5d38p-2, -0x1.bd8ec78362475p-36, -0x1.c38b2f18p-1, -0x1.7b61a47d3a2a1p-38 },
    { -0x1.07387992p-1, -0x1.7ff6cb4bfd797p-36, -0x1.b7283452p-1, 0x1.a4709bc69f325p-35 },
    { -0x1.1c73b39ap-1, -0x1.cd190d92ee934p-34, -0x1.a9b6629p-1, -0x1.d4346067d8c3ap-34 },
    { -0x1.30ff7fcep-1, -0x1.7034e10339d91p-37, -0x1.9b3e048p-1, 0x1.8f17e98771434p-34 },
    { -0x1.44cf325p-1, -0x1.23bac300ed45ap-34, -0x1.8bc806b2p-1, 0x1.5d17e962f0977p-34 },
    { -0x1.57d69348p-1, -0x1.9d93f4546fb37p-34, -0x1.7b5df226p-1, -0x1.55f5dbc2b214dp-34 },
    { -0x1.6a09e668p-1, 0x1.8866dee9a09d9p-38, -0x1.6a09e668p-1, 0x1.8866dee9a09d9p-38 },
    { -0x1.7b5df226p-1, -0x1.55f5dbc2b214dp-34, -0x1.57d69348p-1, -0x1.9d93f4546fb37p-34 },
    { -0x1.8bc806b2p-1, 0x1.5d17e962f0977p-34, -0x1.44cf325p-1, -0x1.23bac300ed45ap-34 },
    { -0x1.9b3e048p-1, 0x1.8f17e98771434p-34, -0x1.30ff7fcep-1, -0x1.7034e10339d91p-37 },
    { -0x1.a9b6629p-1, -0x1.d4346067d8c3ap-34, -0x1.1c73b39ap-1, -0x1.cd190d92ee934p-34 },
    { -0x1.b7283452p-1, 0x1.a4709bc69f325p-35, -0x1.07387992p-1, -0x1.7ff6cb4bfd797p-36 },
    { -0x1.c38b2f18p-1, -0x1.7b61a47d3a2a1p-38, -0x1.e2b5d38p-2, -0x1.bd8ec78362475p-36 },
    { -0x1.ced7af44p-1, 0x1.9c46879edaed7p-36, -0x1.b5d1009ep-2, -0x1.5cc02b66c5973p-38 },
    { -0x1.d906bcf4p-1, 0x1.ae573aea067bfp-34, -0x1.87de2a6ap-2, -0x1.d52c5a34c48b1p-35 },
    { -0x1.e212105p-1, 0x1.2f23680a63b61p-34, -0x1.58f9a75ap-2, -0x1.63fb9fc2047e5p-35 },
    { -0x1.e9f4156cp-1, -0x1.8b769760b1e2ep-35, -0x1.294062eep-2, 0x1.4c1f4ae946d16p-35 },
    { -0x1.f0a7efbap-1, 0x1.b9e51ab4e148ep-34, -0x1.f19f97b2p-3, -0x1.5f1aaf48443b9p-39 },
    { -0x1.f6297dp-1, 0x1.1469faa77a357p-34, -0x1.8f8b83c6p-3, -0x1.34c156c97323p-36 },
    { -0x1.fa7557fp-1, -0x1.14a2d42fab9afp-34, -0x1.2c8106e8p-3, -0x1.cc27444c002a2p-36 },
    { -0x1.fd88da3ep-1, 0x1.db5b4c3efb1bcp-34, -0x1.917a6bc2p-4, -0x1.36857c3b1ce5bp-37 },
    { -0x1.ff621e38p-1, 0x1.a4a08715ef0b9p-35, -0x1.91f65f1p-5, -0x1.bb027cdda85e5p-38 },
    { -0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0 },
    { -0x1.ff621e38p-1, 0x1.a4a08715ef0b9p-35, 0x1.91f65f1p-5, 0x1.bb027cdda85e5p-38 },
    { -0x1.fd88da3ep-1, 0x1.db5b4c3efb1bcp-34, 0x1.917a6bc2p-4, 0x1.36857c3b1ce5bp-37 },
    { -0x1.fa7557fp-1, -0x1.14a2d42fab9afp-34, 0x1.2c8106e8p-3, 0x1.cc27444c002a2p-36 },
    { -0x1.f6297dp-1, 0x1.1469faa77a357p-34, 0x1.8f8b83c6p-3, 0x1.34c156c97323p-36 },
    { -0x1.f0a7efbap-1, 0x1.b9e51ab4e148ep-34, 0x1.f19f97b2p-3, 0x1.5f1aaf48443b9p-39 },
    { -0x1.e9f4156cp-1, -0x1.8b769760b1e2ep-35, 0x1.294062eep-2, -0x1.4c1f4ae946d16p-35 },
    { -0x1.e212105p-1, 0x1.2f23680a63b61p-34, 0x1.58f9a75ap-2, 0x1.63fb9fc2047e5p-35 },
    { -0x1.d906bcf4p-1, 0x1.ae573aea067bfp-34, 0x1.87de2a6ap-2, 0x1.d52c5a34c48b1p-35 },
    { -0x1.ced7af44p-1, 0x1.9c46879edaed7p-36, 0x1.b5d1009ep-2, 0x1.5cc02b66c5973p-38 },
    { -0x1.c38b2f18p-1, -0x1.7b61a47d3a2a1p-38, 0x1.e2b5d38p-2, 0x1.bd8ec78362475p-36 },
    { -0x1.b7283452p-1, 0x1.a4709bc69f325p-35, 0x1.07387992p-1, 0x1.7ff6cb4bfd797p-36 },
    { -0x1.a9b6629p-1, -0x1.d4346067d8c3ap-34, 0x1.1c73b39ap-1, 0x1.cd190d92ee934p-34 },
    { -0x1.9b3e048p-1, 0x1.8f17e98771434p-34, 0x1.30ff7fcep-1, 0x1.7034e10339d91p-37 },
    { -0x1.8bc806b2p-1, 0x1.5d17e962f0977p-34, 0x1.44cf325p-1, 0x1.23bac300ed45ap-34 },
    { -0x1.7b5df226p-1, -0x1.55f5dbc2b214dp-34, 0x1.57d69348p-1, 0x1.9d93f4546fb37p-34 },
    { -0x1.6a09e668p-1, 0x1.8866dee9a09d9p-38, 0x1.6a09e668p-1, -0x1.8866dee9a09d9p-38 },
    { -0x1.57d69348p-1, -0x1.9d93f4546fb37p-34, 0x1.7b5df226p-1, 0x1.55f5dbc2b214dp-34 },
    { -0x1.44cf325p-1, -0x1.23bac300ed45ap-34, 0x1.8bc806b2p-1, -0x1.5d17e962f0977p-34 },
    { -0x1.30ff7fcep-1, -0x1.7034e10339d91p-37, 0x1.9b3e048p-1, -0x1.8f17e98771434p-34 },
    { -0x1.1c73b39ap-1, -0x1.cd190d92ee934p-34, 0x1.a9b6629p-1, 0x1.d4346067d8c3ap-34 },
    { -0x1.07387992p-1, -0x1.7ff6cb4bfd797p-36, 0x1.b7283452p-1, -0x1.a4709bc69f325p-35 },
    { -0x1.e2b5d38p-2, -0x1.bd8ec78362475p-36, 0x1.c38b2f18p-1, 0x1.7b61a47d3a2a1p-38 },
    { -0x1.b5d1009ep-2, -0x1.5cc02b66c5973p-38, 0x1.ced7af44p-1, -0x1.9c46879edaed7p-36 },
    { -0x1.87de2a6ap-2, -0x1.d52c5a34c48b1p-35, 0x1.d906bcf4p-1, -0x1.ae573aea067bfp-34 },
    { -0x1.58f9a75ap-2, -0x1.63fb9fc2047e5p-35, 0x1.e212105p-1, -0x1.2f23680a63b61p-34 },
    { -0x1.294062eep-2, 0x1.4c1f4ae946d16p-35, 0x1.e9f4156cp-1, 0x1.8b769760b1e2ep-35 },
    { -0x1.f19f97b2p-3, -0x1.5f1aaf48443b9p-39, 0x1.f0a7efbap-1, -0x1.b9e51ab4e148ep-34 },
    { -0x1.8f8b83c6p-3, -0x1.34c156c97323p-36, 0x1.f6297dp-1, -0x1.1469faa77a357p-34 },
    { -0x1.2c8106e8p-3, -0x1.cc27444c002a2p-36, 0x1.fa7557fp-1, 0x1.14a2d42fab9afp-34 },
    { -0x1.917a6bc2p-4, -0x1.36857c3b1ce5bp-37, 0x1.fd88da3ep-1, -0x1.db5b4c3efb1bcp-34 },
    { -0x1.91f65f1p-5, -0x1.bb027cdda85e5p-38, 0x1.ff621e38p-1, -0x1.a4a08715ef0b9p-35 },
};

// The leading 320 bits of 64/pi, highest word first. As one integer U they stand for U * 2^-315:
// 64/pi is about 20.37, between 2^4 and 2^5, and the top bit of U is worth 2^319 * 2^-315 = 2^4.
// Ending the expansion here makes U too small by less than 1, so its product with a 64-bit
// significand is too small by less than 2^64.
const std::uint64_t TrigInvStepBits[5] = {
    0xa2f9836e4e441529u,
    0xfc2757d1f534ddc0u,
    0xdb6295993c439041u,
    0xfe5163abdebbc561u,
    0xb7246e3a424dd2e0u,
};

// Leaves x to the library whole, including the cases with no finite answer: NaN stays NaN, minus
// infinity gives 0, and plus infinity or a large x such as 12000 gives infinity.
long double ExpFar(long double x)
{
    return std::exp(x);
}

// Gives y * 2^m without ever forming 2^m as a number, which matters at the ends of the range: with
// y = 1.5 and m = -16400 the factor lies below the smallest normal number, 2^-16382, yet the
// result comes out as a denormal. Rounding happens once, and only if the result is too small to
// keep all its bits.
long double ExpFarScale(long double y, std::int64_t m)
{
    // ldexp takes an int, so m has to fit in one. That is far wider than the format's exponents,
    // which end near 16384 either way.
    return std::ldexp(y, static_cast<int>(m));
}

// Sorts x by its bits: a positive denormal is normalized here and goes to LogKernel, and
// everything else goes to the library. A negative denormal has its sign bit set, so
// signAndExponent is 0x8000 instead of 0 and it takes the library's way too.
long double LogFar(long double x)
{
    // An extended real fills 10 bytes: 64 bits of significand with the integer bit written out,
    // then 15 bits of exponent below the sign. They are copied out with memcpy because reading a
    // long double through an integer pointer is undefined.
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + sizeof significand,
        sizeof signAndExponent);
    // A positive denormal: its exponent is that of the smallest normals, and
    // its significand lacks the integer bit.
    if (signAndExponent == 0 && significand != 0) {
        // The significand is not 0 here, so the count is at most 63 and the shift below is
        // defined. If the integer bit is set although the exponent field is 0, the count is 0 and
        // the significand passes unchanged.
        const int shift = std::countl_zero(significand);
        // Shifting up multiplies the significand by 2^shift and the lower exponent divides by the
        // same, so the value stays. The smallest denormal has significand 1: shift is 63, the
        // kernel gets 2^63 and -16445, and x is indeed 2^-16445.
        return LogKernel(significand << shift, -16382 - shift);
    }
    // Zero gives minus infinity, a number below zero gives NaN, and NaN and plus infinity come
    // back as they are.
    return std::log(x);
}

namespace {

// Wide enough for the full product of two 64-bit words. __extension__ keeps a pedantic build from
// complaining about a type outside the standard.
__extension__ typedef unsigned __int128 TWide;

// A 64-bit significand times the 320 bits of TrigInvStepBits needs at most 384 bits, which is six
// words.
constexpr int ProductWords = 6;

// The 64 bits of p (p[0] the lowest word) from bit b up.
std::uint64_t BitsFrom(const std::uint64_t (&p)[ProductWords], int b)
{
    // b must lie between 0 and 383, or p[w] is outside the array. For b = 70, w is 1 and s is 6:
    // the upper 58 bits of p[1] form the low end and the lowest 6 bits of p[2] go on top.
    const int w = b / 64;
    const int s = b % 64;
    // Shifts in two steps because for s = 0 a single shift by 64 - s would be a shift by 64, which
    // is undefined. This way s = 0 gives 0 and p[w] stands alone. Above the last word the bits
    // count as 0, as they do in the product itself.
    const std::uint64_t high = w + 1 < ProductWords ? (p[w + 1] << 1) << (63 - s) : 0;
    return (p[w] >> s) | high;
}

} // namespace

// Payne and Hanek's reduction: |x| * 64/pi with the bits of 64/pi that
// matter, in integers, so that n mod 128 and the fraction come out exact to
// far more bits than the hardest arguments below 2^63 need.
TSinCos SinCosFar(long double x)
{
    // The negated test sends NaN to the library too, along with the infinities and everything from
    // the limit up. isless, unlike <, raises no flag for a quiet NaN. Below this line x is finite.
    if (!std::isless(std::fabs(x), TrigFarLimit)) return { std::sin(x), std::cos(x) };
    // Returning x itself keeps the sign of a zero. This has to come before the bit work: for x = 0
    // the exponent below would be -16383 and the first window would start at bit 321 + 16383 =
    // 16704, far outside the 384 bits of p.
    if (std::isless(std::fabs(x), TrigTinyLimit)) return { x, 1.0L };
    // Split as in LogFar. m is the significand as an integer, so |x| = m * 2^(e - 63) with the e
    // computed below. For x = 2, the example followed through the next steps, m is 2^63 and e is
    // 1.
    std::uint64_t m;
    std::uint16_t signAndExponent;
    std::memcpy(&m, &x, sizeof m);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + sizeof m,
        sizeof signAndExponent);
    // The mask drops the sign: from here to the last lines the work is on |x|. The windows start
    // at bits 193 - e, 257 - e and 321 - e, which must all lie between 0 and 383, so e has to be
    // from -62 to 193. The two limits tested above must keep it there.
    const int e = (signAndExponent & 0x7fff) - 16383;
    // |x| * 64/pi = m * U * 2^(e - 378), U the integer of TrigInvStepBits.
    std::uint64_t p[ProductWords];
    // Long multiplication by a single word, lowest word first, with carry holding the upper half
    // of the previous step.
    TWide carry = 0;
    for (int w = 0; w < 5; ++w) {
        // Cannot overflow: (2^64 - 1)^2 + (2^64 - 1) is (2^64 - 1) * 2^64, still below 2^128.
        // TrigInvStepBits starts with its highest word, hence the index 4 - w.
        const TWide product = static_cast<TWide>(m) * TrigInvStepBits[4 - w] + carry;
        p[w] = static_cast<std::uint64_t>(product);
        carry = product >> 64;
    }
    // The final carry is the whole sixth word; there is no further product to add to it.
    p[5] = static_cast<std::uint64_t>(carry);
    // Bit 378 - e is worth 1; the top 7 bits of the window are n mod 128,
    // rounded to the nearest n by adding a half.
    const int one = 378 - e;
    // The window holds 7 bits of whole steps and 57 bits of fraction, so its bit 56 is worth a
    // half. A carry out of the top is meant to vanish: 127.6 steps plus a half wrap to 0.1, and n
    // = 128 is 0 modulo 128. For x = 2 there are 2 * 64/pi = 40.7437 steps, which become 41.2437
    // here.
    const std::uint64_t top = BitsFrom(p, one + 7 - 64) + (std::uint64_t { 1 } << 56);
    // The 128 fraction bits below the window, lowest word first; words[2] is filled in once the
    // half is gone. The lowest bit kept is number 193 - e. For e = 62 that is bit 131, 67 places
    // above the 2^64 by which the cut-off tail of 64/pi can falsify p, so the missing tail does no
    // harm.
    std::uint64_t words[3] = { BitsFrom(p, one + 7 - 192), BitsFrom(p, one + 7 - 128), 0 };
    // The nearest whole number of steps modulo 128; for x = 2 it is 41.
    std::uint64_t j = top >> 57;
    // The fraction, x / (pi/64) - n, as a signed 185-bit integer in units of
    // 2^-185: its highest word with the half taken off again.
    const std::int64_t high = static_cast<std::int64_t>(top & ((std::uint64_t { 1 } << 57) - 1))
        - (std::int64_t { 1 } << 56);
    words[2] = static_cast<std::uint64_t>(high);
    // True when |x| lies below its nearest step, as for x = 2. The sign is set aside here so that
    // the digits can go on as an unsigned magnitude.
    const bool negative = high < 0;
    if (negative) {
        // Two's complement of the three words.
        words[0] = ~words[0] + 1;
        // Adding 1 carries out of a word only if the word is 0 afterwards. The steps therefore run
        // from the lowest word up, and each one tests words that are already negated.
        words[1] = ~words[1] + (words[0] == 0 ? 1 : 0);
        // Testing words[1] alone would not do: it can be 0 without any carry, if its complement
        // was 0 and words[0] passed none on.
        words[2] = ~words[2] + (words[0] == 0 && words[1] == 0 ? 1 : 0);
    }
    // The worth of the lowest bit of words[2], as a power of two: the whole integer counts in
    // 2^-185 and this word stands 128 bits up, so 2^-57. Each move of the bits upward below lowers
    // scale by the same count, which keeps the value.
    int scale = -185 + 128;
    // When x is extremely close to a multiple of pi/64, the leading words are 0. Whole words move
    // up first, because a shift by 64 would be undefined. After two rounds words[0] has reached
    // the top, so a top word still 0 means that all three were.
    for (int k = 0; k < 2 && words[2] == 0; ++k) {
        words[2] = words[1];
        words[1] = words[0];
        words[0] = 0;
        scale -= 64;
    }
    // No fraction is left in any of the 185 bits, so the angle is the step itself. For a negative
    // x, -j wraps modulo 2^64, which is a multiple of 128, so the low 7 bits stay right: 20
    // becomes 108.
    if (words[2] == 0) return SinCosKernel(x < 0 ? -j : j, 0.0L, 0.0L);
    // words[2] is not 0, so the count is at most 63. If no word was moved up it is at least 7,
    // since the magnitude of the top word does not exceed 2^56.
    const int shift = std::countl_zero(words[2]);
    // A count of 0 is possible after a whole word has moved up, and then 64 - shift would be an
    // undefined shift by 64.
    if (shift != 0) {
        // Sets the top bit of words[2], which the sums below depend on. It has to run before the
        // next line, since it needs the old upper bits of words[1].
        words[2] = (words[2] << shift) | (words[1] >> (64 - shift));
        // The remaining bits of words[0] are dropped here; 128 bits of the fraction go on.
        words[1] = (words[1] << shift) | (words[0] >> (64 - shift));
        // For a fraction of exactly 0.25, words[2] is 2^55: it shifts by 8 to 2^63, scale goes
        // from -57 to -65, and 2^63 * 2^-65 is 0.25 again.
        scale -= shift;
    }
    // (t + l 2^-64) * 2^scale times pi/64, with t's halves times the 32-bit
    // parts of pi/64 exact.
    const std::uint64_t t = words[2];
    // Each half converts exactly and keeps its place value, so tA + tB is t. With at most 32
    // significant bits, a half times a 32-bit part of pi/64 fits in the 64 bits of an extended
    // real.
    const auto tA = static_cast<long double>(t & 0xffffffff00000000u);
    const auto tB = static_cast<long double>(t & 0xffffffffu);
    // The next 64 bits of the fraction in units of the last bit of t, so a value below 1. That is
    // small enough to be multiplied by the leading part of pi/64 only.
    const long double l = static_cast<long double>(words[1]) * 0x1p-64L;
    // The largest of the partial products of t and pi/64; the following ones are grouped by size.
    // As t has its top bit set, tA is at least 2^63 while tB is below 2^32, so head outweighs the
    // rest by far.
    const long double head = tA * TrigFarStep1;
    const long double mid = tA * TrigFarStep2 + tB * TrigFarStep1;
    // Gathers the terms that matter only in the second half of the result. l * TrigFarStep1, for
    // one, is below TrigFarStep1, while head is at least 2^63 times as large, so rounding errors
    // made here lie far beneath the final pair.
    const long double low
        = tB * TrigFarStep2 + (static_cast<long double>(t) * TrigFarStep3 + l * TrigFarStep1);
    const long double sum = head + mid;
    // (head - sum) + mid recovers what rounding took from sum, and does so exactly because head is
    // the larger of the two. The order of operations is essential: by the rules of algebra the
    // bracket would cancel to 0, so the compiler must not be allowed to reassociate it.
    const long double rest = ((head - sum) + mid) + low;
    // A power of two, so multiplying both parts by it changes only their exponents. scale is at
    // least -57 - 128 - 63 = -248, well within the range of normal numbers.
    long double factor = std::ldexp(1.0L, scale);
    // -(n + f) is (-n) + (-f), so a negative x reverses the fraction as well as the step count. If
    // the fraction was negative already, the two signs cancel: for x = -2 it was -0.2563 and goes
    // in as +0.2563 of a step.
    if (negative != (x < 0)) factor = -factor;
    // For x = -2, j turns from 41 into -41, which is 87 modulo 128. With the fraction that makes
    // 87.2563 steps, and less a full turn of 128 it is -40.7437, the steps in -2.
    if (x < 0) j = -j;
    // Normalizes the pair again, now that low has been added to rest: rHi is the rounded angle,
    // and the second argument below is what this rounding lost. Scaling comes last, so the same
    // power of two applies to both parts.
    const long double rHi = sum + rest;
    return SinCosKernel(j, rHi * factor, ((sum - rHi) + rest) * factor);
}

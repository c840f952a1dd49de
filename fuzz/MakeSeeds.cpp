// make-fuzz-seeds FOLDER: writes the seed inputs of the fuzzers, the gravon
// files into FOLDER/gravon-file and the field texts into FOLDER/number-field.
// The seeds in fuzz/seeds are its output; a test checks that they stay so.
// The example sets are seeds as well; the fuzzers are given examples/ too.

#include "GravonFile.h"
#include "TestSets.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Ten bytes of the x87 format, given as the significand (integer bit
// explicit, bit 63) and the word of sign and exponent.
struct TPattern {
    const char* Name;
    std::uint64_t Significand;
    std::uint16_t SignExponent;
};

// The patterns no arithmetic produces, and the ends of the range.
constexpr TPattern Patterns[] = {
    { "unnormal", 0x4000000000000000u, 0x3fff },
    { "pseudo-zero", 0, 0x3fff },
    { "pseudo-denormal", 0x8000000000000001u, 0x0000 },
    { "pseudo-infinity", 0, 0x7fff },
    { "pseudo-nan", 0x4000000000000001u, 0xffff },
    { "signalling-nan", 0x8000000000000001u, 0x7fff },
    { "quiet-nan", 0xc000000000000000u, 0xffff },
    { "infinity", 0x8000000000000000u, 0x7fff },
    { "negative-infinity", 0x8000000000000000u, 0xffff },
    { "largest", 0xffffffffffffffffu, 0x7ffe },
    { "denormal", 1, 0x0000 },
    { "negative-zero", 0, 0x8000 },
};

void PutPattern(TGravonFileRecord& record, std::size_t offset, const TPattern& p)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(&record) + offset;
    std::memcpy(bytes, &p.Significand, sizeof p.Significand);
    std::memcpy(bytes + sizeof p.Significand, &p.SignExponent, sizeof p.SignExponent);
}

// Where slot (1 to 48) of the array at offset column lies.
constexpr std::size_t SlotOffset(std::size_t column, int slot)
{
    return column + ExtendedSize * static_cast<std::size_t>(slot - 1);
}

// A fixed gravon, four moving ones of both kinds, and an absent slot that
// still holds values; annihilation on.
TGravonWorld BaseSet()
{
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons);
    w.Dt = 0.01L;
    w.AnnEnabled = true;
    PutGravon(w, 1, 2, 1, 0, 0, 0);
    PutGravon(w, 2, 3, 0.5L, 1, 1, 1);
    w.Present[2] = false;
    PutGravon(w, 6, 1, 1, 1.5L, 0, 0, 0, 0.5L, 0);
    PutGravon(w, 7, 1, 1, -1, 0.5L, 0.25L, 0, 0, 0.1L);
    PutGravon(w, 8, -0.5L, 2, 0, -2, 1, 0.1L, 0, 0);
    PutGravon(w, 9, 1, 1, 0.3L, 0.2L, -1.1L);
    return w;
}

TBytes Bytes(const TGravonFileRecord& record)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return TBytes(p, p + sizeof record);
}

// Where a pattern goes: the run parameters, a partner's parameters, a
// moving and a fixed position, a velocity.
struct TField {
    const char* Name;
    std::size_t Offset;
};

constexpr TField Fields[] = {
    { "dt", offsetof(TGravonFileRecord, Dt) },
    { "ann-distance", offsetof(TGravonFileRecord, AnnDistance) },
    { "a-fixed", SlotOffset(offsetof(TGravonFileRecord, A), 1) },
    { "b-moving", SlotOffset(offsetof(TGravonFileRecord, B), 6) },
    { "x-moving", SlotOffset(offsetof(TGravonFileRecord, X), 7) },
    { "x-fixed", SlotOffset(offsetof(TGravonFileRecord, X), 1) },
    { "v-moving", SlotOffset(offsetof(TGravonFileRecord, V), 8) },
};

TBytes CameraTail(const std::vector<long double>& reals, const std::vector<std::int32_t>& centre)
{
    TBytes tail;
    for (const long double value : reals) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        tail.insert(tail.end(), p, p + ExtendedSize);
    }
    for (const std::int32_t value : centre) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        tail.insert(tail.end(), p, p + sizeof value);
    }
    return tail;
}

struct TSeed {
    std::string Name;
    TBytes Content;
};

std::vector<TSeed> GravonFileSeeds()
{
    const TGravonFileRecord base = RecordFromWorld(BaseSet());
    std::vector<TSeed> seeds;
    seeds.push_back({ "base", Bytes(base) });

    for (const TPattern& pattern : Patterns) {
        for (const TField& field : Fields) {
            TGravonFileRecord r = base;
            PutPattern(r, field.Offset, pattern);
            seeds.push_back({ std::string(pattern.Name) + "-in-" + field.Name, Bytes(r) });
        }
    }

    // Any non-zero byte is true: an odd annihilation switch, and odd
    // presence bytes, one of them reviving the absent slot.
    TGravonFileRecord odd = base;
    odd.AnnEnabled = 255;
    odd.Padding[0] = 0xa5;
    odd.Present[1] = 0xff;
    odd.Present[5] = 7;
    odd.Present[6] = 0x80;
    seeds.push_back({ "odd-boolean-bytes", Bytes(odd) });

    // Faults: two gravons on one point, and an exponential beyond the range.
    TGravonWorld samePoint = BaseSet();
    PutGravon(samePoint, 9, 1, 1, 1.5L, 0, 0);
    seeds.push_back({ "two-on-one-point", Bytes(RecordFromWorld(samePoint)) });
    TGravonWorld overflow = BaseSet();
    PutGravon(overflow, 1, 2, -200, 1.49L, 0, 0);
    seeds.push_back({ "overflowing-partner", Bytes(RecordFromWorld(overflow)) });

    // Whole record sizes and the sizes around them.
    seeds.push_back({ "empty", {} });
    seeds.push_back({ "one-byte", { 1 } });
    TBytes oneShort = Bytes(base);
    oneShort.pop_back();
    seeds.push_back({ "one-byte-short", oneShort });
    seeds.push_back({ "zero-record", TBytes(GravonRecordSize, 0) });
    TBytes allPresent(GravonRecordSize, 0);
    std::memset(allPresent.data() + offsetof(TGravonFileRecord, Present), 1, MaxGravonCount);
    seeds.push_back({ "all-present-at-the-origin", allPresent });

    // Longer files: the bytes past the record turn and place the camera.
    TBytes oneLong = Bytes(base);
    oneLong.push_back(0x5a);
    seeds.push_back({ "one-byte-long", oneLong });
    const auto withTail = [&base](const TBytes& tail) {
        TBytes bytes = Bytes(base);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const long double pi = std::numbers::pi_v<long double>;
    seeds.push_back({ "camera-quarter-turn",
        withTail(CameraTail({ pi / 2, pi / 2, 0, 120, 5, -5 }, { 302, 102 })) });
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double huge = std::numeric_limits<long double>::max();
    seeds.push_back({ "camera-beyond-every-pixel",
        withTail(CameraTail({ 1e30L, nan, inf, -huge, huge, -inf },
            { std::numeric_limits<std::int32_t>::max(),
                std::numeric_limits<std::int32_t>::min() })) });
    seeds.push_back({ "camera-cut-short", withTail(TBytes(15, 0x40)) });
    return seeds;
}

std::vector<TSeed> NumberFieldSeeds()
{
    const std::vector<std::pair<std::string, std::string>> texts = {
        { "small", "0.0001" },
        { "scientific", "1E-5" },
        { "negative", "-1.5" },
        { "comma", "1,5" },
        { "arabic-separator", "1\u066b5" },
        { "arabic-digits", "\u0661\u0662" },
        { "plus-sign", "+3" },
        { "blanks", " \t12 \n" },
        { "exponent-sign", "2.5e+3" },
        { "largest", "1.18973149535723E4932" },
        { "too-large", "1.2e4933" },
        { "smallest", "3.64519953188247E-4951" },
        { "too-small", "1e-5000" },
        { "leading-separator", ".5" },
        { "trailing-separator", "5." },
        { "sign-only", "-" },
        { "separator-only", "." },
        { "exponent-only", "1e" },
        { "exponent-sign-only", "1e+" },
        { "two-separators", "1.2.3" },
        { "hexadecimal", "0x10" },
        { "nan", "nan" },
        { "infinity", "inf" },
        { "many-digits", std::string(400, '9') + "." + std::string(400, '1') },
        { "long-exponent", "1e" + std::string(40, '0') + "1" },
        { "invalid-utf8",
            "1\xff"
            "5" },
    };
    std::vector<TSeed> seeds;
    for (const auto& [name, text] : texts)
        seeds.push_back({ name, TBytes(text.begin(), text.end()) });
    return seeds;
}

bool WriteSeeds(
    const std::filesystem::path& folder, const char* extension, const std::vector<TSeed>& seeds)
{
    std::filesystem::create_directories(folder);
    for (const TSeed& seed : seeds) {
        std::ofstream out(folder / (seed.Name + extension), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.Content.data()),
            static_cast<std::streamsize>(seed.Content.size()));
        if (!out) {
            std::cerr << "make-fuzz-seeds: cannot write " << (folder / seed.Name) << '\n';
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-fuzz-seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const bool written = WriteSeeds(folder / "gravon-file", ".ulv", GravonFileSeeds())
        && WriteSeeds(folder / "number-field", ".txt", NumberFieldSeeds());
    return written ? 0 : 1;
}

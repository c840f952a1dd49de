/*
 * Checks that a TGravonWorld and its 3912-byte file image turn into each other byte for byte. The
 * expected images are built from literal offsets and byte patterns instead of the record type, so
 * a moved field or stray padding shows up. The tests fill a world or a raw image, pass it through
 * RecordFromWorld and WriteGravonFile or through ReadGravonFile and WorldFromRecord, and compare
 * mostly bytes, because a NaN equals nothing and -0 equals 0 as numbers. Slots count from 1
 * throughout, while file offsets count from 0.
 */
#include "GravonFile.h"
#include "CaseNames.h"
#include "Errors.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using CasePrinting::PrintTo;

using TBytes = std::string;

// Takes ints so that values above 127 can stand in braces without a narrowing error; the cast
// keeps the low 8 bits.
TBytes Bytes(std::initializer_list<int> values)
{
    TBytes bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

// Copies only the ExtendedSize bytes that carry the value. A long double in memory is longer, and
// the padding behind it may differ between equal values.
TBytes BytesOf(const long double& value)
{
    return TBytes(reinterpret_cast<const char*>(&value), ExtendedSize);
}

// Padding inside the record is included here, since it goes to the file too.
TBytes BytesOf(const TGravonFileRecord& record)
{
    return TBytes(reinterpret_cast<const char*>(&record), sizeof record);
}

// The opposite of BytesOf for a record; bytes must hold at least sizeof record bytes, as memcpy
// does not check.
TGravonFileRecord RecordOf(const TBytes& bytes)
{
    TGravonFileRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

// A whole record diff is unreadable; the first differing offset says it all.
::testing::AssertionResult SameBytes(const TBytes& actual, const TBytes& expected)
{
    // Comes first because the loop below indexes both strings by the length of actual.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
            << "size " << actual.size() << " instead of " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                << "offset " << i << " holds " << int(static_cast<unsigned char>(actual[i]))
                << " instead of " << int(static_cast<unsigned char>(expected[i]));
    }
    return ::testing::AssertionSuccess();
}

// Deterministic noise, so that every byte of a record differs from its neighbours.
TBytes Noise(std::size_t size, std::uint32_t seed)
{
    TBytes bytes(size, '\0');
    for (char& b : bytes) {
        // Wraps modulo 2^32 by unsigned arithmetic. Seed 7 gives 7 * 1664525 + 1013904223 =
        // 1025555898 first, whose top byte is 61.
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        b = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Sets a real without any arithmetic or conversion, so patterns that are no valid number get in
// unchanged. The padding behind them is left alone.
void SetBytes(long double& value, const TBytes& bytes)
{
    std::memcpy(&value, bytes.data(), ExtendedSize);
}

// Extended reals as they lie in the file, low byte first: eight bytes of significand, then two of
// exponent and sign.
const TBytes Hundredth = Bytes({ 0x0A, 0xD7, 0xA3, 0x70, 0x3D, 0x0A, 0xD7, 0xA3, 0xF8, 0x3F });
const TBytes Five = Bytes({ 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x01, 0x40 });
const TBytes MinusOne = Bytes({ 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF });

// Ties a column's place in the world to its place in the file, so that one loop can check them
// all.
struct TColumn {
    const char* Name;
    TSlotReals TGravonWorld::*Saved;
    std::size_t Offset;
};

// Each column takes 48 * 10 = 480 bytes, starting at 24 behind the two reals, the flag and 3 bytes
// of padding. ExpectCopiesFollow picks entries by index, so their order matters.
const TColumn Columns[] = {
    { "A", &TGravonWorld::A, 24 },
    { "B", &TGravonWorld::B, 504 },
    { "X", &TGravonWorld::X, 984 },
    { "Y", &TGravonWorld::Y, 1464 },
    { "Z", &TGravonWorld::Z, 1944 },
    { "V", &TGravonWorld::V, 2424 },
    { "U", &TGravonWorld::U, 2904 },
    { "W", &TGravonWorld::W, 3384 },
};
// 3384 + 480 = 3864; one byte for each of 48 slots then ends the record at 3912.
constexpr std::size_t PresentOffset = 3864;

// The record's bytes for a slot of a column, taken from the file image.
TBytes SlotBytes(const TBytes& image, const TColumn& column, int slot)
{
    // Slot 1 sits at the column's offset itself; slot 48 of B is at 504 + 47 * 10 = 974.
    return image.substr(column.Offset + ExtendedSize * (slot - 1), ExtendedSize);
}

// After loading, every working and display copy holds the saved bytes.
void ExpectCopiesFollow(const TGravonWorld& w, const TBytes& image)
{
    // The expected column is named by its index in Columns: 2 is X, 7 is W. Figures have copies of
    // the coordinates only.
    const struct {
        TSlotReals TGravonWorld::*Copy;
        const TColumn& Column;
    } copies[] = {
        { &TGravonWorld::NewX, Columns[2] },
        { &TGravonWorld::NewY, Columns[3] },
        { &TGravonWorld::NewZ, Columns[4] },
        { &TGravonWorld::NewV, Columns[5] },
        { &TGravonWorld::NewU, Columns[6] },
        { &TGravonWorld::NewW, Columns[7] },
        { &TGravonWorld::FigureX, Columns[2] },
        { &TGravonWorld::FigureY, Columns[3] },
        { &TGravonWorld::FigureZ, Columns[4] },
    };
    for (const auto& c : copies) {
        for (int slot = 1; slot <= MaxGravonCount; ++slot)
            EXPECT_EQ(BytesOf((w.*c.Copy)[slot]), SlotBytes(image, c.Column, slot))
                << "copy of " << c.Column.Name << " in slot " << slot;
    }
}

// Folder is declared before Path because members are initialized in that order and Path is built
// from Folder.
class GravonFileTest : public testing::Test {
protected:
    TTestFolder Folder;
    std::string Path = Folder / "set.ulv";
};

// Gives each column a value in one slot, different ones and both ends included, so that swapped
// columns or an offset wrong by one slot change the image.
TEST_F(GravonFileTest, WritesEachFieldAtItsOffset)
{
    TGravonWorld w;
    w.AnnDistance = 0.01L;
    w.Dt = 5.0L;
    w.AnnEnabled = true;
    w.A[1] = -1.0L;
    w.B[48] = 5.0L;
    w.X[1] = 0.01L;
    w.Y[2] = -1.0L;
    w.Z[3] = 5.0L;
    w.V[4] = -1.0L;
    w.U[47] = 0.01L;
    w.W[48] = -1.0L;
    w.Present[1] = true;
    w.Present[48] = true;
    // Neither copies nor run state belong in the file.
    w.NewX[5] = 5.0L;
    w.FigureY[6] = 5.0L;
    w.TimeCount = 9;

    WriteGravonFile(Path, RecordFromWorld(w));

    // Starts as all zeros, so each byte not placed below must be written as zero, the padding at
    // 21 to 23 included.
    TBytes expected(GravonRecordSize, '\0');
    const auto place = [&](std::size_t offset, const TBytes& bytes) {
        expected.replace(offset, bytes.size(), bytes);
    };
    place(0, Hundredth);
    place(10, Five);
    expected[20] = 1;
    place(24, MinusOne); // A, slot 1
    place(504 + 470, Five); // B, slot 48
    place(984, Hundredth); // X, slot 1
    place(1464 + 10, MinusOne); // Y, slot 2
    place(1944 + 20, Five); // Z, slot 3
    place(2424 + 30, MinusOne); // V, slot 4
    place(2904 + 460, Hundredth); // U, slot 47
    place(3384 + 470, MinusOne); // W, slot 48
    expected[3864] = 1; // Present, slot 1
    expected[3911] = 1; // Present, slot 48
    EXPECT_TRUE(SameBytes(ReadBytes(Path), expected));
}

TEST_F(GravonFileTest, RestoresEveryValueBitForBitThroughTheFile)
{
    // Every real gets its own noise bytes, whatever they mean as numbers,
    // and absent slots hold values as well as present ones.
    TGravonWorld saved;
    // 2 * 10 + 8 * 48 * 10 = 3860 bytes, just enough for one call of next per real.
    const TBytes noise = Noise(2 * ExtendedSize + 8 * MaxGravonCount * ExtendedSize, 2024);
    std::size_t at = 0;
    // Hands out the noise in consecutive pieces, so no two reals share bytes and a mix-up of slots
    // or columns is noticed.
    const auto next = [&]() {
        const TBytes bytes = noise.substr(at, ExtendedSize);
        at += ExtendedSize;
        return bytes;
    };
    SetBytes(saved.AnnDistance, next());
    SetBytes(saved.Dt, next());
    saved.AnnEnabled = true;
    for (const TColumn& column : Columns) {
        for (int slot = 1; slot <= MaxGravonCount; ++slot)
            SetBytes((saved.*column.Saved)[slot], next());
    }
    for (int slot = 1; slot <= MaxGravonCount; ++slot)
        saved.Present[slot] = slot % 3 == 0;
    // Set after the noise loop, which would overwrite it. 7 % 3 is 1, so the slot is absent.
    SetBytes(saved.X[7], Bytes({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80 })); // -0 in an absent slot

    WriteGravonFile(Path, RecordFromWorld(saved));
    // The raw bytes serve as a second witness: the copies are compared with the file itself, not
    // just with what the loader returned.
    const TBytes image = ReadBytes(Path);
    TGravonWorld loaded;
    WorldFromRecord(loaded, ReadGravonFile(Path));

    EXPECT_EQ(BytesOf(loaded.AnnDistance), BytesOf(saved.AnnDistance));
    EXPECT_EQ(BytesOf(loaded.Dt), BytesOf(saved.Dt));
    EXPECT_TRUE(loaded.AnnEnabled);
    for (const TColumn& column : Columns) {
        for (int slot = 1; slot <= MaxGravonCount; ++slot)
            EXPECT_EQ(BytesOf((loaded.*column.Saved)[slot]), BytesOf((saved.*column.Saved)[slot]))
                << column.Name << " of slot " << slot;
    }
    for (int slot = 1; slot <= MaxGravonCount; ++slot) {
        EXPECT_EQ(loaded.Present[slot], saved.Present[slot]) << "slot " << slot;
        EXPECT_EQ(image[PresentOffset + slot - 1], saved.Present[slot] ? 1 : 0);
    }
    EXPECT_EQ(image.substr(21, 3), TBytes(3, '\0')) << "padding";
    ExpectCopiesFollow(loaded, image);
}

struct TPatternCase {
    const char* Name;
    TBytes Pattern;
};

// Separate from GravonFileTest because a parameterized test needs a TestWithParam base.
class ExtendedPatternTest : public testing::TestWithParam<TPatternCase> {
protected:
    TTestFolder Folder;
    std::string Path = Folder / "set.ulv";
};

// Patterns that arithmetic or a conversion through another format would alter.
TEST_P(ExtendedPatternTest, SurvivesLoadingAndSaving)
{
    const TBytes& pattern = GetParam().Pattern;
    TBytes image(GravonRecordSize, '\0');
    // The pattern goes into both leading reals and into slots 7 and 9 of every column, one absent
    // and one present, as the flag must not affect how a value is carried.
    image.replace(0, ExtendedSize, pattern);
    image.replace(10, ExtendedSize, pattern);
    for (const TColumn& column : Columns) {
        for (int slot : { 7, 9 })
            image.replace(column.Offset + ExtendedSize * (slot - 1), ExtendedSize, pattern);
    }
    image[PresentOffset + 9 - 1] = 1; // slot 7 stays absent

    TGravonWorld w;
    // Loads straight from memory first, so a failure here cannot come from the file functions.
    WorldFromRecord(w, RecordOf(image));
    EXPECT_EQ(BytesOf(w.AnnDistance), pattern);
    EXPECT_EQ(BytesOf(w.Dt), pattern);
    for (const TColumn& column : Columns) {
        EXPECT_EQ(BytesOf((w.*column.Saved)[7]), pattern) << column.Name;
        EXPECT_EQ(BytesOf((w.*column.Saved)[9]), pattern) << column.Name;
    }
    ExpectCopiesFollow(w, image);

    WriteGravonFile(Path, RecordFromWorld(w));
    EXPECT_TRUE(SameBytes(ReadBytes(Path), image));
    EXPECT_TRUE(SameBytes(BytesOf(ReadGravonFile(Path)), image));
}

// Several of these exist only in the 80-bit format, whose integer bit is stored explicitly and can
// contradict the exponent. The name given to each case becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(Patterns, ExtendedPatternTest,
    testing::Values(TPatternCase { "NegativeZero", Bytes({ 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80 }) },
        TPatternCase {
            "QuietNanPayload", Bytes({ 0x56, 0x34, 0x12, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F }) },
        TPatternCase {
            "SignallingNan", Bytes({ 0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0x80, 0xFF, 0xFF }) },
        TPatternCase { "PseudoDenormal", Bytes({ 1, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x00 }) },
        TPatternCase { "Unnormal", Bytes({ 0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F }) },
        TPatternCase { "PseudoInfinity", Bytes({ 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F }) },
        TPatternCase { "PseudoNan", Bytes({ 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F }) },
        TPatternCase { "SmallestDenormal", Bytes({ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }) },
        TPatternCase { "MinusInfinity", Bytes({ 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF }) }),
    CaseName);

// Loads over a world full of other values, so anything the loader leaves untouched keeps its old
// value and fails.
TEST_F(GravonFileTest, ZeroRecordLoadsAsAnEmptySet)
{
    TGravonWorld w;
    for (int slot = 1; slot <= MaxGravonCount; ++slot) {
        w.Present[slot] = true;
        w.X[slot] = w.NewX[slot] = w.FigureX[slot] = w.NewW[slot] = w.FigureZ[slot] = 3.0L;
    }
    w.Dt = w.AnnDistance = 1.0L;
    w.AnnEnabled = true;
    w.TimeCount = 12;
    w.Law = TGravonLaw::SPGravons;
    w.FigureMode = true;
    WriteBytes(Path, TBytes(GravonRecordSize, '\0'));

    WorldFromRecord(w, ReadGravonFile(Path));

    const TBytes zero(ExtendedSize, '\0');
    EXPECT_EQ(BytesOf(w.Dt), zero);
    EXPECT_EQ(BytesOf(w.AnnDistance), zero);
    EXPECT_FALSE(w.AnnEnabled);
    for (int slot = 1; slot <= MaxGravonCount; ++slot) {
        EXPECT_FALSE(w.Present[slot]) << "slot " << slot;
        EXPECT_EQ(BytesOf(w.X[slot]), zero) << "slot " << slot;
    }
    ExpectCopiesFollow(w, TBytes(GravonRecordSize, '\0'));
    // What the file does not hold is the caller's.
    EXPECT_EQ(w.TimeCount, 12);
    EXPECT_EQ(w.Law, TGravonLaw::SPGravons);
    EXPECT_TRUE(w.FigureMode);
}

struct TLengthCase {
    const char* Name;
    std::size_t Size;
    // True from 3912 bytes up, the size of one record.
    bool Loads;
};

class FileLengthTest : public testing::TestWithParam<TLengthCase> {
protected:
    TTestFolder Folder;
};

TEST_P(FileLengthTest, LoadsTheFirstRecordOrReportsAShortFile)
{
    const TLengthCase& c = GetParam();
    const std::string path = Folder / "set.ulv";
    TBytes content = Noise(c.Size, 7);
    // Puts a known Dt at offset 10. The empty case has to skip this, since replace throws when the
    // position lies past the end.
    if (c.Size >= 10) content.replace(10, ExtendedSize, Five);
    WriteBytes(path, content);
    TGravonWorld w;
    // A value the file never holds: finding it again after a failed read shows that the world was
    // not touched.
    w.Dt = 0.5L;

    if (c.Loads) {
        const TGravonFileRecord record = ReadGravonFile(path);
        EXPECT_EQ(BytesOf(record), content.substr(0, GravonRecordSize));
        WorldFromRecord(w, record);
        EXPECT_EQ(w.Dt, 5.0L);
    } else {
        try {
            // The argument is evaluated first, so when ReadGravonFile throws, WorldFromRecord does
            // not start.
            WorldFromRecord(w, ReadGravonFile(path));
            ADD_FAILURE() << "a file of " << c.Size << " bytes loaded";
        } catch (const TFileError& e) {
            EXPECT_STREQ(e.what(), "Read beyond end of file");
        }
        EXPECT_EQ(w.Dt, 0.5L);
    }
}

// Lengths on both sides of the 3912-byte boundary, and a second record that must be ignored.
INSTANTIATE_TEST_SUITE_P(Sizes, FileLengthTest,
    testing::Values(TLengthCase { "Empty", 0, false }, TLengthCase { "OneByteShort", 3911, false },
        TLengthCase { "Exact", 3912, true }, TLengthCase { "OneByteLonger", 3913, true },
        TLengthCase { "TwoRecords", 2 * 3912, true }),
    CaseName);

// Flags are normalized on the way through the world: 255, 7 and 0x80 all load as true and come
// back as 1, and the padding comes back as zeros.
TEST_F(GravonFileTest, ReadsAnyNonZeroFlagAsTrueAndWritesOne)
{
    TBytes image(GravonRecordSize, '\0');
    image[20] = static_cast<char>(255);
    image.replace(21, 3, Bytes({ 0xAA, 0x55, 0xFF })); // padding, never looked at
    image[PresentOffset + 0] = 7;
    image[PresentOffset + 47] = static_cast<char>(0x80);
    WriteBytes(Path, image);

    TGravonWorld w;
    WorldFromRecord(w, ReadGravonFile(Path));
    EXPECT_TRUE(w.AnnEnabled);
    EXPECT_TRUE(w.Present[1]);
    EXPECT_FALSE(w.Present[2]);
    EXPECT_TRUE(w.Present[48]);

    WriteGravonFile(Path, RecordFromWorld(w));
    TBytes expected(GravonRecordSize, '\0');
    expected[20] = 1;
    expected[PresentOffset + 0] = 1;
    expected[PresentOffset + 47] = 1;
    EXPECT_TRUE(SameBytes(ReadBytes(Path), expected));
}

// The old file has 3 * 3912 = 11736 bytes of noise; unless writing truncates it, the size
// comparison fails.
TEST_F(GravonFileTest, WritingOverALongerFileLeavesOneRecord)
{
    WriteBytes(Path, Noise(3 * GravonRecordSize, 1));
    WriteGravonFile(Path, RecordFromWorld(TGravonWorld {}));
    EXPECT_TRUE(SameBytes(ReadBytes(Path), TBytes(GravonRecordSize, '\0')));
}

} // namespace

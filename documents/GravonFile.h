#pragma once

#include "World.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t GravonRecordSize = 3912;
constexpr std::size_t ExtendedSize = 10;

// The record of a gravon file, byte for byte as it lies on disk
// (little-endian, reals in the 10-byte x87 extended format).
struct TGravonFileRecord {
    std::uint8_t AnnDistance[ExtendedSize];
    std::uint8_t Dt[ExtendedSize];
    std::uint8_t AnnEnabled;
    std::uint8_t Padding[3];
    std::uint8_t A[MaxGravonCount][ExtendedSize];
    std::uint8_t B[MaxGravonCount][ExtendedSize];
    std::uint8_t X[MaxGravonCount][ExtendedSize];
    std::uint8_t Y[MaxGravonCount][ExtendedSize];
    std::uint8_t Z[MaxGravonCount][ExtendedSize];
    std::uint8_t V[MaxGravonCount][ExtendedSize];
    std::uint8_t U[MaxGravonCount][ExtendedSize];
    std::uint8_t W[MaxGravonCount][ExtendedSize];
    std::uint8_t Present[MaxGravonCount];
};
static_assert(sizeof(TGravonFileRecord) == GravonRecordSize);

// Bytes are copied, never computed on, so every bit pattern survives.
TGravonFileRecord RecordFromWorld(const TGravonWorld& w);
void WorldFromRecord(TGravonWorld& w, const TGravonFileRecord& record);

// Reads the first record of an existing file. Throws TFileError with the
// user's text ("File not found", "Read beyond end of file", ...).
TGravonFileRecord ReadGravonFile(const std::string& path);

// Replaces the file by exactly one record. The bytes go to a temporary file
// beside the target, which replaces the target only once all of it is
// written and flushed, so a failed write leaves the old file as it was.
void WriteGravonFile(const std::string& path, const TGravonFileRecord& record);

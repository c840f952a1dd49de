#include "GravonFile.h"

#include "Errors.h"
#include "FileAccess.h"

#include <cstring>

namespace {

using TRecordColumn = std::uint8_t[MaxGravonCount][ExtendedSize];

// One per-slot real of the record, with the world's arrays it fills: the
// saved values and, for positions and velocities, their copies.
struct TSlotColumn {
    TRecordColumn TGravonFileRecord::*Record;
    TSlotReals TGravonWorld::*Saved;
    TSlotReals TGravonWorld::*Working;
    TSlotReals TGravonWorld::*Display;
};

constexpr TSlotColumn SlotColumns[] = {
    {&TGravonFileRecord::A, &TGravonWorld::A, nullptr, nullptr},
    {&TGravonFileRecord::B, &TGravonWorld::B, nullptr, nullptr},
    {&TGravonFileRecord::X, &TGravonWorld::X, &TGravonWorld::NewX, &TGravonWorld::FigureX},
    {&TGravonFileRecord::Y, &TGravonWorld::Y, &TGravonWorld::NewY, &TGravonWorld::FigureY},
    {&TGravonFileRecord::Z, &TGravonWorld::Z, &TGravonWorld::NewZ, &TGravonWorld::FigureZ},
    {&TGravonFileRecord::V, &TGravonWorld::V, &TGravonWorld::NewV, nullptr},
    {&TGravonFileRecord::U, &TGravonWorld::U, &TGravonWorld::NewU, nullptr},
    {&TGravonFileRecord::W, &TGravonWorld::W, &TGravonWorld::NewW, nullptr},
};

// Values move as bytes, never through the floating-point unit, so that
// signalling NaNs, unnormals and pseudo-denormals arrive as they left.
void StoreExtended(std::uint8_t (&bytes)[ExtendedSize], const long double& value)
{
    std::memcpy(bytes, &value, ExtendedSize);
}

void LoadExtended(long double& value, const std::uint8_t (&bytes)[ExtendedSize])
{
    std::memcpy(&value, bytes, ExtendedSize);
}

} // namespace

TGravonFileRecord RecordFromWorld(const TGravonWorld& w)
{
    TGravonFileRecord record {};
    StoreExtended(record.AnnDistance, w.AnnDistance);
    StoreExtended(record.Dt, w.Dt);
    record.AnnEnabled = w.AnnEnabled ? 1 : 0;
    for (const TSlotColumn& column : SlotColumns) {
        for (int slot = 1; slot <= MaxGravonCount; ++slot)
            StoreExtended((record.*column.Record)[slot - 1], (w.*column.Saved)[slot]);
    }
    for (int slot = 1; slot <= MaxGravonCount; ++slot)
        record.Present[slot - 1] = w.Present[slot] ? 1 : 0;
    return record;
}

void WorldFromRecord(TGravonWorld& w, const TGravonFileRecord& record)
{
    LoadExtended(w.AnnDistance, record.AnnDistance);
    w.AnnEnabled = record.AnnEnabled != 0;
    LoadExtended(w.Dt, record.Dt);
    for (int slot = 1; slot <= MaxGravonCount; ++slot)
        w.Present[slot] = record.Present[slot - 1] != 0;
    for (int slot = 1; slot <= MaxGravonCount; ++slot) {
        for (const TSlotColumn& column : SlotColumns) {
            const auto& bytes = (record.*column.Record)[slot - 1];
            LoadExtended((w.*column.Saved)[slot], bytes);
            if (column.Working)
                LoadExtended((w.*column.Working)[slot], bytes);
            if (column.Display)
                LoadExtended((w.*column.Display)[slot], bytes);
        }
    }
}

TGravonFileRecord ReadGravonFile(const std::string& path)
{
    TGravonFileRecord record;
    if (ReadFileStart(path, &record, sizeof record) < sizeof record)
        throw TFileError("Read beyond end of file");
    return record;
}

void WriteGravonFile(const std::string& path, const TGravonFileRecord& record)
{
    ReplaceFileContents(path, &record, sizeof record);
}

#include "GravonFile.h"

#include "Errors.h"
#include "FileAccess.h"

#include <cstring>

namespace {

using TRecordColumn = std::uint8_t[MaxGravonCount][ExtendedSize];

// Each per-slot real of the record with the world's array that holds it.
struct TSlotColumn {
    TRecordColumn TGravonFileRecord::*Record;
    TSlotReals TGravonWorld::*Saved;
};

constexpr TSlotColumn SlotColumns[] = {
    { &TGravonFileRecord::A, &TGravonWorld::A },
    { &TGravonFileRecord::B, &TGravonWorld::B },
    { &TGravonFileRecord::X, &TGravonWorld::X },
    { &TGravonFileRecord::Y, &TGravonWorld::Y },
    { &TGravonFileRecord::Z, &TGravonWorld::Z },
    { &TGravonFileRecord::V, &TGravonWorld::V },
    { &TGravonFileRecord::U, &TGravonWorld::U },
    { &TGravonFileRecord::W, &TGravonWorld::W },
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
    // A copy of a long double moves its ten bytes unchanged (the tests hold
    // it to that for every odd pattern), so the copies may be plain copies.
    for (int slot = 1; slot <= MaxGravonCount; ++slot) {
        for (const TSlotColumn& column : SlotColumns)
            LoadExtended((w.*column.Saved)[slot], (record.*column.Record)[slot - 1]);
        SyncSlotCopies(w, slot);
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

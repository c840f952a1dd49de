#pragma once

#include "GravonFile.h"
#include "World.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An archive: one file of snapshots of a run, each a whole gravon record
// and its pass number, appended as the run goes, behind a header that names
// the law by its name in LawNames. docs/archive-format.md tells its layout to other tools.
constexpr std::size_t ArchiveHeaderSize = 32;
constexpr std::size_t ArchiveSnapshotSize = 8 + GravonRecordSize + 4;

// Writes a new archive. Each snapshot goes to the file in one write as it
// comes, so that a crash of the process leaves every snapshot before it
// readable; a write that fails cuts the file back to its last whole one.
class TArchiveWriter {
public:
    // Throws TFileError; an existing file is refused ("File exists"), so
    // that no earlier run's archive is lost or mixed with this one.
    TArchiveWriter(const std::string& path, TGravonLaw law);
    ~TArchiveWriter();
    TArchiveWriter(const TArchiveWriter&) = delete;
    TArchiveWriter& operator=(const TArchiveWriter&) = delete;

    // The world's saved values as they stand. Throws TFileError.
    void Write(const TGravonWorld& w, std::int64_t pass);
    // Flushes the file to the disk and closes it. Throws TFileError.
    void Close();

private:
    void Append(const void* data, std::size_t size);

    std::string Path;
    int Fd = -1;
    std::size_t Size = 0;
};

struct TArchiveSnapshot {
    std::int64_t Pass = 0;
    TGravonFileRecord Record {};
};

// Reads an archive one snapshot at a time; the file stays open until the
// reader goes. The snapshots are those there when it was opened.
class TArchiveReader {
public:
    // Throws TFileError: the file's own errors, "Not an archive", "Archive of
    // an unknown format version".
    explicit TArchiveReader(const std::string& path);
    ~TArchiveReader();
    TArchiveReader(TArchiveReader&& other) noexcept;
    TArchiveReader& operator=(TArchiveReader&&) = delete;
    TArchiveReader(const TArchiveReader&) = delete;
    TArchiveReader& operator=(const TArchiveReader&) = delete;

    std::int64_t Count() const { return SnapshotCount; }
    TGravonLaw Law() const { return ArchiveLaw; }
    // Whether an incomplete snapshot followed the last whole one: the end of
    // a run that a crash or a full disk cut short. It is left out.
    bool Torn() const { return TornEnd; }

    // Snapshot index, from 0. Throws TFileError ("Archive damaged at
    // snapshot N" where its check sum fails).
    TArchiveSnapshot Read(std::int64_t index) const;
    std::vector<std::int64_t> Passes() const;

private:
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const;

    std::string Path;
    int Fd = -1;
    std::int64_t SnapshotCount = 0;
    TGravonLaw ArchiveLaw = TGravonLaw::EGravons;
    bool TornEnd = false;
};

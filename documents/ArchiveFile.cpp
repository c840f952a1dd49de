/*
 * Stores snapshots of equal length behind a fixed header, so that a snapshot's place follows from
 * its index alone and no table of contents is needed. The writer's constructor creates the file
 * and its header, Write packs a pass, a record and their check sum into one buffer, and both go
 * out through Append, which tracks the end of good data. The reader's constructor checks the
 * header and works out the count from the file's length; Read and Passes then fetch by offset
 * through ReadAt. Close ends a writer's use: nothing may be written after it.
 */
#include "ArchiveFile.h"

#include "Errors.h"
#include "FileAccess.h"
#include "LawNames.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Magic[8] = { 'K', 'V', 'A', 'R', 'C', 'H', 'I', 'V' };
constexpr std::uint32_t FormatVersion = 1;
constexpr std::size_t LawNameSize = 8;
// This and CheckSize must agree with the 8 and the 4 in ArchiveSnapshotSize, since the check sum
// is found by counting back from the snapshot's end.
constexpr std::size_t PassSize = 8;
constexpr std::size_t CheckSize = 4;

// CRC-32 of IEEE 802.3, as zlib's crc32 gives it, so that any tool checks it.
constexpr std::array<std::uint32_t, 256> CrcTable = [] {
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        // Eight shifts take one byte value through the polynomial. For n = 128 the set bit reaches
        // the bottom after seven of them, and the eighth leaves 0xEDB88320 as the entry.
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    // Starting from all ones makes leading zero bytes count. With size 0 the two inversions cancel
    // and the result is 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = CrcTable[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Numbers are little-endian whatever the machine.
void PutLittle(std::uint8_t* bytes, std::uint64_t value, std::size_t size)
{
    // The lowest byte goes first: 0x0102 in 4 bytes becomes 02 01 00 00. Bytes of the value beyond
    // size are dropped, and size may not exceed 8.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLittle(const std::uint8_t* bytes, std::size_t size)
{
    std::uint64_t value = 0;
    // Each byte is widened before the shift, because a plain int could not be shifted by 32 or
    // more.
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t { bytes[i] } << (8 * i);
    return value;
}

using TSnapshotBytes = std::array<std::uint8_t, ArchiveSnapshotSize>;

bool CheckSumHolds(const TSnapshotBytes& bytes)
{
    // The sum covers the pass and the record but not its own last 4 bytes.
    const std::size_t checked = ArchiveSnapshotSize - CheckSize;
    return Crc32(bytes.data(), checked) == GetLittle(bytes.data() + checked, CheckSize);
}

[[noreturn]] void NotAnArchive()
{
    throw TFileError("Not an archive");
}

} // namespace

TArchiveWriter::TArchiveWriter(const std::string& path, TGravonLaw law)
    : Path(path)
{
    // O_EXCL tests and creates in one step, so of two processes given the same path only one gets
    // the file.
    Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (Fd < 0) {
        if (errno == EEXIST) throw TFileError("File exists", EEXIST);
        ThrowFileError(errno, path);
    }
    // Zero-filled first, so a law name shorter than 8 bytes is padded and bytes 24 to 31 stay
    // zero. A name of exactly 8 bytes has no terminator.
    std::array<std::uint8_t, ArchiveHeaderSize> header {};
    std::memcpy(header.data(), Magic, sizeof Magic);
    PutLittle(header.data() + 8, FormatVersion, 4);
    PutLittle(header.data() + 12, GravonRecordSize, 4);
    const TLawName* entry = FindLaw(law);
    const std::string_view name = entry != nullptr ? entry->Name : "";
    std::memcpy(header.data() + 16, name.data(), std::min(name.size(), LawNameSize));
    // The destructor does not run when a constructor throws, so the descriptor must be closed
    // here.
    try {
        Append(header.data(), header.size());
    } catch (const TFileError&) {
        // A file without its header is no archive; it was made just now.
        ::close(Fd);
        Fd = -1;
        ::unlink(path.c_str());
        throw;
    }
}

TArchiveWriter::~TArchiveWriter()
{
    // Closes without a sync and reports nothing; only Close tells the caller of a late error.
    if (Fd >= 0) ::close(Fd);
}

void TArchiveWriter::Append(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Size moves only after the whole piece is out. After a failure it still marks the last good
    // end, and the next Append writes over the same place.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written
            = ::pwrite(Fd, bytes + done, size - done, static_cast<off_t>(Size + done));
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // A write of nothing sets no errno and counts as a full disk. The error is saved now
        // because ftruncate may change errno.
        const int error = written < 0 ? errno : ENOSPC;
        // What went out of this piece goes again; a file that cannot be cut
        // keeps a torn end, which readers leave out.
        [[maybe_unused]] const int cut = ::ftruncate(Fd, static_cast<off_t>(Size));
        ThrowFileError(error, Path);
    }
    Size += size;
}

void TArchiveWriter::Write(const TGravonWorld& w, std::int64_t pass)
{
    TSnapshotBytes bytes;
    // A negative pass survives the cast: -1 is stored as eight FF bytes, and Read turns it back
    // into -1.
    PutLittle(bytes.data(), static_cast<std::uint64_t>(pass), PassSize);
    const TGravonFileRecord record = RecordFromWorld(w);
    std::memcpy(bytes.data() + PassSize, &record, sizeof record);
    const std::size_t checked = ArchiveSnapshotSize - CheckSize;
    PutLittle(bytes.data() + checked, Crc32(bytes.data(), checked), CheckSize);
    Append(bytes.data(), bytes.size());
}

void TArchiveWriter::Close()
{
    // The member is cleared before anything can throw, so the destructor never closes the same
    // descriptor again.
    const int fd = Fd;
    Fd = -1;
    // EINVAL means that the file does not support syncing, which is no loss of data. The first
    // error is kept, but the descriptor is closed either way.
    int error = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) ThrowFileError(error, Path);
}

TArchiveReader::TArchiveReader(const std::string& path)
    : Path(path)
{
    // A FIFO or a device is no archive, and opening one must not wait.
    Fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) ThrowFileError(errno, path);
    try {
        struct stat info;
        if (::fstat(Fd, &info) != 0) ThrowFileError(errno, path);
        if (S_ISDIR(info.st_mode)) ThrowFileError(EISDIR, path);
        if (!S_ISREG(info.st_mode)) NotAnArchive();
        std::array<std::uint8_t, ArchiveHeaderSize> header {};
        if (!ReadAt(0, header.data(), header.size())
            || std::memcmp(header.data(), Magic, sizeof Magic) != 0)
            NotAnArchive();
        // Tested before the law's name, so that an archive of another version is reported as such
        // even if its law is unknown here.
        if (GetLittle(header.data() + 8, 4) != FormatVersion
            || GetLittle(header.data() + 12, 4) != GravonRecordSize)
            throw TFileError("Archive of an unknown format version");
        const char* name = reinterpret_cast<const char*>(header.data() + 16);
        // strnlen stops at the padding, or at 8 bytes for a name that fills its field.
        const TLawName* entry = FindLaw(std::string_view(name, strnlen(name, LawNameSize)));
        if (entry == nullptr) NotAnArchive();
        ArchiveLaw = entry->Law;
        // A file shorter than the header has already been turned away by ReadAt. A body of two
        // snapshots and 5 bytes gives a count of 2 and a torn end.
        const auto body = static_cast<std::uint64_t>(info.st_size) - ArchiveHeaderSize;
        SnapshotCount = static_cast<std::int64_t>(body / ArchiveSnapshotSize);
        TornEnd = body % ArchiveSnapshotSize != 0;
        // A crash may leave the last snapshot's length with other bytes in it.
        TSnapshotBytes last;
        // Only the last snapshot is checked on opening, and only one is ever dropped: of three
        // with a bad third, two remain. Damage further back shows when Read reaches it.
        if (SnapshotCount > 0
            && (!ReadAt(ArchiveHeaderSize + (SnapshotCount - 1) * ArchiveSnapshotSize, last.data(),
                    last.size())
                || !CheckSumHolds(last))) {
            --SnapshotCount;
            TornEnd = true;
        }
    } catch (...) {
        ::close(Fd);
        throw;
    }
}

TArchiveReader::~TArchiveReader()
{
    if (Fd >= 0) ::close(Fd);
}

TArchiveReader::TArchiveReader(TArchiveReader&& other) noexcept
    : Path(std::move(other.Path))
    , Fd(other.Fd)
    , SnapshotCount(other.SnapshotCount)
    , ArchiveLaw(other.ArchiveLaw)
    , TornEnd(other.TornEnd)
{
    // The descriptor now belongs to the new reader; without this the old one's destructor would
    // close it too.
    other.Fd = -1;
}

bool TArchiveReader::ReadAt(std::uint64_t offset, void* data, std::size_t size) const
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    // pread takes its own offset and leaves the file position alone, so reads do not depend on
    // each other's order. False means that the file ended before size bytes; other failures throw.
    while (done < size) {
        const ssize_t got
            = ::pread(Fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ThrowFileError(errno, Path);
        if (got == 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

TArchiveSnapshot TArchiveReader::Read(std::int64_t index) const
{
    TSnapshotBytes bytes;
    const std::uint64_t offset
        = ArchiveHeaderSize + static_cast<std::uint64_t>(index) * ArchiveSnapshotSize;
    // An index past the end of the file ends here as well, since ReadAt comes back false.
    if (!ReadAt(offset, bytes.data(), bytes.size()) || !CheckSumHolds(bytes))
        throw TFileError("Archive damaged at snapshot " + std::to_string(index));
    TArchiveSnapshot snapshot;
    snapshot.Pass = static_cast<std::int64_t>(GetLittle(bytes.data(), PassSize));
    std::memcpy(&snapshot.Record, bytes.data() + PassSize, sizeof snapshot.Record);
    return snapshot;
}

std::vector<std::int64_t> TArchiveReader::Passes() const
{
    std::vector<std::int64_t> passes(static_cast<std::size_t>(SnapshotCount));
    for (std::int64_t i = 0; i < SnapshotCount; ++i) {
        // Only the 8 bytes of the pass are read from each snapshot, which spares loading the
        // records but leaves the check sums untested. A pass listed here may therefore belong to a
        // snapshot that Read refuses.
        std::uint8_t bytes[PassSize];
        if (!ReadAt(ArchiveHeaderSize + static_cast<std::uint64_t>(i) * ArchiveSnapshotSize, bytes,
                PassSize))
            throw TFileError("Archive damaged at snapshot " + std::to_string(i));
        passes[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(GetLittle(bytes, PassSize));
    }
    return passes;
}

#include "FileAccess.h"

#include "Errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace std::chrono_literals;

namespace {

bool HoldsNul(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Returns 0 or the errno of the failed write.
int WriteAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return ENOSPC;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// The last link of the path followed to the file it names (which need not
// exist yet), so that renaming replaces that file and keeps the link.
std::string FollowSymlinks(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0) ThrowFileError(errno, path);
        if (static_cast<std::size_t>(length) == sizeof target) ThrowFileError(ENAMETOOLONG, path);
        const std::string link(target, static_cast<std::size_t>(length));
        current = !link.empty() && link.front() == '/' ? link : FolderOf(current) + "/" + link;
    }
    ThrowFileError(ELOOP, path);
}

// The target itself, emptied, for the bytes to go straight into it.
int OpenInPlace(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) ThrowFileError(errno, path);
    return fd;
}

mode_t ModeOfNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileErrorText(int error, const std::string& path)
{
    switch (error) {
    case ENOENT:
        if (path.empty() || HoldsNul(path) || !IsFolder(FolderOf(path))) return "Invalid filename";
        return "File not found";
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    // What a FIFO or a socket gives that is opened without waiting.
    case ENXIO:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(error);
    }
}

void ThrowFileError(int error, const std::string& path)
{
    throw TFileError(FileErrorText(error, path), error);
}

int OpenForReading(const std::string& path)
{
    if (HoldsNul(path)) {
        errno = ENOENT;
        return -1;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode))
        error = ENXIO;
    // A device is then read as it comes, waiting for its bytes.
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

namespace {

// Reads up to size bytes into data; returns 0 or the errno of the failed
// read, with count the bytes there were. A wait for a device (a terminal)
// that a signal cuts short fails with EINTR, so that the caller may give up.
int ReadUpTo(const std::string& path, char* data, std::size_t size, std::size_t& count)
{
    count = 0;
    const int fd = OpenForReading(path);
    if (fd < 0) return errno;
    int error = 0;
    while (count < size) {
        const ssize_t got = ::read(fd, data + count, size - count);
        if (got < 0) error = errno;
        if (got <= 0) break;
        count += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return error;
}

} // namespace

std::size_t ReadFileStart(const std::string& path, void* data, std::size_t size)
{
    std::size_t count = 0;
    const int error = ReadUpTo(path, static_cast<char*>(data), size, count);
    if (error != 0) ThrowFileError(error, path);
    return count;
}

std::optional<std::string> ReadFileStartQuietly(const std::string& path, std::size_t size)
{
    std::string content(size, '\0');
    std::size_t count = 0;
    if (ReadUpTo(path, content.data(), size, count) != 0) return std::nullopt;
    content.resize(count);
    return content;
}

std::optional<std::string> ReadWholeFileQuietly(const std::string& path, std::size_t limit)
{
    const int fd = OpenForReading(path);
    if (fd < 0) return std::nullopt;
    struct stat info;
    bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::uintmax_t>(info.st_size) <= limit;
    std::string content;
    char buffer[65536];
    // One byte beyond the limit tells a file that grew past it.
    while (whole && content.size() <= limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - content.size());
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!whole || content.size() > limit) return std::nullopt;
    return content;
}

TFileReplacement::TFileReplacement(const std::string& path)
{
    if (path.empty() || HoldsNul(path)) ThrowFileError(ENOENT, path);
    // A pipe or a device is written as it is, under the name given: a name
    // such as /dev/stdout is a link that only the kernel can follow.
    struct stat info;
    const bool special
        = ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    Target = special ? path : FollowSymlinks(path);

    // A file that may not be written stays as it is, whatever its folder allows.
    const bool exists = special || ::stat(Target.c_str(), &info) == 0;
    if (exists) {
        const int fd = ::open(Target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) ThrowFileError(errno, Target);
        ::close(fd);
        if (!S_ISREG(info.st_mode)) {
            Fd = OpenInPlace(Target);
            return;
        }
    }

    std::string name = FolderOf(Target) + "/.kestrovane-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A writable file in a folder that takes no new files is written as before.
        if (exists && (error == EACCES || error == EPERM)) {
            Fd = OpenInPlace(Target);
            return;
        }
        ThrowFileError(error, Target);
    }
    Fd = fd;
    TemporaryPath = name;
    // The temporary file of a linked target only carries the bytes over.
    HardLinked = exists && info.st_nlink > 1;
    if (HardLinked) return;
    // Only a privileged process may give a file away; any other keeps its own.
    if (exists && ::fchown(fd, info.st_uid, info.st_gid) != 0 && errno != EPERM) Fail(errno);
    // After the owner, which clears the set-id bits. A file system that keeps
    // no modes refuses fchmod; the content still counts.
    static_cast<void>(::fchmod(fd, exists ? info.st_mode & 07777 : ModeOfNewFile()));
}

TFileReplacement::~TFileReplacement()
{
    Discard();
}

void TFileReplacement::Discard()
{
    if (Fd >= 0) ::close(std::exchange(Fd, -1));
    if (!TemporaryPath.empty()) ::unlink(std::exchange(TemporaryPath, std::string()).c_str());
}

void TFileReplacement::Fail(int error)
{
    Discard();
    Failure = error;
    ThrowFileError(error, Target);
}

void TFileReplacement::Write(const void* data, std::size_t size)
{
    if (Failure != 0) ThrowFileError(Failure, Target);
    const int error = WriteAll(Fd, data, size);
    if (error != 0) Fail(error);
    Position += size;
    Size = std::max(Size, Position);
}

bool TFileReplacement::Seekable() const
{
    return Fd >= 0 && ::lseek(Fd, 0, SEEK_CUR) >= 0;
}

void TFileReplacement::Seek(std::int64_t offset)
{
    if (Failure != 0) ThrowFileError(Failure, Target);
    if (offset < 0) Fail(EINVAL);
    if (::lseek(Fd, static_cast<off_t>(offset), SEEK_SET) < 0) Fail(errno);
    Position = static_cast<std::size_t>(offset);
}

void TFileReplacement::Commit()
{
    if (Failure != 0) ThrowFileError(Failure, Target);
    if (TemporaryPath.empty()) {
        // Closing can report a late write error, so it is checked like a write.
        if (::close(std::exchange(Fd, -1)) != 0) Fail(errno);
        return;
    }
    // The whole content is on the disk before the target is touched.
    if (::fsync(Fd) != 0) Fail(errno);
    if (HardLinked && CopyIntoTarget() == 0) {
        Discard();
        return;
    }
    // A linked target that could not be overwritten is replaced under this
    // name: it holds the whole new content, though the link is lost.
    if (::close(std::exchange(Fd, -1)) != 0) Fail(errno);
    if (::rename(TemporaryPath.c_str(), Target.c_str()) != 0) Fail(errno);
    TemporaryPath.clear();
}

int TFileReplacement::CopyIntoTarget() const
{
    // Not emptied first: content of the same size needs no new blocks.
    const int to = ::open(Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (to < 0) return errno;
    int error = ::lseek(Fd, 0, SEEK_SET) < 0 ? errno : 0;
    char buffer[65536];
    while (error == 0) {
        const ssize_t got = ::read(Fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        error = WriteAll(to, buffer, static_cast<std::size_t>(got));
    }
    if (error == 0 && ::ftruncate(to, static_cast<off_t>(Size)) != 0) error = errno;
    if (error == 0 && ::fsync(to) != 0) error = errno;
    if (::close(to) != 0 && error == 0) error = errno;
    return error;
}

void ReplaceFileContents(const std::string& path, const void* data, std::size_t size)
{
    TFileReplacement replacement(path);
    replacement.Write(data, size);
    replacement.Commit();
}

TFolderWriter::TFolderWriter(std::string folder)
    : Folder(std::move(folder))
    , LastSync(std::chrono::steady_clock::now())
{
}

TFolderWriter::~TFolderWriter()
{
    Discard();
}

void TFolderWriter::Discard()
{
    for (const TWaiting& file : Waiting)
        ::unlink(file.Temporary.c_str());
    Waiting.clear();
}

void TFolderWriter::Write(const std::string& name, const void* data, std::size_t size)
{
    const std::string target = Folder + "/" + name;
    struct stat info;
    if (::lstat(target.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_nlink > 1)) {
        ReplaceFileContents(target, data, size);
        return;
    }
    std::string temporary = Folder + "/.kestrovane-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) ThrowFileError(errno, target);
    static_cast<void>(::fchmod(fd, ModeOfNewFile()));
    int error = WriteAll(fd, data, size);
    // Closing can report a late write error, so it is checked like a write.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        ThrowFileError(error, target);
    }
    Waiting.push_back({ std::move(temporary), target });
    if (std::chrono::steady_clock::now() - LastSync >= 1s) Finish();
}

void TFolderWriter::Finish()
{
    LastSync = std::chrono::steady_clock::now();
    if (Waiting.empty()) return;
    const int folder = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = folder < 0 ? errno : 0;
    // One sync of the whole file system costs what one file's fsync does.
    if (error == 0 && ::syncfs(folder) != 0) error = errno;
    for (std::size_t i = 0; error == 0 && i < Waiting.size(); ++i) {
        if (::rename(Waiting[i].Temporary.c_str(), Waiting[i].Target.c_str()) != 0) {
            error = errno;
            Waiting.erase(Waiting.begin(), Waiting.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The names themselves are on the disk only once the folder is.
    if (error == 0 && ::fsync(folder) != 0) error = errno;
    if (folder >= 0) ::close(folder);
    if (error == 0) {
        Waiting.clear();
        return;
    }
    Discard();
    ThrowFileError(error, Folder);
}

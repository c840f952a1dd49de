#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file steps shared by gravon files, the start file and commentaries.
// Every failure throws TFileError with the user's text.

// The folder that holds the path's last name: "." when it names none.
std::string FolderOf(const std::string& path);

// The user's text for a failed file step on the path (errno value).
std::string FileErrorText(int error, const std::string& path);

[[noreturn]] void ThrowFileError(int error, const std::string& path);

// Reads up to size bytes from the start of the file; returns how many there were.
std::size_t ReadFileStart(const std::string& path, void* data, std::size_t size);

// Up to size bytes from the start, or nullopt when the file cannot be opened or read.
std::optional<std::string> ReadFileStartQuietly(const std::string& path, std::size_t size);

// The whole content of a regular file of at most limit bytes, or nullopt
// when it cannot be opened or read, holds more, or is a device (/dev/zero
// has no end).
std::optional<std::string> ReadWholeFileQuietly(const std::string& path, std::size_t limit);

// A descriptor open for reading, or -1 with errno set. Only a plain file or
// a character device (/dev/zero, a terminal) opens: a folder cannot be read
// as a file, and a FIFO or a socket could keep the program waiting for a
// writer forever, so they fail as access denied. Opening never waits. A name
// with a NUL byte in it names no file: the system would read another name.
int OpenForReading(const std::string& path);

// The new content of a file, written piece by piece, that takes the old
// content's place only on Commit. The bytes go to a temporary file beside the
// target, which is flushed and then renamed over it, so a failure at any step
// leaves the old content whole and no temporary file behind. A symlink is
// followed, so the file it names is replaced and the link stays; the
// permission bits, the owner and the group are kept where the process may set
// them. A file with more than one name is overwritten in place once the
// temporary file holds all of it, so that every name sees the new content.
// Where no file can be made beside the target, or the target is no plain file
// (a device must not be renamed over), the bytes go straight into it.
class TFileReplacement {
public:
    // Throws TFileError.
    explicit TFileReplacement(const std::string& path);
    // Without a Commit the old content stays and the temporary file goes.
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Throws TFileError with the error of the write that failed.
    void Write(const void* data, std::size_t size);
    // Whether Seek works: not into a pipe or a terminal.
    bool Seekable() const;
    // The next Write goes to this offset of the new content. Throws TFileError.
    void Seek(std::int64_t offset);
    // How far the new content reaches.
    std::int64_t Length() const { return static_cast<std::int64_t>(Size); }
    void Commit();

private:
    void Discard();
    [[noreturn]] void Fail(int error);
    // Returns 0 or the errno of the step that failed.
    int CopyIntoTarget() const;

    std::string Target;
    std::string TemporaryPath;
    int Fd = -1;
    bool HardLinked = false;
    std::size_t Size = 0;
    std::size_t Position = 0;
    int Failure = 0;
};

// Makes the file hold exactly these bytes, as a TFileReplacement does.
void ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

// Whole files written one after another into one folder, as the frames of a
// run are. Each goes into a temporary file beside its name; at most a second
// later, and at Finish, one sync of the file system puts all of them on the
// disk, and only then do they take their names. So whatever ends the program
// or the system, every name holds a whole file, for one sync a second instead
// of one a file (which costs more than making the file). A name that is
// already taken by something other than a plain file is written as
// ReplaceFileContents writes it, at once.
class TFolderWriter {
public:
    explicit TFolderWriter(std::string folder);
    // Files not yet named go: nothing says that they reached the disk.
    ~TFolderWriter();
    TFolderWriter(const TFolderWriter&) = delete;
    TFolderWriter& operator=(const TFolderWriter&) = delete;

    // Throws TFileError for the file's path; the file leaves nothing behind,
    // and those written before it are still named by Finish.
    void Write(const std::string& name, const void* data, std::size_t size);
    // Names every file written. Throws TFileError for the folder, and the
    // files that were waiting go.
    void Finish();

private:
    struct TWaiting {
        std::string Temporary;
        std::string Target;
    };
    void Discard();

    std::string Folder;
    std::vector<TWaiting> Waiting;
    std::chrono::steady_clock::time_point LastSync;
};

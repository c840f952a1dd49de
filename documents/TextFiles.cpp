/*
 * Handles the two small text files around a gravon set, the start file and the commentary. The
 * reading functions report failure quietly through nullopt or false, while creating and writing
 * throw TFileError. Opening for reading and replacing go through FileAccess, so its treatment of
 * devices, FIFOs and temporary files holds here too.
 */
#include "TextFiles.h"

#include "Errors.h"
#include "FileAccess.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char CarriageReturn = 13;
constexpr char EndOfFileMark = 26;

bool IsContinuationByte(char c)
{
    // Continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 gives 0x80, while the lead byte 0xC3
    // gives 0xC0.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the character that ends at `end` begins. A UTF-8 character is a lead
// byte and at most three continuation bytes; stray bytes count one each.
std::size_t CharacterStartBefore(const std::string& text, std::size_t end)
{
    // The end must be above 0, or end - 1 wraps round. For the bytes 61 C3 A9 and end 3, start
    // moves from 2 to 1 and stops at the lead byte.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && IsContinuationByte(text[start]))
        --start;
    return start;
}

} // namespace

bool CanOpenForReading(const std::string& path)
{
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<std::string> ReadStartName(const std::string& path)
{
    // A path has fewer than PATH_MAX bytes, its terminating NUL aside.
    std::optional<std::string> content = ReadFileStartQuietly(path, PATH_MAX);
    if (content) {
        const std::size_t end
            = content->find_first_of(std::string { CarriageReturn, EndOfFileMark });
        if (end != std::string::npos)
            content->resize(end);
        else if (content->size() == PATH_MAX)
            content->clear();
    }
    return content;
}

void CreateEmptyFile(const std::string& path)
{
    if (path.find('\0') != std::string::npos) ThrowFileError(ENOENT, path);
    // With O_NONBLOCK, opening a FIFO that has no reader fails with ENXIO instead of waiting.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) ThrowFileError(errno, path);
    if (::close(fd) != 0) ThrowFileError(errno, path);
}

void WriteStartFile(const std::string& path, const std::string& name)
{
    ReplaceFileContents(path, name.data(), name.size());
}

std::string CommentaryFileName(const std::string& name)
{
    // "set.ulv" steps back from 7 to 3 and gives "set.txt"; "abc" reaches 0 before the fourth step
    // and gives "abc.txt".
    std::size_t stem = name.size();
    for (int count = 0; count < 4; ++count) {
        if (stem == 0) return name + ".txt";
        stem = CharacterStartBefore(name, stem);
    }
    return name.substr(0, stem) + ".txt";
}

std::optional<std::string> ReadCommentary(const std::string& path)
{
    return ReadWholeFileQuietly(path, CommentaryLimit);
}

void WriteCommentary(const std::string& path, const std::string& text)
{
    struct stat info;
    // A failed stat, as for a new file, is no obstacle: the replacement below creates the file or
    // reports the error.
    if (path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0
        && S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > CommentaryLimit)
        throw TFileError("The commentary " + path
                + " is larger than 16 MiB: it was not read, and is kept as it is",
            EFBIG);
    ReplaceFileContents(path, text.data(), text.size());
}

#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The file steps shared by gravon files, the start file and commentaries.
// Every failure throws TFileError with the user's text.

// The user's text for a failed file step on the path (errno value).
std::string FileErrorText(int error, const std::string& path);

[[noreturn]] void ThrowFileError(int error, const std::string& path);

// Reads up to size bytes from the start of the file; returns how many there were.
std::size_t ReadFileStart(const std::string& path, void* data, std::size_t size);

// The whole content, or nullopt when the file cannot be opened or read.
std::optional<std::string> ReadWholeFileQuietly(const std::string& path);

// A descriptor open for reading, or -1 with errno set. A folder does not
// open: it cannot be read as a file.
int OpenForReading(const std::string& path);

// Makes the file hold exactly these bytes. They go to a temporary file beside
// the target, which is flushed and then renamed over it, so a failure at any
// step leaves the old content whole. A symlink is followed, so the file it
// names is replaced and the link stays; the permission bits are kept.
void ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Paths and texts are the system's bytes (on Linux, UTF-8 as a rule).

// True when the file can be opened for reading. Used where the program
// branches on a file quietly, without telling the user why.
bool CanOpenForReading(const std::string& path);

// The start file names the last gravon set: its characters up to the first
// carriage return, end-of-file mark (26) or the end. A line feed is part of
// the name. Only as many bytes as a path can have are read: a start file
// that holds no terminator within them names no set (an empty name), so a
// device or a huge file is never read whole. nullopt when the file cannot be
// opened.
std::optional<std::string> ReadStartName(const std::string& path);

// Creates the file empty, or empties it; never waits for a FIFO's reader.
// Throws TFileError.
void CreateEmptyFile(const std::string& path);

// Writes the name without a line end, replacing the file safely (a failure
// leaves the old content). Throws TFileError.
void WriteStartFile(const std::string& path, const std::string& name);

// The commentary beside a set: the name's last 4 characters become ".txt";
// a name of 3 characters or fewer gets ".txt" appended.
std::string CommentaryFileName(const std::string& name);

// A commentary is text typed into a memo: a file that holds more is not one.
inline constexpr std::size_t CommentaryLimit = std::size_t { 16 } << 20;

// The whole text of a commentary file; nullopt when it cannot be opened, or
// is not a regular file of at most CommentaryLimit bytes (a device such as
// /dev/zero has no end).
std::optional<std::string> ReadCommentary(const std::string& path);

// Replaces the commentary file safely with the text. A regular file of more
// than CommentaryLimit bytes was never read into the memo, and so is kept as
// it is. Throws TFileError.
void WriteCommentary(const std::string& path, const std::string& text);

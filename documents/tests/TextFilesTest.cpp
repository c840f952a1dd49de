/*
 * Checks how start files and commentary files are named, read and written, against real files
 * where files are involved. The naming and terminator rules run as tables of cases; the other
 * tests put a file, link, FIFO or device in place, call the function and compare what it returns
 * or leaves on disk. Contents are mostly set up and checked with WriteBytes and ReadBytes, so that
 * a reader and a writer sharing one mistake cannot hide it from each other. Throughout, nullopt
 * means nothing could be read, while an empty string means the file was read and gave no text.
 */
#include "TextFiles.h"
#include "CaseNames.h"
#include "Errors.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>

namespace {

using CasePrinting::PrintTo;

// One row of a table: Input is a file's contents for StartNameTest but a file name for
// CommentaryNameTest. Name labels the case through CaseName, and GoogleTest needs such labels
// unique within a suite.
struct TTextCase {
    const char* Name;
    std::string Input;
    std::string Output;
};

class StartNameTest : public testing::TestWithParam<TTextCase> {
protected:
    TTestFolder Folder;
};

TEST_P(StartNameTest, ReadsTheNameUpToTheFirstTerminator)
{
    const std::string path = Folder / "Start.048";
    WriteBytes(path, GetParam().Input);
    // The result is an optional, so an expected "" also demands that the file was opened: nullopt
    // would not equal it.
    EXPECT_EQ(ReadStartName(path), GetParam().Output);
}

// The name ends at the first carriage return or 0x1A, whichever comes first; a line feed ends
// nothing. The length limit applies to the name and not to the file: 14 bytes before a return
// still count with 2 * PATH_MAX bytes behind them. A hex escape swallows every hex digit after it,
// so text starting with a digit or a to f must not directly follow \x1A in a literal.
INSTANTIATE_TEST_SUITE_P(Contents, StartNameTest,
    testing::Values(TTextCase { "NoLineEnd", "/sets/pair.ulv", "/sets/pair.ulv" },
        TTextCase { "CarriageReturnLineFeed", "/sets/pair.ulv\r\n", "/sets/pair.ulv" },
        TTextCase { "EndOfFileMark", "/sets/a.ulv\x1A/sets/b.ulv", "/sets/a.ulv" },
        TTextCase { "MarkBeforeReturn", "/a\x1A\r", "/a" },
        TTextCase { "LineFeedIsPartOfTheName", "/sets/a\n.ulv\n", "/sets/a\n.ulv\n" },
        TTextCase { "ReturnFirst", "\r/sets/pair.ulv", "" }, TTextCase { "Empty", "", "" },
        TTextCase { "Utf8", "/Sätze/Größe.ulv\r\n", "/Sätze/Größe.ulv" },
        // A path has at most PATH_MAX - 1 bytes; more name no file at all.
        TTextCase { "LongestName", std::string(PATH_MAX - 1, 'a'), std::string(PATH_MAX - 1, 'a') },
        TTextCase { "LongerThanAName", std::string(PATH_MAX, 'a'), "" },
        TTextCase { "NameThenMoreThanANameCanHold",
            "/sets/pair.ulv\r" + std::string(2 * PATH_MAX, 'x'), "/sets/pair.ulv" }),
    CaseName);

class CommentaryNameTest : public testing::TestWithParam<TTextCase> { };

TEST_P(CommentaryNameTest, ReplacesTheLastFourCharacters)
{
    const std::string name = GetParam().Input;
    EXPECT_EQ(CommentaryFileName(name), GetParam().Output);
    EXPECT_EQ(name, GetParam().Input);
}

// Four characters go, not four bytes, and no dot is looked for: "Größe" has 5 characters in 7
// bytes and leaves "G", where cutting 4 bytes would split the ö. A name of fewer than four
// characters loses nothing and only gains ".txt".
INSTANTIATE_TEST_SUITE_P(Names, CommentaryNameTest,
    testing::Values(TTextCase { "Extension", "/sets/pair.ulv", "/sets/pair.txt" },
        TTextCase { "FigureName", "ThetraSpiral", "ThetraSp.txt" },
        TTextCase { "FourCharacters", "abcd", ".txt" },
        TTextCase { "ThreeCharacters", "abc", "abc.txt" }, TTextCase { "Empty", "", ".txt" },
        TTextCase { "TwoByteCharacters", "/sets/Bär.ulv", "/sets/Bär.txt" },
        TTextCase { "TwoByteCharactersInTheLastFour", "Größe", "G.txt" },
        TTextCase { "ThreeTwoByteCharacters", "äöü", "äöü.txt" },
        TTextCase { "ThreeByteCharacters", "x€€€€", "x.txt" },
        TTextCase { "FourByteCharacter", "a\xF0\x9F\x98\x80.ulv", "a\xF0\x9F\x98\x80.txt" },
        TTextCase { "ThreeFourByteCharacters", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
            "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80.txt" }),
    CaseName);

class TextFilesTest : public testing::Test {
protected:
    TTestFolder Folder;
};

TEST_F(TextFilesTest, QuietReadsGiveNothingForAFileThatDoesNotOpen)
{
    std::filesystem::create_directory(Folder / "sub");
    ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0644), 0);
    // A FIFO must not keep the test waiting for a writer.
    const TWatchdog watchdog(60);
    // The folder needs its own case: on Linux a plain read-only open of a directory succeeds, and
    // only reading from it fails.
    for (const std::string& path :
        { Folder / "none.txt", Folder / "none/x.txt", Folder / "sub", Folder / "fifo" }) {
        EXPECT_FALSE(CanOpenForReading(path)) << path;
        EXPECT_EQ(ReadStartName(path), std::nullopt) << path;
        EXPECT_EQ(ReadCommentary(path), std::nullopt) << path;
    }
    WriteBytes(Folder / "empty.txt", "");
    EXPECT_TRUE(CanOpenForReading(Folder / "empty.txt"));
    EXPECT_EQ(ReadCommentary(Folder / "empty.txt"), "");
}

TEST_F(TextFilesTest, StartFileHoldsTheNameWithoutALineEnd)
{
    const std::string path = Folder / "Start.048";
    // Longer than the name written next, so that a write which failed to cut the old contents
    // would leave a visible tail.
    WriteBytes(path, "/a/much/longer/name/than/the/next/one.ulv\r\n");
    WriteStartFile(path, "/sets/pair.ulv");
    // ReadStartName stops at a carriage return and would hide one written by mistake; the raw
    // bytes do not.
    EXPECT_EQ(ReadBytes(path), "/sets/pair.ulv");
    EXPECT_EQ(ReadStartName(path), "/sets/pair.ulv");
}

TEST_F(TextFilesTest, CommentaryKeepsItsBytesExactly)
{
    const std::string path = Folder / "pair.txt";
    // Mixes line ends, a blank line, two-byte characters and a last line without an end, so any
    // conversion of the text shows.
    const std::string text = "First line\r\nZweite Zeile: Größe\r\n\r\nlast";
    WriteCommentary(path, text);
    EXPECT_EQ(ReadBytes(path), text);
    EXPECT_EQ(ReadCommentary(path), text);
    WriteCommentary(path, "");
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(TextFilesTest, CreateEmptyFileMakesOrEmptiesTheFile)
{
    const std::string path = Folder / "Start.048";
    CreateEmptyFile(path);
    EXPECT_EQ(ReadBytes(path), "");
    WriteBytes(path, "/sets/pair.ulv");
    CreateEmptyFile(path);
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(ReadStartName(path), "");
}

// Endless zeros and a gigabyte of them are never read whole: they hold no
// terminator within the longest name, and so name no set.
TEST_F(TextFilesTest, StartFileWithoutEndNamesNoSet)
{
    const std::string huge = Folder / "huge";
    WriteBytes(huge, "");
    // resize_file needs an existing file and fills the growth with zeros, which most file systems
    // store as a hole, taking hardly any disk space.
    std::filesystem::resize_file(huge, std::uintmax_t { 1 } << 30);
    for (const std::string& path : { std::string("/dev/zero"), huge })
        EXPECT_EQ(ReadStartName(path), "") << path;
    std::filesystem::create_symlink("/dev/zero", Folder / "Start.048");
    EXPECT_EQ(ReadStartName(Folder / "Start.048"), "");
}

// A commentary is read only from a regular file that a memo can hold: endless
// zeros and a gigabyte of them are never read at all, and a file too large to
// have been shown is not written over.
TEST_F(TextFilesTest, CommentaryIsReadAndReplacedOnlyWithinItsLimit)
{
    const std::string huge = Folder / "huge.txt", largest = Folder / "largest.txt";
    WriteBytes(huge, "");
    std::filesystem::resize_file(huge, std::uintmax_t { 1 } << 30);
    // Exactly the limit, which is still allowed. The differing last byte shows whether the end of
    // the text really arrived.
    WriteBytes(largest, std::string(CommentaryLimit - 1, 'x') + "y");
    std::filesystem::create_symlink("/dev/zero", Folder / "zeros.txt");
    const TWatchdog watchdog(60);
    for (const std::string& path : { std::string("/dev/zero"), Folder / "zeros.txt", huge })
        EXPECT_EQ(ReadCommentary(path), std::nullopt) << path;
    const std::optional<std::string> text = ReadCommentary(largest);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), CommentaryLimit);
    EXPECT_EQ(text->back(), 'y');
    // One byte more is already too much, which pins the limit from both sides.
    std::filesystem::resize_file(largest, CommentaryLimit + 1);
    EXPECT_EQ(ReadCommentary(largest), std::nullopt);

    try {
        WriteCommentary(huge, "new text");
        ADD_FAILURE() << "wrote over a commentary that was never read";
    } catch (const TFileError& e) {
        EXPECT_EQ(std::string(e.what()),
            "The commentary " + huge
                + " is larger than 16 MiB: it was not read, and is kept as it is");
    }
    // Opening the file with truncation before checking its size would raise the same error but
    // leave 0 bytes here.
    EXPECT_EQ(std::filesystem::file_size(huge), std::uintmax_t { 1 } << 30);
    WriteCommentary(Folder / "zeros.txt", "into the device");
    // Writing goes through the link: saving to a new file and renaming it over the old one would
    // put a regular file in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(Folder / "zeros.txt"));
}

// A FIFO without a reader is not waited for: making it empty fails at once.
TEST_F(TextFilesTest, CreateEmptyFileDoesNotWaitForAFifo)
{
    const std::string path = Folder / "Start.048";
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const TWatchdog watchdog(60);
    try {
        CreateEmptyFile(path);
        ADD_FAILURE() << "made a FIFO an empty file";
    } catch (const TFileError& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

TEST_F(TextFilesTest, CreateEmptyFileReportsAMissingFolder)
{
    try {
        CreateEmptyFile(Folder / "none/Start.048");
        ADD_FAILURE() << "created a file in a missing folder";
    } catch (const TFileError& e) {
        // A missing folder has a text of its own, distinct from the "File access denied" of the
        // FIFO.
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
}

} // namespace

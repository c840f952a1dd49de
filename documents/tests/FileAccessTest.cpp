/*
 * Checks the file steps against a real file system: each test prepares a folder, runs a reader or
 * writer, then compares the error text, the bytes on disk and the names left in the folder. The
 * names matter as much as the bytes, because a forgotten temporary file shows up only there.
 * Tables of cases run one check over many paths, link layouts or writers. Some tests change the
 * limits, the umask or the permissions of the whole process or folder, and put them back before
 * they look at results. Those that depend on being root, or on not being root, skip themselves
 * otherwise.
 */
#include "FileAccess.h"
#include "CaseNames.h"
#include "Errors.h"
#include "GravonFile.h"
#include "TestFiles.h"
#include "TestSets.h"
#include "TextFiles.h"
#include "TraceFile.h"

#include <gtest/gtest.h>

#include <exception>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using CasePrinting::PrintTo;

// What the call throws, kept to be looked at later.
std::exception_ptr Caught(const std::function<void()>& call)
{
    // Catches every type, so a call made under a tight descriptor limit can fail without its
    // exception being examined there.
    try {
        call();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The text of the TFileError that the call throws, or a note that it threw none.
std::string ErrorOf(const std::function<void()>& call)
{
    const std::exception_ptr error = Caught(call);
    if (!error) return "(no error)";
    // Only TFileError is turned into text. An exception of another type leaves this function and
    // fails the test, so it cannot pass for an expected error.
    try {
        std::rethrow_exception(error);
    } catch (const TFileError& e) {
        return e.what();
    }
}

TGravonFileRecord SampleRecord(int seed)
{
    // The seed goes into the world and, negated, into the gravon of slot 1. The tests rely on
    // different seeds giving different records to tell the old content from the new.
    TGravonWorld w = EmptyWorld(TGravonLaw::EGravons, seed);
    PutGravon(w, 1, 0.0L, 0.0L, -seed, 0.0L, 0.0L);
    return RecordFromWorld(w);
}

std::string BytesOf(const TGravonFileRecord& record)
{
    // Comparing all the bytes works because RecordFromWorld starts from a zeroed record, so
    // Padding holds no leftover values.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

struct stat StatusOf(const std::string& path)
{
    // lstat reports on a symlink itself and not on its target, which the link tests need. If it
    // fails, the zeroed status stays, and its mode matches no file type.
    struct stat info { };
    ::lstat(path.c_str(), &info);
    return info;
}

mode_t ModeOf(const std::string& path)
{
    return StatusOf(path).st_mode;
}

// The test's folder holds the file "plain", the folder "sub", the FIFO
// "fifo" and the symlink "loop" that names itself.
struct TPathCase {
    const char* Name;
    std::string Path; // inside the test folder
    const char* Text;
};

class PathErrorTest : public testing::TestWithParam<TPathCase> {
protected:
    void SetUp() override
    {
        // One byte is less than a record, so reading this file opens it and then runs out of data.
        // The write tests also use the "x" to see that it was left alone.
        WriteBytes(Folder / "plain", "x");
        std::filesystem::create_directory(Folder / "sub");
        ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0644), 0) << std::strerror(errno);
        std::filesystem::create_symlink("loop", Folder / "loop");
    }

    std::string PathOfCase() const
    {
        // The empty name is passed on as it is; joined to the folder it would name the folder and
        // test another case.
        const std::string name = GetParam().Path;
        return name.empty() ? name : Folder / name;
    }

    TTestFolder Folder;
    // A FIFO must not keep a test waiting for a writer: ends the program instead.
    TWatchdog Watchdog { 60 };
};

class ReadErrorTest : public PathErrorTest { };

TEST_P(ReadErrorTest, ReportsWhyTheFileDoesNotOpen)
{
    const std::string path = PathOfCase();
    EXPECT_EQ(ErrorOf([&] { ReadGravonFile(path); }), GetParam().Text);
}

// The system reports ENOENT for both none.ulv and none/set.ulv, yet the expected texts differ,
// depending on whether the folder exists. Error 40 is ELOOP on Linux. The name with a NUL is built
// with its length, 5 + 1 + 4 = 10, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(Paths, ReadErrorTest,
    testing::Values(TPathCase { "MissingFile", "none.ulv", "File not found" },
        TPathCase { "MissingFolder", "none/set.ulv", "Invalid filename" },
        TPathCase { "FileTakenForAFolder", "plain/set.ulv", "Invalid filename" },
        TPathCase { "EmptyName", "", "Invalid filename" },
        TPathCase { "Folder", "sub", "File access denied" },
        TPathCase { "ShortFile", "plain", "Read beyond end of file" },
        TPathCase { "Fifo", "fifo", "File access denied" },
        TPathCase { "SymlinkLoop", "loop", "I/O error 40" },
        // The system would read the name up to the NUL: "plain".
        TPathCase { "NameWithANul", std::string("plain\0.ulv", 10), "Invalid filename" }),
    CaseName);

class WriteErrorTest : public PathErrorTest { };

TEST_P(WriteErrorTest, ReportsWhyTheFileCannotBeWritten)
{
    const std::string path = PathOfCase();
    EXPECT_EQ(ErrorOf([&] { WriteGravonFile(path, SampleRecord(1)); }), GetParam().Text);
    // The same four names as after SetUp: a failed write may neither add a temporary file nor
    // remove or rename what was there.
    EXPECT_EQ(Folder.Names(), (std::set<std::string> { "plain", "sub", "fifo", "loop" }));
    EXPECT_EQ(ReadBytes(Folder / "plain"), "x");
}

// A missing or a short file is no error here, since writing creates the one and replaces the
// other.
INSTANTIATE_TEST_SUITE_P(Paths, WriteErrorTest,
    testing::Values(TPathCase { "MissingFolder", "none/set.ulv", "Invalid filename" },
        TPathCase { "FileTakenForAFolder", "plain/set.ulv", "Invalid filename" },
        TPathCase { "EmptyName", "", "Invalid filename" },
        TPathCase { "Folder", "sub", "File access denied" },
        TPathCase { "SymlinkLoop", "loop", "I/O error 40" },
        // Written up to the NUL, it would replace "plain".
        TPathCase { "NameWithANul", std::string("plain\0.ulv", 10), "Invalid filename" }),
    CaseName);

TEST(FileErrorTextTest, NamesTheFailuresThatTestsCannotProvoke)
{
    // EIO has no text of its own and shows the numbered form; the errors below share texts with
    // more common ones.
    EXPECT_EQ(FileErrorText(EIO, "/tmp/set.ulv"), "I/O error 5");
    EXPECT_EQ(FileErrorText(EDQUOT, "/tmp/set.ulv"), "Disk full");
    EXPECT_EQ(FileErrorText(ENFILE, "/tmp/set.ulv"), "Too many open files");
    EXPECT_EQ(FileErrorText(ETXTBSY, "/tmp/set.ulv"), "File access denied");
    EXPECT_EQ(FileErrorText(EPERM, "/tmp/set.ulv"), "File access denied");
}

class SafeWriteTest : public testing::Test {
protected:
    TTestFolder Folder;
    // Built from Folder, so it must be declared after it. The file does not exist until a test
    // writes it.
    std::string Path = Folder / "set.ulv";
};

TEST_F(SafeWriteTest, ReportsTooManyOpenFiles)
{
    // The old content must be in place before the limit drops, as nothing can be opened after
    // that.
    WriteGravonFile(Path, SampleRecord(1));
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor becomes the limit, so no file opens.
    const int probe = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    ::close(probe);
    rlimit tight = saved;
    // With descriptors 0 to 4 in use, the probe is 5, and a limit of 5 allows only numbers below
    // 5. Just the soft limit changes, so the process may raise it again afterwards.
    tight.rlim_cur = static_cast<rlim_t>(probe);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The errors are only looked at once files open again: the sanitizers
    // need descriptors of their own to inspect an exception object.
    const std::exception_ptr readError = Caught([&] { ReadGravonFile(Path); });
    const std::exception_ptr writeError = Caught([&] { WriteGravonFile(Path, SampleRecord(2)); });
    ::setrlimit(RLIMIT_NOFILE, &saved);

    // Rethrowing a null exception pointer is undefined, so both must be known to hold an error
    // before the lines below.
    ASSERT_TRUE(readError && writeError) << "a file opened beyond the limit";
    EXPECT_EQ(ErrorOf([&] { std::rethrow_exception(readError); }), "Too many open files");
    EXPECT_EQ(ErrorOf([&] { std::rethrow_exception(writeError); }), "Too many open files");
    EXPECT_EQ(ReadBytes(Path), BytesOf(SampleRecord(1)));
}

TEST_F(SafeWriteTest, LeavesNothingButTheTarget)
{
    // The first write creates the file and the second replaces it, so both ways are checked for
    // leftovers.
    WriteGravonFile(Path, SampleRecord(1));
    WriteGravonFile(Path, SampleRecord(2));
    EXPECT_EQ(ReadBytes(Path), BytesOf(SampleRecord(2)));
    EXPECT_EQ(Folder.Names(), std::set<std::string> { "set.ulv" });
}

TEST_F(SafeWriteTest, KeepsThePermissionBitsOfTheOldFile)
{
    WriteBytes(Path, "old");
    // chmod sets the bits exactly, whereas a mode given at creation would pass through the umask.
    // The mask 07777 below drops the file type from the mode.
    ASSERT_EQ(::chmod(Path.c_str(), 0640), 0);
    WriteGravonFile(Path, SampleRecord(1));
    EXPECT_EQ(ModeOf(Path) & 07777, 0640u);
}

TEST_F(SafeWriteTest, GivesANewFileTheModeTheUmaskAllows)
{
    // A new file asks for 0666, and 0666 without the bits of 027 is 0640. The umask belongs to the
    // whole process, so it is restored before anything is checked.
    const mode_t saved = ::umask(027);
    WriteGravonFile(Path, SampleRecord(1));
    ::umask(saved);
    EXPECT_EQ(ModeOf(Path) & 07777, 0640u);
}

TEST_F(SafeWriteTest, ReplacesTheFileASymlinkNamesAndKeepsTheLink)
{
    std::filesystem::create_directory(Folder / "data");
    WriteBytes(Folder / "data/real.ulv", "old");
    // A relative link to an absolute one to the file.
    ASSERT_EQ(::symlink((Folder / "data/real.ulv").c_str(), (Folder / "data/inner").c_str()), 0);
    // The chain runs from set.ulv to data/inner to data/real.ulv. The relative target counts from
    // the folder that holds the link, not from the working directory.
    ASSERT_EQ(::symlink("data/inner", Path.c_str()), 0);

    WriteGravonFile(Path, SampleRecord(3));

    EXPECT_TRUE(S_ISLNK(ModeOf(Path)));
    EXPECT_TRUE(S_ISLNK(ModeOf(Folder / "data/inner")));
    EXPECT_EQ(ReadBytes(Folder / "data/real.ulv"), BytesOf(SampleRecord(3)));
    EXPECT_EQ(Folder.Names(), (std::set<std::string> { "data", "set.ulv" }));
}

TEST_F(SafeWriteTest, CreatesTheFileThatADanglingSymlinkNames)
{
    // The link's target does not exist yet, so the write has to create new.ulv and not put a file
    // in the link's place.
    ASSERT_EQ(::symlink("new.ulv", Path.c_str()), 0);
    WriteGravonFile(Path, SampleRecord(4));
    EXPECT_TRUE(S_ISLNK(ModeOf(Path)));
    EXPECT_EQ(ReadBytes(Folder / "new.ulv"), BytesOf(SampleRecord(4)));
}

struct TLinkCase {
    const char* Name;
    std::size_t OldSize;
};

class HardLinkTest : public SafeWriteTest, public testing::WithParamInterface<TLinkCase> { };

// Every name of the file sees the new set, which replaces the old content
// whatever its length.
TEST_P(HardLinkTest, EveryNameSeesTheNewContent)
{
    WriteBytes(Path, std::string(GetParam().OldSize, 'o'));
    const std::string other = Folder / "other.ulv";
    ASSERT_EQ(::link(Path.c_str(), other.c_str()), 0);
    // A rename would give Path another inode and leave the other name with the old content. The
    // same inode and a link count of 2 show that the file was overwritten in place.
    const ino_t inode = StatusOf(Path).st_ino;

    WriteGravonFile(Path, SampleRecord(6));

    EXPECT_EQ(ReadBytes(other), BytesOf(SampleRecord(6)));
    EXPECT_EQ(StatusOf(Path).st_ino, inode);
    EXPECT_EQ(StatusOf(Path).st_nlink, 2u);
    EXPECT_EQ(Folder.Names(), (std::set<std::string> { "other.ulv", "set.ulv" }));
}

// The old sizes are 3, 3912 and 11736 bytes. The last shows that an overwrite in place also cuts
// off the old tail.
INSTANTIATE_TEST_SUITE_P(OldFiles, HardLinkTest,
    testing::Values(TLinkCase { "Shorter", 3 }, TLinkCase { "SameSize", GravonRecordSize },
        TLinkCase { "Longer", 3 * GravonRecordSize }),
    CaseName);

TEST_F(SafeWriteTest, KeepsTheOwnerAndGroupOfTheOldFile)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    WriteBytes(Path, "old");
    // The new file is made by root, so these ids can only appear on it if they were carried over.
    // The numbers need not belong to existing accounts.
    ASSERT_EQ(::chown(Path.c_str(), 4321, 8765), 0);
    WriteGravonFile(Path, SampleRecord(1));
    EXPECT_EQ(StatusOf(Path).st_uid, 4321u);
    EXPECT_EQ(StatusOf(Path).st_gid, 8765u);
}

// A user who may not give the file its group back still saves it.
TEST_F(SafeWriteTest, SavesWhereTheGroupCannotBeKept)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t User = 4321;
    constexpr gid_t OwnGroup = 4321, OtherGroup = 8765;
    WriteBytes(Path, "old");
    ASSERT_EQ(::chown(Path.c_str(), User, OtherGroup), 0);
    // The child is neither root nor the folder's owner, so it needs this to make its temporary
    // file beside the target.
    ASSERT_EQ(::chmod(Folder.Path.c_str(), 0777), 0);
    // Giving up root cannot be undone, so it happens in a child and the test process keeps its
    // rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: changing the groups needs root, so setuid comes last. Clearing the
        // extra groups makes sure that the child is not a member of OtherGroup.
        const bool becameUser
            = ::setgroups(0, nullptr) == 0 && ::setgid(OwnGroup) == 0 && ::setuid(User) == 0;
        // The exit status tells the parent what happened: 3 for no change of user, 1 for a failed
        // save, 0 for success. _exit skips destructors and exit handlers, so the child does not
        // clean up the folder that the parent still uses.
        if (!becameUser) ::_exit(3);
        try {
            WriteGravonFile(Path, SampleRecord(2));
        } catch (const TFileError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(Path), BytesOf(SampleRecord(2)));
    EXPECT_EQ(StatusOf(Path).st_uid, User);
    // The saved file has the child's own group: keeping the old one was refused, and that did not
    // make the save fail.
    EXPECT_EQ(StatusOf(Path).st_gid, OwnGroup);
}

TEST_F(SafeWriteTest, WritesIntoADeviceInsteadOfReplacingIt)
{
    const std::string device = Folder / "null";
    // Major 1, minor 3 is the null device on Linux. A replacement by rename would leave a regular
    // file under this name, which the S_ISCHR check below would notice.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node: " << std::strerror(errno);
    WriteGravonFile(device, SampleRecord(1));
    EXPECT_TRUE(S_ISCHR(ModeOf(device)));
    EXPECT_EQ(Folder.Names(), std::set<std::string> { "null" });
}

struct TDescriptorCase {
    const char* Name;
    // Ends with a slash, because the descriptor's number is appended directly.
    const char* Folder; // holds one name for each open descriptor of the process
    bool ThroughALink; // as /dev/stdout leads there
};

class DescriptorNameTest : public SafeWriteTest,
                           public testing::WithParamInterface<TDescriptorCase> { };

// Such a name is a link that only the kernel can follow (to "pipe:[N]" for a
// pipe): the bytes go into whatever the descriptor is.
TEST_P(DescriptorNameTest, WritesIntoThePipeBehindIt)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string path = GetParam().Folder + std::to_string(ends[1]);
    if (GetParam().ThroughALink) {
        ASSERT_EQ(::symlink(path.c_str(), Path.c_str()), 0);
        path = Path;
    }
    // Nobody reads yet, so the write must fit into the pipe's buffer or it would block. The
    // record's 3912 bytes do.
    EXPECT_NO_THROW(WriteGravonFile(path, SampleRecord(1)));
    ::close(ends[1]);
    std::string piped;
    char buffer[4096];
    // The read returns 0 only when no write end is open, so the loop ends because ends[1] was
    // closed first.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        piped.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    EXPECT_EQ(piped, BytesOf(SampleRecord(1)));
}

INSTANTIATE_TEST_SUITE_P(Names, DescriptorNameTest,
    testing::Values(TDescriptorCase { "DevFd", "/dev/fd/", false },
        TDescriptorCase { "ProcSelfFd", "/proc/self/fd/", false },
        TDescriptorCase { "LinkToProcSelfFd", "/proc/self/fd/", true }),
    CaseName);

TEST_F(SafeWriteTest, ReadOnlyFileStaysAsItWas)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files; the read-only mount covers it";
    WriteBytes(Path, "old");
    ASSERT_EQ(::chmod(Path.c_str(), 0444), 0);
    // A rename needs write permission on the folder only and would get past the file's mode 0444.
    // The refusal expected here shows that the target's own permission counts.
    EXPECT_EQ(ErrorOf([&] { WriteGravonFile(Path, SampleRecord(1)); }), "File access denied");
    EXPECT_EQ(ReadBytes(Path), "old");
    EXPECT_EQ(Folder.Names(), std::set<std::string> { "set.ulv" });
}

TEST_F(SafeWriteTest, WritableFileInAClosedFolderIsWrittenInPlace)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root creates files in any folder";
    WriteBytes(Path, "old");
    // Without write permission on the folder no temporary file can be made, though the file itself
    // stays writable. The error is kept as text, so that the folder is opened again before a
    // failed check can end the test.
    ASSERT_EQ(::chmod(Folder.Path.c_str(), 0555), 0);
    const std::string error = ErrorOf([&] { WriteGravonFile(Path, SampleRecord(1)); });
    ::chmod(Folder.Path.c_str(), 0755);
    EXPECT_EQ(error, "(no error)");
    EXPECT_EQ(ReadBytes(Path), BytesOf(SampleRecord(1)));
}

// Each writer of the program, with the file it replaces.
struct TWriterCase {
    const char* Name;
    std::function<void(const std::string&)> Write;
};

class FailingDiskTest : public MountedFolderTest, public testing::WithParamInterface<TWriterCase> {
protected:
    // The old content is 3000 bytes of one letter, which none of the writers produces, so an
    // untouched file is easy to tell from a partly written one.
    std::string Path = Folder / "target";
    const std::string Old = std::string(3000, 'o');
};

TEST_P(FailingDiskTest, ReadOnlyFileSystemKeepsTheOldFile)
{
    WriteBytes(Path, Old);
    RemountReadOnly();
    EXPECT_EQ(ErrorOf([&] { GetParam().Write(Path); }), "File access denied");
    EXPECT_EQ(ReadBytes(Path), Old);
    // The second call covers a name that does not exist yet, where there is no old file to open
    // and the failure comes from creating one.
    EXPECT_EQ(ErrorOf([&] { GetParam().Write(Folder / "new"); }), "File access denied");
    EXPECT_EQ(Folder.Names(), std::set<std::string> { "target" });
}

TEST_P(FailingDiskTest, FullDiskKeepsTheOldFileAndNoTemporary)
{
    WriteBytes(Path, Old);
    // The old file is written first, as it would find no room later. The file "filler" in the
    // names below comes from this step.
    FillDisk();
    EXPECT_EQ(ErrorOf([&] { GetParam().Write(Path); }), "Disk full");
    EXPECT_EQ(ReadBytes(Path), Old);
    EXPECT_EQ(Folder.Names(), (std::set<std::string> { "filler", "target" }));
}

// A file with two names is not touched before the whole content is on the disk.
TEST_P(FailingDiskTest, FullDiskKeepsBothNamesOfALinkedFile)
{
    WriteBytes(Path, Old);
    // Two names lead to the overwrite in place, the one path that could damage the old content if
    // it began before the new content was stored.
    ASSERT_EQ(::link(Path.c_str(), (Folder / "link").c_str()), 0);
    FillDisk();
    EXPECT_EQ(ErrorOf([&] { GetParam().Write(Path); }), "Disk full");
    EXPECT_EQ(ReadBytes(Path), Old);
    EXPECT_EQ(ReadBytes(Folder / "link"), Old);
    EXPECT_EQ(Folder.Names(), (std::set<std::string> { "filler", "link", "target" }));
}

// A trace of a full set over a few passes, larger than one write.
void WriteTrace(const std::string& path)
{
    // A record of 3912 bytes means 48 slots, so three passes give 144 rows after the header.
    TGravonWorld w = EmptyWorld();
    for (int k = 1; k <= MaxGravonCount; ++k)
        PutGravon(w, k, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L);
    TTraceFile trace(path);
    for (int pass = 1; pass <= 3; ++pass)
        trace.Write(w, pass);
    // Write stores a failure without throwing, so this is where the error of a full disk comes
    // out, and without this call the file would not be replaced.
    trace.Close();
}

// The writer of a run's frames, which names its files when finished.
void WriteThroughFolder(const std::string& path)
{
    // FolderWriter takes the folder and the name apart. For a path without a slash, FolderOf gives
    // "." and rfind + 1 wraps to 0, so the whole path is the name.
    TFolderWriter files(FolderOf(path));
    const std::string bytes(5000, 'p');
    files.Write(path.substr(path.rfind('/') + 1), bytes.data(), bytes.size());
    files.Finish();
}

// The commentary case stays below CommentaryLimit with both its old and new content, so the size
// check does not hide the disk's error.
INSTANTIATE_TEST_SUITE_P(Writers, FailingDiskTest,
    testing::Values(TWriterCase { "GravonFile",
                        [](const std::string& path) { WriteGravonFile(path, SampleRecord(5)); } },
        TWriterCase {
            "StartFile", [](const std::string& path) { WriteStartFile(path, "/sets/pair.ulv"); } },
        TWriterCase { "Commentary",
            [](const std::string& path) { WriteCommentary(path, std::string(5000, 'c')); } },
        TWriterCase { "Trace", WriteTrace }, TWriterCase { "FolderWriter", WriteThroughFolder }),
    CaseName);

// Files written in the folder that have not taken a name: the temporary ones.
std::set<std::string> Unnamed(const TTestFolder& folder, const std::set<std::string>& named)
{
    std::set<std::string> rest;
    for (const std::string& name : folder.Names())
        if (!named.count(name)) rest.insert(name);
    return rest;
}

TEST(FolderWriterTest, FilesTakeTheirNamesOnlyWhenFinished)
{
    TTestFolder folder;
    TFolderWriter files(folder.Path);
    files.Write("a.png", "first", 5);
    files.Write("b.png", "second", 6);
    EXPECT_EQ(folder.Names().count("a.png") + folder.Names().count("b.png"), 0u);
    // Both files already exist in full under temporary names, which shows that Write does not
    // merely keep the bytes in memory.
    EXPECT_EQ(Unnamed(folder, {}).size(), 2u);
    files.Finish();
    EXPECT_EQ(folder.Names(), (std::set<std::string> { "a.png", "b.png" }));
    EXPECT_EQ(ReadBytes(folder / "a.png"), "first");
    EXPECT_EQ(ReadBytes(folder / "b.png"), "second");
    // Finish does not end the writer: it can take more files, and another Finish names them.
    files.Write("c.png", "third", 5);
    files.Finish();
    EXPECT_EQ(ReadBytes(folder / "c.png"), "third");
}

TEST(FolderWriterTest, UnfinishedFilesLeaveNothingBehind)
{
    TTestFolder folder;
    {
        // The inner scope runs the destructor without a Finish before the folder is looked at.
        TFolderWriter files(folder.Path);
        files.Write("a.png", "first", 5);
    }
    EXPECT_TRUE(folder.Names().empty());
}

// A program killed in a long run keeps all but its last second of files.
TEST(FolderWriterTest, FilesTakeTheirNamesWithinASecond)
{
    TTestFolder folder;
    TFolderWriter files(folder.Path);
    files.Write("a.png", "first", 5);
    ::usleep(1100 * 1000);
    // The pause of 1.1 seconds puts this write past the one-second mark, so it names the waiting
    // file and its own. There is no Finish, so the names can only come from here.
    files.Write("b.png", "second", 6);
    EXPECT_EQ(ReadBytes(folder / "a.png"), "first");
    EXPECT_EQ(ReadBytes(folder / "b.png"), "second");
    EXPECT_EQ(folder.Names(), (std::set<std::string> { "a.png", "b.png" }));
}

TEST(FolderWriterTest, AMissingFolderNamesTheFile)
{
    TTestFolder folder;
    // Making the writer does not touch the folder, so a missing one is reported at the first
    // Write. The failed file is not left waiting, and Finish then has nothing to complain about.
    TFolderWriter files(folder / "missing");
    EXPECT_EQ(ErrorOf([&] { files.Write("a.png", "first", 5); }), "Invalid filename");
    EXPECT_NO_THROW(files.Finish());
}

class FolderWriterDiskTest : public MountedFolderTest { };

// A file that meets a full disk goes, and those before it still are named.
TEST_F(FolderWriterDiskTest, AFullDiskKeepsTheFilesWrittenBefore)
{
    TFolderWriter files(Folder.Path);
    files.Write("a.png", "first", 5);
    // The disk is not filled beforehand: 64 KiB must be more than the mounted file system has
    // free, while the five bytes of a.png fit.
    const std::string big(64 * 1024, 'b');
    EXPECT_EQ(ErrorOf([&] { files.Write("b.png", big.data(), big.size()); }), "Disk full");
    files.Finish();
    EXPECT_EQ(Folder.Names(), std::set<std::string> { "a.png" });
    EXPECT_EQ(ReadBytes(Folder / "a.png"), "first");
}

} // namespace

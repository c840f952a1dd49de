#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

// A fresh folder for one test, removed with everything in it afterwards.
class TTestFolder {
public:
    TTestFolder()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "kestrovane-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
        Path = pattern;
    }
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;
    ~TTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }

    std::string operator/(const std::string& name) const { return Path + "/" + name; }

    // The names in the folder, to see that no temporary file stays behind.
    std::set<std::string> Names() const { return NamesIn(Path); }

    static std::set<std::string> NamesIn(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string Path;
};

// Ends the test program when a step lasts too long, so that one that waits
// for ever (a FIFO without a writer) fails instead of hanging.
class TWatchdog {
public:
    explicit TWatchdog(unsigned seconds) { ::alarm(seconds); }
    ~TWatchdog() { ::alarm(0); }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tiny tmpfs mounted on an empty folder, for a full disk and a read-only
// file system. It needs the right to mount (root in CI); Mounted tells
// whether that was given.
class TSmallDisk {
public:
    explicit TSmallDisk(const std::string& folder)
        : Folder(folder)
    {
        Mounted = ::mount("tmpfs", Folder.c_str(), "tmpfs", 0, "size=16k,mode=0755") == 0;
        if (!Mounted) Error = std::strerror(errno);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    ~TSmallDisk()
    {
        if (Mounted) ::umount2(Folder.c_str(), MNT_DETACH);
    }

    void RemountReadOnly()
    {
        const int result
            = ::mount("tmpfs", Folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k");
        ASSERT_EQ(result, 0) << std::strerror(errno);
    }

    // Takes up every free block, so that the next write finds the disk full.
    void FillDisk()
    {
        const int fd = ::open((Folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) { }
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(error, ENOSPC);
    }

    std::string Folder;
    bool Mounted = false;
    std::string Error;
};

// A test on a tiny tmpfs of its own; without the right to mount it is skipped.
class MountedFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Disk.Mounted) GTEST_SKIP() << "cannot mount a tmpfs: " << Disk.Error;
    }

    void RemountReadOnly() { Disk.RemountReadOnly(); }
    void FillDisk() { Disk.FillDisk(); }

    TTestFolder Folder;
    TSmallDisk Disk { Folder.Path };
};

#include "Outputs.h"

#include "Errors.h"
#include "FileAccess.h"
#include "Frames.h"

#include <cerrno>
#include <dirent.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using TIdentity = std::pair<dev_t, ino_t>;

std::optional<TIdentity> IdentityOf(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return TIdentity { info.st_dev, info.st_ino };
}

// A file that is there already, as one output would replace it.
struct TExistingFile {
    TIdentity Identity;
    // How messages name it, when the output's name alone does not.
    std::string Shown;
};

// An output and where it will lie: the plain files that are there and that
// it would replace or remove, and the folder where it makes new files with
// the names it makes there. A device or a pipe takes every output as it
// comes, so none is lost there: it lies nowhere.
struct TOutput {
    // "--out", "--trace", "--archive", "--frames", or "The listing".
    std::string Name;
    bool IsListing = false;
    bool MayBeTheSet = false;
    std::vector<TExistingFile> Files;
    std::optional<TIdentity> Folder;
    std::string FolderPath;
    // The one name of a single file, or none for a family of names.
    std::optional<std::string> NewName;
    std::function<bool(const std::string&)> MakesName;

    std::string Subject(const std::string& shown) const
    {
        return shown.empty() ? Name : Name + " (" + shown + ")";
    }
};

TOutput SingleFile(const std::string& name, const std::string& path)
{
    TOutput output;
    output.Name = name;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode)) output.Files.push_back({ { info.st_dev, info.st_ino }, "" });
        return output;
    }
    output.FolderPath = FolderOf(path);
    output.Folder = IdentityOf(output.FolderPath);
    output.NewName = path.substr(path.rfind('/') + 1);
    output.MakesName = [only = *output.NewName](const std::string& name) { return name == only; };
    return output;
}

TOutput ListingOutput()
{
    TOutput output;
    output.Name = "The listing";
    output.IsListing = true;
    struct stat info;
    if (::fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode))
        output.Files.push_back({ { info.st_dev, info.st_ino }, "" });
    return output;
}

// The frames: every frame the run will write, and the frame-*.png files of
// an earlier run, which it would remove or refuses to mix with.
TOutput Frames(const TRunOptions& options, bool& holdsFrames)
{
    TOutput output;
    output.Name = "--frames";
    output.FolderPath = options.FramesPath;
    output.Folder = IdentityOf(options.FramesPath);
    const std::int64_t last = LastFrameIndex(options);
    output.MakesName = [last](const std::string& name) {
        const std::optional<std::int64_t> index = FrameIndexOf(name);
        return index && *index <= last;
    };
    holdsFrames = false;
    DIR* folder = ::opendir(options.FramesPath.c_str());
    if (!folder) {
        // A folder that is not there holds nothing; writing the first frame says why.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return output;
        throw TFileError(
            FileErrorText(error, options.FramesPath) + ": " + options.FramesPath, error);
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (!IsFrameName(name)) continue;
        const std::string path = options.FramesPath + "/" + name;
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        holdsFrames = true;
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            output.Files.push_back({ { info.st_dev, info.st_ino }, path });
    }
    ::closedir(folder);
    return output;
}

// Where the two outputs would meet, named as a message shows it; nullopt
// when they stand apart.
std::optional<std::pair<std::string, std::string>> Meeting(const TOutput& a, const TOutput& b)
{
    for (const TExistingFile& fa : a.Files) {
        for (const TExistingFile& fb : b.Files) {
            if (fa.Identity == fb.Identity) return std::pair { fa.Shown, fb.Shown };
        }
    }
    if (!a.Folder || !b.Folder || *a.Folder != *b.Folder) return std::nullopt;
    // One of them names a single file: the other makes it or not.
    const auto inFolder = [](const TOutput& o, const std::string& name) {
        return o.NewName ? std::string() : o.FolderPath + "/" + name;
    };
    if (a.NewName && b.MakesName(*a.NewName))
        return std::pair { inFolder(a, *a.NewName), inFolder(b, *a.NewName) };
    if (b.NewName && a.MakesName(*b.NewName))
        return std::pair { inFolder(a, *b.NewName), inFolder(b, *b.NewName) };
    // Two families in one folder may well make one name.
    if (!a.NewName && !b.NewName) return std::pair { a.FolderPath, b.FolderPath };
    return std::nullopt;
}

} // namespace

void CheckOutputsStandApart(const TRunOptions& options)
{
    // Written in this order; the listing comes last.
    std::vector<TOutput> outputs;
    if (!options.OutPath.empty()) {
        outputs.push_back(SingleFile("--out", options.OutPath));
        outputs.back().MayBeTheSet = true;
    }
    if (!options.TracePath.empty()) outputs.push_back(SingleFile("--trace", options.TracePath));
    if (!options.ArchivePath.empty())
        outputs.push_back(SingleFile("--archive", options.ArchivePath));
    bool holdsFrames = false;
    if (!options.FramesPath.empty()) outputs.push_back(Frames(options, holdsFrames));
    if (!options.FilmPath.empty()) outputs.push_back(SingleFile("--film", options.FilmPath));
    if (options.ListVelocities) outputs.push_back(ListingOutput());

    TOutput set;
    set.Name = "the set";
    if (const auto identity = IdentityOf(options.SetPath)) set.Files.push_back({ *identity, "" });
    for (const TOutput& output : outputs) {
        if (output.MayBeTheSet) continue;
        const auto meeting = Meeting(output, set);
        if (!meeting) continue;
        if (output.IsListing)
            throw TUsageError("The listing would go into the gravon set that is run.");
        throw TUsageError(output.Subject(meeting->first)
            + " names the gravon set that is run; only --out may replace it.");
    }
    // The safe write of --out or --trace puts a new file in the place of the
    // one that the listing goes into, and the listing would go with the old one.
    for (std::size_t later = 1; later < outputs.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            const TOutput &a = outputs[earlier], &b = outputs[later];
            const auto meeting = Meeting(a, b);
            if (!meeting) continue;
            if (b.IsListing)
                throw TUsageError(
                    "The listing would go into the file of " + a.Subject(meeting->first) + ".");
            throw TUsageError(b.Subject(meeting->second) + " and " + a.Subject(meeting->first)
                + " name the same file.");
        }
    }
    if (holdsFrames && !options.ReplaceFrames) {
        throw TUsageError(options.FramesPath
            + " already holds frames; choose an empty folder or add --replace-frames.");
    }
}

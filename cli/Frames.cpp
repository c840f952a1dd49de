/*
 * Writes pictures as numbered PNG files into one folder and starts the offscreen Qt application.
 * FrameName and FrameIndexOf convert between number and file name, and TFrameWriter counts the
 * frames as it writes them. RemoveOldFrames belongs before the first Write, since it would delete
 * new frames as readily as old ones, and Finish after the last.
 */
#include "Frames.h"

#include "Errors.h"
#include "FileAccess.h"
#include "PictureFile.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <dirent.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view FramePrefix = "frame-";
constexpr std::string_view FrameSuffix = ".png";

// Qt's own notices (a missing runtime folder and the like, some of them sent
// as errors) are no concern of the runner's callers, whose scripts read its
// standard error: the runner reports every failure of its own.
void KeepOnlyQtFatalErrors(
    QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

// Whatever comes in, a plain TGravonError goes out, so callers further up cannot catch it as a
// TFileError.
[[noreturn]] void ThrowNamingTheFile(const TGravonError& e, const std::string& path)
{
    throw TGravonError(std::string(e.what()) + ": " + path);
}

} // namespace

std::unique_ptr<QGuiApplication> StartOffscreenGui()
{
    qInstallMessageHandler(KeepOnlyQtFatalErrors);
    // Qt keeps references to these for the application's whole life.
    static int argc = 1;
    static char name[] = "kestrovane-run";
    static char* argv[] = { name, nullptr };
    // Qt picks its platform while the application is constructed, so this has to be set before; it
    // replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Six digits are a minimum, not a limit: 12 gives frame-000012.png and 1234567 keeps all seven
// digits.
std::string FrameName(std::int64_t index)
{
    char name[48];
    std::snprintf(name, sizeof name, "frame-%06" PRId64 ".png", index);
    return name;
}

// The middle part is not looked at, so frame-old.png passes too, and RemoveOldFrames goes by this
// test.
bool IsFrameName(const std::string& name)
{
    return name.size() >= FramePrefix.size() + FrameSuffix.size()
        && name.compare(0, FramePrefix.size(), FramePrefix) == 0
        && name.compare(name.size() - FrameSuffix.size(), FrameSuffix.size(), FrameSuffix) == 0;
}

std::optional<std::int64_t> FrameIndexOf(const std::string& name)
{
    if (!IsFrameName(name)) return std::nullopt;
    const std::string digits
        = name.substr(FramePrefix.size(), name.size() - FramePrefix.size() - FrameSuffix.size());
    std::int64_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Refuses an empty number, one too large for 64 bits, and digits followed by anything else,
    // such as 12a.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // frame-0000001.png is no name that a run gives.
    if (FrameName(index) != name) return std::nullopt;
    return index;
}

// The division drops the remainder: 10 passes with Every at 4 give 2. Every must not be zero.
std::int64_t LastFrameIndex(const TRunOptions& options)
{
    return options.Passes / options.Every;
}

TFrameWriter::TFrameWriter(const TRunOptions& options)
    : Folder(options.FramesPath)
    , Files(options.FramesPath)
{
}

void TFrameWriter::RemoveOldFrames() const
{
    DIR* folder = ::opendir(Folder.c_str());
    if (!folder) ThrowNamingTheFile(TFileError(FileErrorText(errno, Folder), errno), Folder);
    int error = 0;
    std::string failed;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (!IsFrameName(name)) continue;
        const std::string path = Folder + "/" + name;
        struct stat info;
        // A folder of that name is no frame.
        if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        // A file that is already gone counts as removed. Any other failure is kept until the
        // folder is closed, as closedir may change errno.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = errno;
            failed = path;
            break;
        }
    }
    ::closedir(folder);
    if (error != 0) ThrowNamingTheFile(TFileError(FileErrorText(error, failed), error), failed);
}

void TFrameWriter::Write(const QImage& picture)
{
    const std::string name = FrameName(Index);
    try {
        const std::string png = PngOfPicture(picture);
        Files.Write(name, png.data(), png.size());
    } catch (const std::bad_alloc&) {
        throw TGravonError("Not enough memory for the frame " + Folder + "/" + name);
    } catch (const TGravonError& e) {
        ThrowNamingTheFile(e, Folder + "/" + name);
    }
    // Reached only after a successful write, so a failed frame does not use up its number.
    ++Index;
}

void TFrameWriter::Finish()
{
    try {
        Files.Finish();
    } catch (const TFileError& e) {
        ThrowNamingTheFile(e, Folder);
    }
}

#include "Frames.h"

#include "FrameView.h"
#include "PictureFile.h"

#include <cstdio>

namespace {

// Qt's own notes (a missing runtime folder and the like) are no concern of
// the runner's callers, whose scripts read its standard error.
void KeepOnlyQtErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

std::string FrameName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", index);
    return name;
}

} // namespace

std::unique_ptr<QGuiApplication> StartOffscreenGui()
{
    qInstallMessageHandler(KeepOnlyQtErrors);
    // Qt keeps references to these for the application's whole life.
    static int argc = 1;
    static char name[] = "kestrovane-run";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

TFrameWriter::TFrameWriter(const TRunOptions& options)
    : Folder(options.FramesPath)
    , Files(options.FramesPath)
    , Numbers(options.Numbers)
{
    SetUpFrame(Canvas, Camera,
        { options.FrameWidth, options.FrameHeight, options.TurnX, options.TurnY, options.TurnZ,
            options.Zoom, options.Numbers });
}

std::string TFrameWriter::NextPath() const
{
    return Folder + "/" + FrameName(Index);
}

void TFrameWriter::Write(const TGravonWorld& w)
{
    DrawGravons(Canvas, w, Camera, Numbers);
    const std::string png = PngOfPicture(Canvas.Image);
    Files.Write(FrameName(Index), png.data(), png.size());
    ++Index;
}

void TFrameWriter::Finish()
{
    Files.Finish();
}

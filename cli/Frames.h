#pragma once

#include "Camera.h"
#include "FileAccess.h"
#include "RunOptions.h"
#include "SceneDrawing.h"
#include "World.h"

#include <QGuiApplication>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The application object that drawing labels needs, on the platform that
// needs no display.
std::unique_ptr<QGuiApplication> StartOffscreenGui();

// The name of the frame with this index: frame-000000.png, frame-000001.png, ...
std::string FrameName(std::int64_t index);

// Whether a name is one of frame-*.png, the names a folder of frames holds,
// whichever run made them.
bool IsFrameName(const std::string& name);

// The index of the frame that has this name, if a run gives it that name.
std::optional<std::int64_t> FrameIndexOf(const std::string& name);

// The index of the last frame the run writes when every pass runs: pass 0
// is frame 0, then every K-th pass one more.
std::int64_t LastFrameIndex(const TRunOptions& options);

// The pictures of a run for --frames: DIR/frame-000000.png, frame-000001.png
// and on, drawn by the routine that draws the window's view, with the
// camera of the command line. Needs the application object. Every failure
// throws TGravonError with the whole message, the file named.
class TFrameWriter {
public:
    // Throws when there is not enough memory for a frame of the size asked.
    explicit TFrameWriter(const TRunOptions& options);

    // Removes the frame-*.png files that the folder holds from an earlier
    // run, and nothing else, so that the frames of one run are all it holds.
    void RemoveOldFrames() const;

    // Draws the set as it stands and writes the next frame; a frame that
    // fails leaves no file behind.
    void Write(const TGravonWorld& w);

    // Gives the frames written their names, once they are on the disk (see
    // TFolderWriter); those not yet named when the writer goes are removed.
    void Finish();

private:
    std::string Folder;
    TFolderWriter Files;
    TViewCanvas Canvas;
    TCamera Camera;
    bool Numbers;
    std::int64_t Index = 0;
};

#pragma once

#include "FileAccess.h"
#include "RunOptions.h"

#include <QGuiApplication>
#include <QImage>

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
// and on. Every failure throws TGravonError with the whole message, the file
// named.
class TFrameWriter {
public:
    explicit TFrameWriter(const TRunOptions& options);

    // Removes the frame-*.png files that the folder holds from an earlier
    // run, and nothing else, so that the frames of one run are all it holds.
    void RemoveOldFrames() const;

    // Writes the picture as the next frame; a frame that fails leaves no
    // file behind.
    void Write(const QImage& picture);

    // Gives the frames written their names, once they are on the disk (see
    // TFolderWriter); those not yet named when the writer goes are removed.
    void Finish();

private:
    std::string Folder;
    TFolderWriter Files;
    std::int64_t Index = 0;
};

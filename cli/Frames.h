#pragma once

#include "Camera.h"
#include "FileAccess.h"
#include "RunOptions.h"
#include "SceneDrawing.h"
#include "World.h"

#include <QGuiApplication>

#include <memory>
#include <string>

// The application object that drawing labels needs, on the platform that
// needs no display.
std::unique_ptr<QGuiApplication> StartOffscreenGui();

// The pictures of a run for --frames: DIR/frame-000000.png, frame-000001.png
// and on, drawn by the routine that draws the window's view, with the
// camera of the command line. Needs the application object.
class TFrameWriter {
public:
    explicit TFrameWriter(const TRunOptions& options);

    // Draws the set as it stands and writes the next frame. Throws
    // TFileError; a frame that fails leaves no file behind.
    void Write(const TGravonWorld& w);

    // Gives the frames written their names, once they are on the disk (see
    // TFolderWriter); those not yet named when the writer goes are removed.
    // Throws TFileError.
    void Finish();

    // The file that the next Write makes.
    std::string NextPath() const;

private:
    std::string Folder;
    TFolderWriter Files;
    TViewCanvas Canvas;
    TCamera Camera;
    bool Numbers;
    int Index = 0;
};

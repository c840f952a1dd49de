#pragma once

#include "Camera.h"
#include "SceneDrawing.h"
#include "World.h"

#include <string>

// A picture of the view drawn without a window, as the runner's frames and
// the Python module's pictures are: its size, the view angles about the x, y
// and z axes, the zoom, and whether slot numbers are written.
struct TFrameView {
    int Width = DesignedViewWidth;
    int Height = DesignedViewHeight;
    long double TurnX = 0.0L, TurnY = 0.0L, TurnZ = 0.0L;
    long double Zoom = 120.0L;
    bool Numbers = false;
};

// Frames of a sensible size: at least one pixel, and few enough to fit in memory.
constexpr int MaxFrameSide = 10000;

// The canvas and the camera of frames of this view, in the window's font.
// Needs the application object. Throws TGravonError when there is not enough
// memory for a picture of that size.
void SetUpFrame(TViewCanvas& canvas, TCamera& camera, const TFrameView& view);

// The PNG of one frame of the set as it stands. Throws TGravonError where
// the picture cannot be had (no memory for it).
std::string FramePng(const TGravonWorld& w, const TFrameView& view);

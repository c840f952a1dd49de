#pragma once

#include "Camera.h"
#include "SceneDrawing.h"
#include "World.h"

#include <QImage>

// How the pictures of a run are drawn where no window is: their size, the
// camera's angles and zoom as the window's are, slot numbers, and trails.
struct TPictureSettings {
    int Width = DesignedViewWidth;
    int Height = DesignedViewHeight;
    long double TurnX = 0.0L, TurnY = 0.0L, TurnZ = 0.0L;
    long double Zoom = 120.0L;
    bool Numbers = false;
    bool Trails = false;
};

// The pictures of a run, for frames and films: drawn by the routine that
// draws the window's view, and with trails kept as the window keeps them,
// a position after every pass. Needs the application object for numbers.
class TRunPictures {
public:
    // Throws TGravonError when there is not enough memory for a picture.
    explicit TRunPictures(const TPictureSettings& settings);

    // After every pass of the run, drawn or not.
    void NotePass(const TGravonWorld& w);

    // The picture of the set as it stands.
    const QImage& Draw(const TGravonWorld& w);

private:
    TViewCanvas Canvas;
    TCamera Camera;
    TTrails Trails;
    bool Numbers;
    bool KeepTrails;
};

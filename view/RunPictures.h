#pragma once

#include "FrameView.h"
#include "SceneDrawing.h"
#include "World.h"

#include <QImage>

// The pictures of a run, for frames and films: drawn as FrameView's frames
// are, and with trails kept as the window keeps them, a position after every
// pass. Needs the application object.
class TRunPictures {
public:
    // Throws TGravonError when there is not enough memory for a picture.
    TRunPictures(const TFrameView& view, bool trails);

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

/*
 * Holds one canvas for the whole run: Draw returns a reference to its image, which the next Draw
 * paints over.
 */
#include "RunPictures.h"

TRunPictures::TRunPictures(const TFrameView& view, bool trails)
    : Numbers(view.Numbers)
    , KeepTrails(trails)
{
    SetUpFrame(Canvas, Camera, view);
}

void TRunPictures::NotePass(const TGravonWorld& w)
{
    if (KeepTrails) RecordTrails(Trails, w);
}

const QImage& TRunPictures::Draw(const TGravonWorld& w)
{
    DrawGravons(Canvas, w, Camera, Numbers, KeepTrails ? &Trails : nullptr);
    return Canvas.Image;
}

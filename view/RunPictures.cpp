#include "RunPictures.h"

#include "DesignFonts.h"
#include "Errors.h"

#include <string>

TRunPictures::TRunPictures(const TPictureSettings& settings)
    : Numbers(settings.Numbers)
    , KeepTrails(settings.Trails)
{
    UseDesignFonts();
    Canvas.Font = WindowFont();
    ResizeCanvas(Canvas, settings.Width, settings.Height);
    // Qt gives a null picture where the memory for it cannot be had.
    if (Canvas.Image.isNull()) {
        throw TGravonError("Not enough memory for a " + std::to_string(settings.Width) + "\u00d7"
            + std::to_string(settings.Height) + " frame");
    }
    UpdateViewCenter(Camera, settings.Width, settings.Height);
    Camera.Teta = settings.TurnX;
    Camera.Psi = settings.TurnY;
    Camera.Phi = settings.TurnZ;
    Camera.Zoom = settings.Zoom;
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

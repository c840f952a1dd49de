#include "FrameView.h"

#include "DesignFonts.h"
#include "PictureFile.h"

void SetUpFrame(TViewCanvas& canvas, TCamera& camera, const TFrameView& view)
{
    UseDesignFonts();
    canvas.Font = WindowFont();
    ResizeCanvas(canvas, view.Width, view.Height);
    UpdateViewCenter(camera, view.Width, view.Height);
    camera.Teta = view.TurnX;
    camera.Psi = view.TurnY;
    camera.Phi = view.TurnZ;
    camera.Zoom = view.Zoom;
}

std::string FramePng(const TGravonWorld& w, const TFrameView& view)
{
    TViewCanvas canvas;
    TCamera camera;
    SetUpFrame(canvas, camera, view);
    DrawGravons(canvas, w, camera, view.Numbers);
    return PngOfPicture(canvas.Image);
}

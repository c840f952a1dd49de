/*
 * Draws one picture of the set without a window: FramePng has SetUpFrame prepare a fresh canvas
 * and camera, then draws the gravons and encodes the canvas as PNG.
 */
#include "FrameView.h"

#include "DesignFonts.h"
#include "Errors.h"
#include "PictureFile.h"

void SetUpFrame(TViewCanvas& canvas, TCamera& camera, const TFrameView& view)
{
    UseDesignFonts();
    canvas.Font = WindowFont();
    ResizeCanvas(canvas, view.Width, view.Height);
    // Qt gives a null picture where the memory for it cannot be had.
    if (canvas.Image.isNull() && view.Width > 0 && view.Height > 0) {
        throw TGravonError("Not enough memory for a " + std::to_string(view.Width) + "\u00d7"
            + std::to_string(view.Height) + " frame");
    }
    // The whole picture is the view area: 604 by 203 centres at 302 and, as 101.5 rounds to even,
    // 102.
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

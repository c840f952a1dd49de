#pragma once

#include "Camera.h"
#include "World.h"

#include <QFont>
#include <QImage>

// The view area's picture. Routines draw into it at any time (after a pass,
// from a view control, from the timer); the window shows it when painting.
// Its size is the window's outer width by the bottom panel's top.
struct TViewCanvas {
    QImage Image;
    QFont Font;
};

// Gives the canvas the view area's size; the picture is black afterwards.
void ResizeCanvas(TViewCanvas& canvas, int outerWidth, int panTop);

// Paints the whole view area black.
void ClearView(TViewCanvas& canvas);

// Projects every present gravon's display copy with the accumulated view
// angles, then clears the area and draws one lime pixel per gravon, and its
// slot number 2 pixels lower right when showNumbers is set.
void DrawGravons(TViewCanvas& canvas, const TGravonWorld& w, TCamera& camera, bool showNumbers);

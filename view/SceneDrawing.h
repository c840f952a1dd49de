#pragma once

#include "Camera.h"
#include "World.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

// The view area's picture. Routines draw into it at any time (after a pass,
// from a view control, from the timer); the window shows it when painting.
// Its size is the window's outer width by the bottom panel's top, in the
// window's pixels; the picture holds that area at the screen's device pixel
// ratio, so that it is drawn as finely as the screen shows it. Every
// routine draws in the window's pixels.
struct TViewCanvas {
    QImage Image;
    QSize Area;
    QFont Font;
    // While OnlyMarks is set, everything not black lies within Marks, so
    // clearing them clears the picture; a run's drawing after every pass
    // then costs a few dozen pixels instead of the whole area.
    std::vector<QRect> Marks;
    bool OnlyMarks = false;
};

constexpr QRgb ViewBlack = qRgb(0, 0, 0);
constexpr QRgb ViewLime = qRgb(0, 255, 0);
constexpr QRgb ViewWhite = qRgb(255, 255, 255);
constexpr QRgb ViewRed = qRgb(255, 0, 0);

// How many positions a trail keeps.
constexpr int TrailLength = 256;

// The last positions of every moving gravon, kept in world coordinates, so
// that each drawing projects them with the camera of that moment.
struct TTrails {
    struct TPoint {
        long double X, Y, Z;
    };
    // Slot k's ring of TrailLength entries from k * TrailLength on: Count[k]
    // positions, the newest at index Newest[k] of the ring.
    std::vector<TPoint> Points = std::vector<TPoint>((MaxGravonCount + 1) * TrailLength);
    std::array<int, MaxGravonCount + 1> Count {}, Newest {};
};

void ClearTrails(TTrails& trails);

// Adds the display position of every present moving gravon to its trail; a
// slot whose gravon is gone loses its trail.
void RecordTrails(TTrails& trails, const TGravonWorld& w);

// Gives the canvas the view area's size, held at the device pixel ratio;
// the picture is black afterwards. A size without area leaves no picture,
// and the drawing routines then only do their arithmetic.
void ResizeCanvas(TViewCanvas& canvas, int outerWidth, int panTop, qreal pixelRatio = 1.0);

// Paints the whole view area black.
void ClearView(TViewCanvas& canvas);
// Where the picture may be other than black, in the window's pixels, when
// its marks tell it; nothing when anything may be drawn anywhere. Each mark
// takes a pixel more on every side, for the rounding at fractional scales.
std::optional<QRegion> MarkedRegion(const TViewCanvas& canvas);

// Projects every present gravon's display copy with the accumulated view
// angles, then clears the area and draws one lime pixel per gravon (the
// device pixels that cover it, at a ratio above 1), and its
// slot number 2 pixels lower right when showNumbers is set. With trails, each
// present moving gravon's trail is drawn first, beneath the pixels: a line
// through its projected positions that fades from the newest to the oldest.
void DrawGravons(TViewCanvas& canvas, const TGravonWorld& w, TCamera& camera, bool showNumbers,
    const TTrails* trails = nullptr);

// Opens a painter on the canvas that draws as the window's canvas always
// did: aliased lines, and aliased text in the canvas font. What it draws is
// not marked, so the next ClearView paints the whole area.
void BeginCanvasPainter(QPainter& painter, TViewCanvas& canvas);

// Text in the pen colour with its top-left corner at (left, top), on an
// opaque black ground. Text wholly outside the picture is skipped. Returns
// the ground it painted (empty when skipped).
QRect DrawLabel(QPainter& painter, int left, int top, const QString& text);

// A line in the pen colour. Ends far outside the picture (clamped pixels
// reach 2^30) are first cut back to a margin around it, so the painter only
// ever sees short segments.
void DrawClippedLine(QPainter& painter, QPoint from, QPoint to);

/*
 * Builds, turns and draws a wireframe spiral of tetrahedra, and outside figure mode places a small
 * square of resting gravons instead. BuildFigure has to run first, since it puts the points into
 * the figure arrays of the world. From then on these arrays hold the current attitude: each
 * drawing of the spiral turns them in place and stores their pixel positions in the camera, from
 * which the lines are drawn. Which points are joined, in which colour and order, comes from a
 * table of pen moves that is unfolded once.
 */
#include "Figures.h"

#include "ExtendedMath.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct TPoint3 {
    long double x, y, z;
};

// Weight a goes on p and 1 on q: a = 1 gives the midpoint, a = 0.5 a point two thirds of the way
// from p to q. a must not be -1.
TPoint3 WeightedPoint(long double a, const TPoint3& p, const TPoint3& q)
{
    return { (a * p.x + q.x) / (a + 1), (a * p.y + q.y) / (a + 1), (a * p.z + q.z) / (a + 1) };
}

// Each new point n closes a tetrahedron on the face (E1, E2, n-1) of the
// previous one, opposite its vertex Q.
struct THinge {
    int n, E1, E2, Q;
};

// The rows have to stay in rising order of n, because each uses point n-1 and others placed before
// it.
constexpr THinge SpiralHinges[] = {
    { 6, 2, 1, 3 },
    { 7, 2, 1, 5 },
    { 8, 6, 2, 1 },
    { 9, 6, 2, 7 },
    { 10, 8, 2, 6 },
    { 11, 8, 2, 9 },
    { 12, 10, 2, 8 },
    { 13, 10, 2, 11 },
    { 14, 12, 10, 2 },
    { 15, 12, 10, 13 },
    { 16, 14, 10, 12 },
    { 17, 14, 10, 15 },
    { 18, 16, 10, 14 },
    { 19, 16, 10, 17 },
};

constexpr long double EasySquareHalfSide = 0.212L;
constexpr long double EasySquareA = 5.0L;
constexpr long double EasySquareB = 1.5L;

void BuildEasySquare(TGravonWorld& w)
{
    constexpr long double s = EasySquareHalfSide;
    const TPoint3 corners[EasySquareCount] = {
        { s, s, -s },
        { s, s, s },
        { -s, s, s },
        { -s, s, -s },
    };
    for (int i = 1; i <= EasySquareCount; ++i) {
        w.Present[i] = true;
        w.A[i] = EasySquareA;
        w.B[i] = EasySquareB;
        w.V[i] = 0.0L;
        w.U[i] = 0.0L;
        w.W[i] = 0.0L;
        w.X[i] = corners[i - 1].x;
        w.Y[i] = corners[i - 1].y;
        w.Z[i] = corners[i - 1].z;
        SyncSlotCopies(w, i);
    }
}

void BuildSpiral(TGravonWorld& w)
{
    // For a triangle of side 1, R is the distance from centre to corner, about 0.5774, h the
    // height, about 0.8660, and a comes to 0.5. Points 1 to 3 form that triangle; 4 and 5 lie on
    // either side of its centre.
    const long double R = 0.5L / SinExt(1.0471975511965977461L);
    const long double h = std::sqrt(1.0L - 0.5L * 0.5L);
    const long double k = std::sqrt(h * h - 0.5L * 0.5L);
    const long double a = (h - R) / R;

    TPoint3 p[SpiralPointCount + 1] = {};
    p[1] = { 0.0L, 0.0L, 0.0L };
    p[2] = { 1.0L, 0.0L, 0.0L };
    p[3] = { 0.5L, 0.0L, h };
    p[4] = { 0.5L, k, h - R };
    p[5] = { 0.5L, -k, h - R };
    for (const THinge& hinge : SpiralHinges) {
        // m is the middle of the hinge edge and c the centre of the face; mirroring Q in c gives
        // the new point. For n = 6, c is about (0.5, -0.236, 0.096) and Q, point 3, is (0.5, 0,
        // 0.866), so point 6 lands at about (0.5, -0.471, -0.674).
        const TPoint3 m = WeightedPoint(1.0L, p[hinge.E1], p[hinge.E2]);
        const TPoint3 c = WeightedPoint(a, p[hinge.n - 1], m);
        const TPoint3& q = p[hinge.Q];
        p[hinge.n] = { 2 * c.x - q.x, 2 * c.y - q.y, 2 * c.z - q.z };
    }
    for (int i = 1; i <= SpiralPointCount; ++i) {
        w.FigureX[i] = p[i].x;
        w.FigureY[i] = p[i].y;
        w.FigureZ[i] = p[i].z;
    }
}

// The wireframe as pen paths: a positive entry draws a line to that point,
// a negative one moves the pen there, and 0 ends the row. Each row keeps
// its colour.
struct TPenRow {
    bool White;
    int Path[7];
};

constexpr TPenRow SpiralPenRows[] = {
    { true, { -1, 2 } },
    { false, { 3, 1 } },
    { false, { -1, 4, -2, 4, 3, 4 } },
    { false, { -1, 5, -2, 5, 3, 5 } },
    { false, { -1, 6, -2, 6, 5 } },
    { false, { -1, 7, -2, 7, 6 } },
    { false, { -2, 8, -6, 8, 7, 8 } },
    { false, { -2, 9, -6, 9, 8, 9 } },
    { true, { -2, 10 } },
    { false, { -8, 10, 9, 10 } },
    { false, { -2, 11, -8, 11, 10, 11 } },
    { false, { -2, 12, -10, 12, 11, 12 } },
    { false, { -2, 13, -10, 13, 12, 13 } },
    { false, { -10, 14, -12, 14, 13, 14 } },
    { false, { -10, 15, -12, 15, 14, 15 } },
    { true, { -10, 16 } },
    { false, { -14, 16, 15, 16 } },
    { false, { -10, 17, -14, 17, 16, 17 } },
    { false, { -10, 18, -16, 18, 17, 18 } },
    { false, { -10, 19, -16, 19, 18, 19 } },
};

void DrawSpiral(QPainter& painter, const TCamera& camera)
{
    for (const TFigureSegment& s : SpiralSegments()) {
        painter.setPen(QPen(QColor(s.White ? ViewWhite : ViewRed), 1));
        DrawClippedLine(painter, QPoint(camera.ScreenX[s.From], camera.ScreenY[s.From]),
            QPoint(camera.ScreenX[s.To], camera.ScreenY[s.To]));
    }
}

} // namespace

const std::vector<TFigureSegment>& SpiralSegments()
{
    static const std::vector<TFigureSegment> segments = [] {
        std::vector<TFigureSegment> list;
        int pen = 0;
        for (const TPenRow& row : SpiralPenRows) {
            for (const int step : row.Path) {
                if (step == 0) break;
                const int p = std::abs(step);
                if (step > 0) list.push_back({ pen, p, row.White });
                pen = p;
            }
        }
        return list;
    }();
    return segments;
}

void BuildFigure(TGravonWorld& w, int figureKind)
{
    w.FigureX.fill(0.0L);
    w.FigureY.fill(0.0L);
    w.FigureZ.fill(0.0L);
    if (!w.FigureMode) {
        BuildEasySquare(w);
        return;
    }
    if (figureKind != SpiralFigureKind) return;
    BuildSpiral(w);
}

void ProjectFigure(TGravonWorld& w, TCamera& camera, int count)
{
    const int last = std::min(count, MaxGravonCount);
    for (int i = 1; i <= last; ++i) {
        const TProjectedPoint p = ProjectPoint(camera, w.FigureX[i], w.FigureY[i], w.FigureZ[i]);
        w.FigureX[i] = p.rx;
        w.FigureY[i] = p.ry;
        w.FigureZ[i] = p.rz;
        camera.ScreenX[i] = p.Column;
        camera.ScreenY[i] = p.Row;
    }
}

void DrawFigure(
    TViewCanvas& canvas, TGravonWorld& w, TCamera& camera, int figureKind, bool showNumbers)
{
    BuildDeltaRotation(camera);
    ClearView(canvas);
    if (figureKind != SpiralFigureKind) return;
    ProjectFigure(w, camera, SpiralPointCount);
    // Tested only after ProjectFigure, so the points keep turning even when there is no image to
    // paint on.
    if (canvas.Image.isNull()) return;

    QPainter painter;
    BeginCanvasPainter(painter, canvas);
    DrawSpiral(painter, camera);
    if (!showNumbers) return;
    painter.setPen(QColor(ViewLime));
    for (int p = 1; p <= SpiralPointCount; ++p)
        DrawLabel(painter, camera.ScreenX[p], camera.ScreenY[p], QString::number(p));
}

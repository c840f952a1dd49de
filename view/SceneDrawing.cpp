#include "SceneDrawing.h"

#include <QColor>
#include <QFontMetrics>
#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QtMath>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Lines are cut this far outside the picture, so what is visible of them is
// drawn exactly as the painter would draw the whole line.
constexpr int ClipMargin = 64;

// Beyond this many marks one fill of the whole area is cheaper.
constexpr std::size_t MaxMarks = 512;

// Glyphs may reach a little beyond the ground of their label.
constexpr int LabelOverhang = 2;

// Liang-Barsky: shortens the segment to the part inside the rectangle;
// false when nothing of it is inside. Pixel coordinates up to 2^31 are exact
// in long double, and no divisor is zero.
bool ClipSegment(long double& x0, long double& y0, long double& x1, long double& y1,
    long double left, long double top, long double right, long double bottom)
{
    const long double dx = x1 - x0;
    const long double dy = y1 - y0;
    const long double p[4] = { -dx, dx, -dy, dy };
    const long double q[4] = { x0 - left, right - x0, y0 - top, bottom - y0 };
    long double t0 = 0.0L;
    long double t1 = 1.0L;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0L) {
            if (q[i] < 0.0L) return false;
            continue;
        }
        const long double t = q[i] / p[i];
        if (p[i] < 0.0L) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const long double startX = x0;
    const long double startY = y0;
    x0 = startX + t0 * dx;
    y0 = startY + t0 * dy;
    x1 = startX + t1 * dx;
    y1 = startY + t1 * dy;
    return true;
}

// The newest segment of a trail is this bright; the points stay brighter.
constexpr int TrailGreen = 224;
// A trail fades in this many shades, each drawn with one call of the painter.
constexpr int TrailShades = 64;

// The device pixels a rectangle of the window's pixels touches.
QRect DeviceRect(const QImage& image, const QRect& r)
{
    const qreal ratio = image.devicePixelRatio();
    if (ratio == 1.0) return r;
    const int left = qFloor(r.left() * ratio);
    const int top = qFloor(r.top() * ratio);
    return QRect(QPoint(left, top),
        QPoint(qCeil((r.right() + 1) * ratio) - 1, qCeil((r.bottom() + 1) * ratio) - 1));
}

// The device pixels whose centres lie in the pixel (x, y) of the window, as
// the painter fills a rectangle: at any ratio they tile the picture.
QRect DevicePixels(const QImage& image, int x, int y)
{
    const qreal ratio = image.devicePixelRatio();
    const auto first = [ratio](int v) { return qCeil(v * ratio - 0.5); };
    return QRect(QPoint(first(x), first(y)), QPoint(first(x + 1) - 1, first(y + 1) - 1));
}

void FillDevicePixels(QImage& image, const QRect& pixels, QRgb colour)
{
    const QRect r = pixels.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + r.left(), line + r.right() + 1, colour);
    }
}

// The painter's device in the window's pixels.
QRect PaintedArea(const QPainter& painter)
{
    const QPaintDevice& device = *painter.device();
    const qreal ratio = device.devicePixelRatio();
    return QRect(0, 0, qCeil(device.width() / ratio), qCeil(device.height() / ratio));
}

QRect MarginAround(const QRect& area)
{
    return area.adjusted(-ClipMargin, -ClipMargin, ClipMargin, ClipMargin);
}

// The part of the segment within the margin around the picture.
std::optional<QLineF> CutToMargin(const QRect& area, QPoint from, QPoint to)
{
    const QRect bounds = MarginAround(area);
    long double x0 = from.x(), y0 = from.y(), x1 = to.x(), y1 = to.y();
    if (!ClipSegment(x0, y0, x1, y1, bounds.left(), bounds.top(), bounds.right(), bounds.bottom()))
        return std::nullopt;
    return QLineF(static_cast<qreal>(x0), static_cast<qreal>(y0), static_cast<qreal>(x1),
        static_cast<qreal>(y1));
}

// The segments of every trail of one shade, drawn together.
struct TTrailShade {
    std::vector<QLine> Lines;
    std::vector<QLineF> CutLines;
};

// Sorts the segments of one slot's trail by age into the shades. Segments
// within one pixel are joined to the next, which saves the painter most of
// its work where a gravon moves slowly.
void CollectTrail(std::array<TTrailShade, TrailShades>& shades, const TTrails& trails, int slot,
    const TCamera& camera, const QRect& area)
{
    const QRect bounds = MarginAround(area);
    const int count = trails.Count[slot];
    const TTrails::TPoint* ring = &trails.Points[static_cast<std::size_t>(slot) * TrailLength];
    const int newest = trails.Newest[slot];
    auto pixelOf = [&](int age) {
        const TTrails::TPoint& p = ring[(newest - age + TrailLength) % TrailLength];
        const TProjectedPoint projected = ProjectPoint(camera, p.X, p.Y, p.Z);
        return QPoint(projected.Column, projected.Row);
    };
    QPoint from = pixelOf(count - 1);
    for (int age = count - 2; age >= 0; --age) {
        const QPoint to = pixelOf(age);
        if (to == from) continue;
        TTrailShade& shade = shades[static_cast<std::size_t>(age * TrailShades / TrailLength)];
        if (bounds.contains(from) && bounds.contains(to))
            shade.Lines.emplace_back(from, to);
        else if (const auto cut = CutToMargin(area, from, to))
            shade.CutLines.push_back(*cut);
        from = to;
    }
}

// Every trail, the oldest shade first, so that newer segments lie on top.
void DrawTrails(QPainter& painter, const std::array<TTrailShade, TrailShades>& shades)
{
    for (int s = TrailShades - 1; s >= 0; --s) {
        const TTrailShade& shade = shades[static_cast<std::size_t>(s)];
        if (shade.Lines.empty() && shade.CutLines.empty()) continue;
        painter.setPen(QColor(0, TrailGreen * (TrailShades - s) / TrailShades, 0));
        if (!shade.Lines.empty())
            painter.drawLines(shade.Lines.data(), static_cast<int>(shade.Lines.size()));
        if (!shade.CutLines.empty())
            painter.drawLines(shade.CutLines.data(), static_cast<int>(shade.CutLines.size()));
    }
}

} // namespace

void ClearTrails(TTrails& trails)
{
    trails.Count.fill(0);
    trails.Newest.fill(0);
}

void RecordTrails(TTrails& trails, const TGravonWorld& w)
{
    const int count = std::clamp(w.GravonCount, 0, MaxGravonCount);
    for (int k = FirstMovingSlot; k <= MaxGravonCount; ++k) {
        if (k > count || !w.Present[k]) {
            trails.Count[k] = 0;
            continue;
        }
        const int at = (trails.Newest[k] + 1) % TrailLength;
        trails.Points[static_cast<std::size_t>(k) * TrailLength + at]
            = { w.FigureX[k], w.FigureY[k], w.FigureZ[k] };
        trails.Newest[k] = at;
        trails.Count[k] = std::min(trails.Count[k] + 1, TrailLength);
    }
}

void ResizeCanvas(TViewCanvas& canvas, int outerWidth, int panTop, qreal pixelRatio)
{
    if (outerWidth <= 0 || panTop <= 0) {
        canvas.Image = QImage();
        canvas.Area = QSize();
        return;
    }
    canvas.Area = QSize(outerWidth, panTop);
    canvas.Image
        = QImage(qCeil(outerWidth * pixelRatio), qCeil(panTop * pixelRatio), QImage::Format_RGB32);
    canvas.Image.setDevicePixelRatio(pixelRatio);
    // A new image holds whatever its memory held before: the marks of the
    // last drawing are not all that needs clearing.
    canvas.OnlyMarks = false;
    ClearView(canvas);
}

void ClearView(TViewCanvas& canvas)
{
    if (!canvas.Image.isNull()) {
        if (canvas.OnlyMarks && canvas.Marks.size() <= MaxMarks) {
            for (const QRect& mark : canvas.Marks)
                FillDevicePixels(canvas.Image, DeviceRect(canvas.Image, mark), ViewBlack);
        } else {
            canvas.Image.fill(QColor(ViewBlack));
        }
    }
    canvas.Marks.clear();
    canvas.OnlyMarks = true;
}

std::optional<QRegion> MarkedRegion(const TViewCanvas& canvas)
{
    if (!canvas.OnlyMarks || canvas.Marks.size() > MaxMarks) return std::nullopt;
    QRegion marked;
    for (const QRect& mark : canvas.Marks)
        marked += mark.adjusted(-1, -1, 1, 1);
    return marked;
}

void DrawGravons(TViewCanvas& canvas, const TGravonWorld& w, TCamera& camera, bool showNumbers,
    const TTrails* trails)
{
    const int count = std::clamp(w.GravonCount, 0, MaxGravonCount);
    BuildViewRotation(camera);
    for (int i = 1; i <= count; ++i) {
        if (!w.Present[i]) continue;
        const TProjectedPoint p = ProjectPoint(camera, w.FigureX[i], w.FigureY[i], w.FigureZ[i]);
        camera.ScreenX[i] = p.Column;
        camera.ScreenY[i] = p.Row;
    }
    ClearView(canvas);
    if (canvas.Image.isNull()) return;

    bool trailsDrawn = false;
    if (trails) {
        std::array<TTrailShade, TrailShades> shades;
        for (int k = FirstMovingSlot; k <= count; ++k) {
            if (!w.Present[k] || trails->Count[k] < 2) continue;
            CollectTrail(shades, *trails, k, camera, QRect(QPoint(), canvas.Area));
            trailsDrawn = true;
        }
        if (trailsDrawn) {
            QPainter painter;
            BeginCanvasPainter(painter, canvas);
            DrawTrails(painter, shades);
        }
    }

    const QRect area(QPoint(), canvas.Area);
    for (int i = 1; i <= count; ++i) {
        if (w.Present[i] && area.contains(camera.ScreenX[i], camera.ScreenY[i])) {
            FillDevicePixels(canvas.Image,
                DevicePixels(canvas.Image, camera.ScreenX[i], camera.ScreenY[i]), ViewLime);
            canvas.Marks.emplace_back(camera.ScreenX[i], camera.ScreenY[i], 1, 1);
        }
    }
    if (!showNumbers) return;

    std::vector<QRect> labels;
    {
        QPainter painter;
        BeginCanvasPainter(painter, canvas);
        painter.setPen(QColor(ViewLime));
        for (int i = 1; i <= count; ++i) {
            if (!w.Present[i]) continue;
            const QRect ground = DrawLabel(
                painter, camera.ScreenX[i] + 2, camera.ScreenY[i] + 2, QString::number(i));
            if (!ground.isEmpty())
                labels.push_back(
                    ground.adjusted(-LabelOverhang, -LabelOverhang, LabelOverhang, LabelOverhang));
        }
    }
    // Without trails only pixels and labels were drawn, and all of them are marked.
    canvas.Marks.insert(canvas.Marks.end(), labels.begin(), labels.end());
    canvas.OnlyMarks = !trailsDrawn;
}

void BeginCanvasPainter(QPainter& painter, TViewCanvas& canvas)
{
    canvas.OnlyMarks = false;
    painter.begin(&canvas.Image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = canvas.Font;
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
}

QRect DrawLabel(QPainter& painter, int left, int top, const QString& text)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect ground(left, top, metrics.horizontalAdvance(text), metrics.height());
    if (!ground.intersects(PaintedArea(painter))) return {};
    painter.fillRect(ground, QColor(ViewBlack));
    painter.drawText(QPoint(left, top + metrics.ascent()), text);
    return ground;
}

void DrawClippedLine(QPainter& painter, QPoint from, QPoint to)
{
    const QRect area = PaintedArea(painter);
    const QRect bounds = MarginAround(area);
    if (bounds.contains(from) && bounds.contains(to)) {
        painter.drawLine(from, to);
        return;
    }
    if (const auto cut = CutToMargin(area, from, to)) painter.drawLine(*cut);
}

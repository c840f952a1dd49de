#include "Widgets.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

void CenterOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // Before the first show the frame is not known; the window's own size
    // stands for it then.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void UseProgramResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(kestrovane);
        return true;
    }();
    (void)loaded;
}

TViewArea::TViewArea(const QImage& picture, QWidget* parent) : QWidget(parent), Picture(picture)
{
    // The picture covers the whole area; nothing to erase beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TViewArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, Picture);
}

// While one button holds the mouse, presses of the others reach the area
// from anywhere; only those over it count.
void TViewArea::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (rect().contains(p))
        emit MousePressed(event->button(), p.x(), p.y());
}

// A left drag may end anywhere, the press having grabbed the mouse; right
// and middle releases count only over the area.
void TViewArea::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton || rect().contains(p))
        emit MouseReleased(event->button(), p.x(), p.y());
}

TShape::TShape(const QColor& brush, QWidget* parent) : QWidget(parent), Brush(brush) {}

void TShape::SetBrushColor(const QColor& color)
{
    if (color == Brush)
        return;
    Brush = color;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(Brush);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

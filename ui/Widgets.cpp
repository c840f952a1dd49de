#include "Widgets.h"

#include "Colours.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <qdrawutil.h>

void TBevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), true, 1);
    qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
}

TViewArea::TViewArea(QWidget* parent)
    : QWidget(parent)
{
    // The picture covers the whole area; nothing to erase beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TViewArea::SetPicture(const QImage* picture)
{
    Picture = picture;
    update();
}

void TViewArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), Black);
    if (Picture) painter.drawImage(0, 0, *Picture);
}

// While one button holds the mouse, presses of the others reach the area
// from anywhere; only those over it count.
void TViewArea::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (rect().contains(p)) emit MousePressed(event->button(), p.x(), p.y());
}

// A left drag may end anywhere, the press having grabbed the mouse; right
// and middle releases count only over the area.
void TViewArea::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton || rect().contains(p))
        emit MouseReleased(event->button(), p.x(), p.y());
}

TShape::TShape(QWidget* parent)
    : QWidget(parent)
{
}

void TShape::SetBrushColor(const QColor& color)
{
    if (color == Brush) return;
    Brush = color;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Black);
    painter.setBrush(Brush);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TCaptionButton::SetCaptionColour(const QColor& colour)
{
    QPalette palette = this->palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::ButtonText, colour);
    setPalette(palette);
}

void TCaptionButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    // The face inside the bevel, and the largest font whose wrapped caption
    // fits it.
    const int bevel = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QRect face = rect().adjusted(bevel, bevel, -bevel, -bevel);
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
    QFont f = font();
    int pixels = QFontInfo(f).pixelSize();
    while (pixels > 6 && !face.contains(QFontMetrics(f).boundingRect(face, flags, caption))) {
        --pixels;
        f.setPixelSize(pixels);
    }
    painter.setFont(f);
    style()->drawItemText(
        &painter, face, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

TTimeLabel::TTimeLabel(QWidget* parent)
    : QWidget(parent)
    , Pending(new QTimer(this))
{
    Pending->setSingleShot(true);
    connect(Pending, &QTimer::timeout, this, &TTimeLabel::Repaint);
}

QString TTimeLabel::text() const
{
    return ShowsCount ? QString::number(Count) : Text;
}

void TTimeLabel::setText(const QString& text)
{
    if (!ShowsCount && text == Text) return;
    ShowsCount = false;
    Text = text;
    Changed();
}

void TTimeLabel::SetCount(std::int64_t count)
{
    if (ShowsCount && count == Count) return;
    ShowsCount = true;
    Count = count;
    Changed();
}

void TTimeLabel::Changed()
{
    // A label not yet shown paints its text when it is; its first text, set
    // as the window is built, must not hold back the next.
    if (!isVisible() || Pending->isActive()) return;
    if (!Clock.isValid() || Clock.elapsed() >= ScreenFrameMs) {
        Repaint();
        return;
    }
    Pending->start(static_cast<int>(ScreenFrameMs - Clock.elapsed()));
}

void TTimeLabel::Repaint()
{
    Pending->stop();
    Clock.start();
    update();
}

void TTimeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void TTimeLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

#include "Widgets.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTableView>
#include <QTimer>
#include <QWindow>

namespace {

void PlaceFrameInTheMiddle(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Until the window system has framed a window, its frame is taken to be
// the window itself. When the window is first exposed its frame is known,
// and it is placed again, once.
class TCentreWhenFramed : public QObject {
public:
    explicit TCentreWhenFramed(QWidget* window)
        : QObject(window)
        , Window(window)
    {
        setObjectName(Name);
        window->installEventFilter(this);
        // Placed from a show event, the window has its native window already.
        if (window->windowHandle()) window->windowHandle()->installEventFilter(this);
    }

    static inline const QString Name = QStringLiteral("CentreWhenFramed");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Window && event->type() == QEvent::Show && Window->windowHandle()) {
            Window->windowHandle()->installEventFilter(this);
        } else if (watched == Window && event->type() == QEvent::Hide) {
            deleteLater();
        } else if (watched == Window->windowHandle() && event->type() == QEvent::Expose
            && Window->windowHandle()->isExposed()) {
            Window->removeEventFilter(this);
            Window->windowHandle()->removeEventFilter(this);
            deleteLater();
            PlaceFrameInTheMiddle(Window);
        }
        return false;
    }

private:
    QWidget* Window;
};

} // namespace

void CenterOnScreen(QWidget* window)
{
    PlaceFrameInTheMiddle(window);
    const bool frameKnown = window->frameGeometry() != window->geometry();
    if (!frameKnown
        && !window->findChild<QObject*>(TCentreWhenFramed::Name, Qt::FindDirectChildrenOnly))
        new TCentreWhenFramed(window);
}

void SetUpStringGrid(QTableView* grid, int columnWidth, int rowHeight)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A table view wraps a long number at its full stop and elides the
    // rest; a string grid shows its leading characters.
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideNone);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* header = grid->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(columnWidth);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A click on a header selects no column, and a selection bolds no header.
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
}

void ShowFieldText(QLineEdit* field, const QString& text)
{
    field->setText(text);
    field->setCursorPosition(0);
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

void TCaptionButton::SetCaptionColour(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, colour);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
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

TTimeLabel::TTimeLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , Text(text)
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
    if (!Clock.isValid() || Clock.elapsed() >= ScreenFrameMs) {
        Repaint();
        return;
    }
    if (!Pending->isActive()) Pending->start(static_cast<int>(ScreenFrameMs - Clock.elapsed()));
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

#include "WindowPlacing.h"

#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace {

void PlaceFrameInTheMiddle(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(available.center());
    // A frame larger than the screen keeps its title bar on the screen.
    window->move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

bool FrameKnown(const QWidget* window)
{
    return window->frameGeometry() != window->geometry();
}

// Until the window system has framed a window, its frame is taken to be
// the window itself. The window is placed again, once, as soon as its frame
// is known: at its first expose, or, when the window manager reports the
// frame only after that (it does under load), at the next move or resize,
// or at a look a little later, since a frame's arrival alone brings no event.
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
        Look.setInterval(LookMs);
        connect(&Look, &QTimer::timeout, this, [this] {
            if (FrameKnown(Window) || ++Looks * LookMs >= WaitMs) Finish();
        });
    }

    static inline const QString Name = QStringLiteral("CentreWhenFramed");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == Window && type == QEvent::Show && Window->windowHandle()) {
            Window->windowHandle()->installEventFilter(this);
        } else if (watched == Window && type == QEvent::Hide) {
            deleteLater();
        } else if (watched == Window->windowHandle() && type == QEvent::Expose
            && Window->windowHandle()->isExposed() && !Exposed) {
            Exposed = true;
            if (FrameKnown(Window))
                Finish();
            else
                Look.start();
        } else if (watched == Window && Exposed && (type == QEvent::Move || type == QEvent::Resize)
            && FrameKnown(Window)) {
            Finish();
        }
        return false;
    }

private:
    void Finish()
    {
        Look.stop();
        Window->removeEventFilter(this);
        if (Window->windowHandle()) Window->windowHandle()->removeEventFilter(this);
        deleteLater();
        PlaceFrameInTheMiddle(Window);
    }

    // A window manager that draws no frames never reports one; a loaded one
    // may take seconds to.
    static constexpr int LookMs = 20;
    static constexpr int WaitMs = 5000;

    QWidget* Window;
    QTimer Look;
    int Looks = 0;
    bool Exposed = false;
};

} // namespace

void CenterOnScreen(QWidget* window)
{
    PlaceFrameInTheMiddle(window);
    if (!FrameKnown(window)
        && !window->findChild<QObject*>(TCentreWhenFramed::Name, Qt::FindDirectChildrenOnly))
        new TCentreWhenFramed(window);
}

QRect LeastCoveringPlace(const QRect& owner, const QSize& frame, const QRect& screen)
{
    // A side where the frame does not fit moves it back onto the screen,
    // to the screen's edge on that side.
    auto onScreen = [&](QPoint topLeft) {
        topLeft.setX(std::clamp(topLeft.x(), screen.left(),
            std::max(screen.left(), screen.right() + 1 - frame.width())));
        topLeft.setY(std::clamp(topLeft.y(), screen.top(),
            std::max(screen.top(), screen.bottom() + 1 - frame.height())));
        return QRect(topLeft, frame);
    };
    const QRect places[] = {
        onScreen(QPoint(owner.right() + 1, owner.top())),
        onScreen(QPoint(owner.left() - frame.width(), owner.top())),
        onScreen(QPoint(owner.left(), owner.bottom() + 1)),
        onScreen(QPoint(owner.left(), owner.top() - frame.height())),
    };
    auto covered = [&](const QRect& place) {
        const QRect both = place.intersected(owner);
        return static_cast<long long>(both.width()) * both.height();
    };
    return *std::min_element(std::begin(places), std::end(places),
        [&](const QRect& a, const QRect& b) { return covered(a) < covered(b); });
}

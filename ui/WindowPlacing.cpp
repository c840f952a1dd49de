#include "WindowPlacing.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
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

    // A window manager that draws no frames never reports one.
    static constexpr int LookMs = 20;
    static constexpr int WaitMs = 2000;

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

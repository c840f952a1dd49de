#include "Application.h"

#include "Dialogs.h"

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // An event whose handler failed counts as handled: nobody else is
    // offered it after the error box.
    bool handled = true;
    Guarded(activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

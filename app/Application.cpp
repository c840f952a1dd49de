#include "Application.h"

#include "Dialogs.h"

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    Guarded(activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

#pragma once

#include "Dialogs.h"

#include <functional>

// A slot for a signal that runs the owner's handler guarded: a failure is
// shown in the standard error box and never reaches Qt.
template <class Owner, class Handler> auto GuardedHandler(Owner* owner, Handler handler)
{
    return [owner, handler] { Guarded(owner, [&] { std::invoke(handler, owner); }); };
}

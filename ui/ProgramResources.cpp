/*
 * Registers the kestrovane resources on the first call; later calls change nothing.
 */
#include "ProgramResources.h"

#include <QtGlobal>

void UseProgramResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(kestrovane);
        return true;
    }();
    (void)loaded;
}

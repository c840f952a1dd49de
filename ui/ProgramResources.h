#pragma once

// Makes the program's pictures and help page reachable: they are compiled
// into this static library, whose users keep them only when asked for.
void UseProgramResources();

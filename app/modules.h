#pragma once
// The engine modules' initialisers and shutdown functions, in their fixed
// orders.
#include "base/types.h"

// Creates the root frame and starts every engine module (results are
// ignored), then the game's start routine, the version file and, with
// dynamic content, the advertising client.
void App_StartupModules();
void App_ShutdownModules();

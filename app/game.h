#pragma once
// What the application frame runs of the game. Only the program's entry
// point knows the game: it hands these over before WinMain. A hook left
// empty is skipped.
#include "base/types.h"

struct AppGame {
    // Makes the game's first process and runs the game's start-up.
    u32 (*createStartupProcess)();
    // Plays the start-up movies of the video standard (full screen only).
    void (*playStartupMovies)();
};

void App_SetGame(const AppGame& game);

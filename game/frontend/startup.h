#pragma once
// The game's start-up: the first process, and the start-up movies.
#include "base/types.h"

// Runs the game's start-up and creates the first process.
void Game_CreateStartupProcess();
// Plays the movies listed for the current video standard.
void Movies_LoadList();

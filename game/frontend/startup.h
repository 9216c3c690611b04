#pragma once
// The game's start-up and its first process, which picks the front end or
// the race each time it is current, and the start-up movies.
#include "base/types.h"

struct Process;

// Creates the first process and runs the game's start-up; returns its result.
u32 Game_CreateStartupProcess();
// Command line, archive, pools, the game context, fonts and texts; 1 when
// the text table loaded, 0 also when the game context cannot be made.
u32 Game_Startup();
void Startup_Enter(Process* process);
Process* Startup_Update(Process* process, f32 dt);
void Startup_End(Process* process);
u32 Game_MountWad();
void Game_LoadFonts();
void Logos_ShowAll();
// Defaults, then the lines of "configs\listSizes.cfg".
void ListSizes_Read(u32 counts[18]);
// Plays the movies listed for the current video standard.
void Movies_LoadList();

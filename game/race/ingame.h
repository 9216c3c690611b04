#pragma once
// The race as a process: what the game's first process starts when the
// next-process word asks for a race.
#include "base/types.h"
#include "game/race/truckmain.h"

struct Process;

// The race process, run from the race set-up; when it ends it has set the
// next-process word (0: back to the front end).
Process* InGame_CreateProcess(u32 arg);

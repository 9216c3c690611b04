#include "game/race/ingame.h"

#include "game/race/truckmain.h"

Process* InGame_CreateProcess(u32) { return TruckMain_Create(); }

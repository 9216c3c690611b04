#include "game/race/ingame.h"

#include "app/process.h"
#include "game/frontend/gamestate.h"

namespace {

// Back to the front end at once.
Process* EndAtOnce(Process*, f32) {
    Game_SetNextProcess(NEXT_PROCESS_FRONTEND);
    return nullptr;
}

}  // namespace

// PLACEHOLDER (issue 49): a race that ends at once and returns to the front end.
Process* InGame_CreateProcess(u32) {
    Process* process = Process_Create();
    if (process) Process_SetUpdate(process, EndAtOnce);
    return process;
}

// PLACEHOLDER (issue 49)
i32 TruckMain_GetRaceIndex() { return -1; }

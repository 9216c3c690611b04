#include "game/frontend/startup.h"

#include "app/process.h"
#include "engine/draw/camera.h"

// PLACEHOLDER: the first process stays and, each frame, clears the main
// camera; the frame step shows it.
namespace {

Process* StayUpdate(Process* process, f32) { return process; }

void ClearRender(Process*) { Camera_Clear(Camera_GetMainCamera(), 1, 1); }

}  // namespace

// PLACEHOLDER
void Game_CreateStartupProcess() {
    Process* process = Process_Create();
    Process_SetUpdate(process, StayUpdate);
    Process_SetRender(process, ClearRender);
}

// PLACEHOLDER: no movies.
void Movies_LoadList() {}

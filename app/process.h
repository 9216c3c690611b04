#pragma once
// The process manager: one current process over a chain of parents. A process
// switches to another by returning it from its update and ends by returning
// null, which resumes its parent.
#include "base/types.h"

struct Process;
using ProcessInit = void (*)(Process* process);
// Returns the process itself to stay, another process to switch to, null to end.
using ProcessUpdate = Process* (*)(Process* process, f32 dt);
using ProcessRender = void (*)(Process* process);
using ProcessEnd = void (*)(Process* process);

struct Process {
    f32 frameTime;  // this frame's dt; 0 on the first frame after a switch or return
    ProcessInit init;  // runs once, at the start of the first frame
    ProcessUpdate update;
    ProcessRender render;
    ProcessEnd end;  // runs when the process ends, unless its init never ran
    Process* parent;
};

// Creates the process pool and starts with no process and a total time of 0.
void Process_Init();
// A zeroed record; it becomes current when there is no current process.
// Null before Process_Init or when memory is short.
Process* Process_Create();
void Process_SetUpdate(Process* process, ProcessUpdate update);
void Process_SetRender(Process* process, ProcessRender render);
void Process_SetEnd(Process* process, ProcessEnd end);
void Record_SetWord1(Process* process, ProcessInit init);
// One step of the current process; 0 when no process remains.
u32 Process_Update(f32 dt);
// Lets an overlay draw the screen under it.
void Process_RenderParent(Process* process);
f32 Process_GetDeltaTime();
f32 Process_GetTime();

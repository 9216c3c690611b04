/*
 * Steps the current process and acts on the pointer its update returns: itself means stay and
 * draw, another is stacked on top, null ends it and frees its block. A step that switches or
 * returns draws nothing; the new current process first runs in the next Process_Update. g_state
 * carries the switch over to that step, where it makes the time step 0. Process_Init must come
 * first, as it creates the pool.
 */
#include "app/process.h"

#include "app/appframe.h"
#include "engine/core/blockpool.h"
#include "engine/draw/camera.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"

namespace {

constexpr u32 kJustSwitched = 1;
constexpr u32 kJustReturned = 2;

BlockPool* g_pool = nullptr;
Process* g_current = nullptr;
u32 g_state = 0;
f32 g_totalTime = 0.0f;

void SwitchTo(Process* process, u32 how) {
    g_current = process;
    g_state |= how;
}

}  // namespace

void Process_Init() {
    BlockPool_Release(g_pool);
    g_pool = BlockPool_Create(sizeof(Process), 0);
    g_current = nullptr;
    g_state = 0;
    g_totalTime = 0.0f;
}

Process* Process_Create() {
    auto* process = static_cast<Process*>(BlockPool_Alloc(g_pool));
    // With a process already current, the new one waits until an update returns it.
    if (process && !g_current) SwitchTo(process, kJustSwitched);
    return process;
}

void Process_SetUpdate(Process* process, ProcessUpdate update) {
    if (process) process->update = update;
}

void Process_SetRender(Process* process, ProcessRender render) {
    if (process) process->render = render;
}

void Process_SetEnd(Process* process, ProcessEnd end) {
    if (process) process->end = end;
}

void Record_SetWord1(Process* process, ProcessInit init) {
    if (process) process->init = init;
}

u32 Process_Update(f32 dt) {
    g_totalTime += dt;
    Process* current = g_current;
    if (!current) return 0;

    current->frameTime = (g_state & (kJustSwitched | kJustReturned)) ? 0.0f : dt;
    // Clears one flag a step, the switch first: if both were set, 3 & ~1 leaves 2 and the next
    // step gets 0 as well.
    g_state &= (g_state & kJustSwitched) ? ~kJustSwitched : ~kJustReturned;

    if (current->init) {
        current->init(current);
        // Cleared after the call, so that it runs once and the end step below can tell that it
        // ran.
        current->init = nullptr;
        App_ResetFrameTimer();
    }

    // A process without an update function counts as having returned null and ends in its first
    // step.
    Process* next = current->update ? current->update(current, current->frameTime) : nullptr;
    if (next == current) {
        if (current->render) {
            Camera_BeginMain(1);
            current->render(current);
            Camera_BeginMain(0);
            Sprite3d_ResetFrame();
            QuadBatch_Clear();
        }
        return 1;
    }
    if (next) {
        // The next process must not already be in the chain: returning one's own parent would make
        // the two each other's parent. Return null to go back.
        next->parent = current;
        SwitchTo(next, kJustSwitched);
        return 1;
    }

    // Read before the block is freed.
    Process* parent = current->parent;
    if (current->end && !current->init) current->end(current);
    FrameNode_CompactNames();
    BlockPool_Free(g_pool, current);
    g_current = nullptr;
    if (!parent) return 0;
    SwitchTo(parent, kJustReturned);
    return 1;
}

void Process_RenderParent(Process* process) {
    if (process && process->parent && process->parent->render) process->parent->render(process->parent);
}

f32 Process_GetDeltaTime() { return g_current ? g_current->frameTime : 0.0f; }

f32 Process_GetTime() { return g_totalTime; }

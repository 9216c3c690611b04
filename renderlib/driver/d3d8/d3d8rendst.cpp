/*
 * Collects render-state and texture-stage changes in memory and sends them to the device in one
 * flush. A set records the wanted value and queues the entry, and the flush compares it with the
 * value last sent. The reset has to run before the first set, and again whenever the device's
 * states no longer match the record.
 */
#include "renderlib/driver/d3d8/d3d8rendst.h"

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendstshadow.h"

namespace {

// Held in 64 bits so that it equals no 32-bit value, not even 0xFFFFFFFF; the first set of an
// unknown state is therefore sent.
constexpr i64 Unknown = -1;
constexpr u32 StageEntries = D3D8StageCount * D3D8StageStateCount;

struct Wanted {
    i64 value;  // or Unknown
    bool queued;
};

// An entry sits in a pending list at most once, guarded by its queued flag, so lists as long as
// the state arrays can't overflow.
struct RenderStateCache {
    i64 sent[D3D8RenderStateCount];
    Wanted wanted[D3D8RenderStateCount];
    u32 pending[D3D8RenderStateCount];
    u32 numPending;
    i64 stageSent[StageEntries];
    Wanted stageWanted[StageEntries];
    u32 stagePending[StageEntries];
    u32 numStagePending;
};

RenderStateCache cache;

// Set and flushed through the cache like any state, but the cache starts
// out taking them as 0 on the device.
constexpr u32 KnownZeroStates[] = {D3DRS_FOGCOLOR, D3DRS_AMBIENT, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK};

// Setting a state to 1, then 2, then 3 queues it once and leaves 3 as the value to send.
void Queue(Wanted* wanted, u32 value, u32* pending, u32* numPending, u32 entry) {
    if (wanted->value == value) return;
    wanted->value = value;
    if (wanted->queued) return;
    wanted->queued = true;
    pending[(*numPending)++] = entry;
}

}  // namespace

void D3D8RenderStateCacheReset() {
    for (u32 state = 0; state < D3D8RenderStateCount; ++state) cache.sent[state] = Unknown;
    for (u32 state : KnownZeroStates) cache.sent[state] = 0;
    for (u32 state = 0; state < D3D8RenderStateCount; ++state) cache.wanted[state] = Wanted{cache.sent[state], false};
    cache.numPending = 0;
    for (u32 entry = 0; entry < StageEntries; ++entry) {
        cache.stageSent[entry] = Unknown;
        cache.stageWanted[entry] = Wanted{Unknown, false};
    }
    cache.numStagePending = 0;
}

i32 D3D8SetRenderState(u32 state, u32 value) {
    if (state >= D3D8RenderStateCount) return 0;
    Queue(&cache.wanted[state], value, cache.pending, &cache.numPending, state);
    return 1;
}

// Gives the wanted value, whether or not it has been flushed.
i32 D3D8GetRenderState(u32 state, u32* value) {
    if (state >= D3D8RenderStateCount) return 0;
    *value = static_cast<u32>(cache.wanted[state].value);
    return 1;
}

i32 D3D8SetTextureStageState(u32 stage, u32 type, u32 value) {
    if (stage >= D3D8StageCount || type >= D3D8StageStateCount) return 0;
    // Stage and type packed into one index: stage 1, type 5 gives 37, which the flush splits again
    // by division and remainder.
    const u32 entry = stage * D3D8StageStateCount + type;
    Queue(&cache.stageWanted[entry], value, cache.stagePending, &cache.numStagePending, entry);
    return 1;
}

void D3D8RenderStateFlush() {
    IDirect3DDevice8* device = d3d8Driver.device;
    for (u32 i = 0; i < cache.numPending; ++i) {
        const u32 state = cache.pending[i];
        Wanted& wanted = cache.wanted[state];
        // Cleared even if nothing is sent, or a later set could never queue the state again.
        wanted.queued = false;
        // Changed and changed back between two flushes: the device already has it.
        if (wanted.value == cache.sent[state]) continue;
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), static_cast<DWORD>(wanted.value));
        cache.sent[state] = wanted.value;
    }
    cache.numPending = 0;
    for (u32 i = 0; i < cache.numStagePending; ++i) {
        const u32 entry = cache.stagePending[i];
        Wanted& wanted = cache.stageWanted[entry];
        wanted.queued = false;
        if (wanted.value == cache.stageSent[entry]) continue;
        device->SetTextureStageState(entry / D3D8StageStateCount,
                                     static_cast<D3DTEXTURESTAGESTATETYPE>(entry % D3D8StageStateCount),
                                     static_cast<DWORD>(wanted.value));
        cache.stageSent[entry] = wanted.value;
    }
    cache.numStagePending = 0;
}

/*
 * Manages the life of pipelines: opening the module builds one shared heap, a free list for
 * Pipeline records and the default render states, and creation is refused until that has
 * succeeded. Execution calls the entry node's body while a file-level record holds the running
 * pipeline, its parameters and its result. Destruction depends on the form: a locked pipeline
 * gives up its nodes through the editing code, an unlocked one has them terminated and cleared in
 * place.
 */
#include "renderlib/src/pipe/p2/pipeline.h"

#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr std::size_t DefaultHeapSize = 4096;
constexpr u32 DefaultMaxNodes = 64;
FreeListCreateParams pipelineFreeListParams = {64, 1};

// Used as the list's static descriptor, so destroying the list leaves this storage alone and the
// next open can use it again.
FreeList pipelineFreeListDescriptor;
i32 pipelineModuleOffset = -1;
bool pipelineModuleOpen = false;
PipelineHeap* pipelineHeap = nullptr;

// The execution in progress.
struct Execution {
    Pipeline* pipeline;
    // Starts at 1 and drops to 0 when the entry body returns 0; only a value above 0 counts as
    // success.
    i32 result;
    PipelineNodeParam params;
};
Execution execution{};

void ReleaseDefinition(NodeDefinition* definition) {
    if (definition->editable) engineInstance->memoryFuncs.free(definition);
}

// The node leaves the unlocked pipeline: its callbacks end.
void TerminateNode(PipelineNode* node) {
    NodeDefinition* definition = node->definition;
    if (!definition) return;
    // The node's callback comes before the count drops, because the definition may be freed below.
    // With two nodes on one definition, the first takedown goes from 2 to 1 and stops; the second
    // reaches 0 and ends the definition.
    if (definition->pipelineNodeTerm) definition->pipelineNodeTerm(node);
    if (--definition->useCount == 0) {
        if (definition->nodeTerm) definition->nodeTerm(definition);
        ReleaseDefinition(definition);
    }
}

}  // namespace

PipelineGlobals* PipelineGetGlobals() {
    // The flag decides, not the offset, which keeps its last value after closing.
    return pipelineModuleOpen ? EngineModuleGlobals<PipelineGlobals>(pipelineModuleOffset) : nullptr;
}

namespace {

u32 PipelineModuleOpen() {
    if (pipelineModuleOpen) return 0;
    PipelineGlobals* globals = EngineModuleGlobals<PipelineGlobals>(pipelineModuleOffset);
    pipelineHeap = PipelineHeapCreate(DefaultHeapSize);
    if (!pipelineHeap) return 0;
    globals->pipelineFreeList = FreeListCreateFromParams(static_cast<i32>(sizeof(Pipeline)), alignof(Pipeline),
                                                         &pipelineFreeListParams, &pipelineFreeListDescriptor);
    if (!globals->pipelineFreeList) {
        // Undoing the heap leaves a failed open with nothing held, so opening can be tried again.
        PipelineHeapDestroy(pipelineHeap);
        pipelineHeap = nullptr;
        return 0;
    }
    globals->maxNodes = DefaultMaxNodes;
    globals->spare[0] = 0;
    globals->spare[1] = 0;
    pipelineModuleOpen = true;
    RenderStateVectorInit(&globals->defaultRenderStateVector);
    return 1;
}

u32 PipelineModuleClose() {
    if (!pipelineModuleOpen) return 1;
    // Must be fetched while the open flag is still set, or the result would be null. Pipelines
    // have to be destroyed before this, since PipelineDestroy needs the same globals.
    PipelineGlobals* globals = PipelineGetGlobals();
    FreeListDestroy(globals->pipelineFreeList);
    globals->pipelineFreeList = nullptr;
    PipelineHeapDestroy(pipelineHeap);
    pipelineHeap = nullptr;
    pipelineModuleOpen = false;
    return 1;
}

}  // namespace

void* PipelineSystemOpen(void* instance, i32 offset, i32 /*size*/) {
    if (pipelineModuleOpen) return nullptr;
    pipelineModuleOffset = offset;
    return PipelineModuleOpen() ? instance : nullptr;
}

void* PipelineSystemClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    PipelineModuleClose();
    return instance;
}

Pipeline* PipelineCreate() {
    if (!pipelineModuleOpen) {
        ErrorReport(CoreModuleId, ErrWrongEngineState);
        return nullptr;
    }
    auto* pipeline = static_cast<Pipeline*>(engineInstance->freeListAlloc(PipelineGetGlobals()->pipelineFreeList));
    if (!pipeline) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, sizeof(Pipeline));
        return nullptr;
    }
    // A free-list entry is handed out uncleared. Zeroing makes it an unlocked pipeline without
    // nodes, which PipelineExecute refuses.
    std::memset(pipeline, 0, sizeof(Pipeline));
    return pipeline;
}

void PipelineDestroy(Pipeline* pipeline) {
    if (!pipeline) return;
    // The locked loop destroys node 0 until none is left, so it relies on each removal lowering
    // numNodes.
    if (pipeline->locked) {
        while (pipeline->numNodes) PipelineNodeDestroy(&pipeline->nodes[0], pipeline);
    } else {
        // Each call lowers numNodes, so the count is copied first. Testing the live count with 3
        // nodes would stop after two of them.
        const u32 numNodes = pipeline->numNodes;
        for (u32 i = 0; i < numNodes; ++i) PipelineNodeDestroy(&pipeline->nodes[i], pipeline);
    }
    engineInstance->memoryFuncs.free(pipeline->superBlock);
    engineInstance->freeListFree(PipelineGetGlobals()->pipelineFreeList, pipeline);
}

PipelineNode* PipelineNodeDestroy(PipelineNode* node, Pipeline* pipeline) {
    if (!node || !pipeline || !pipeline->nodes) return nullptr;
    const std::ptrdiff_t index = node - pipeline->nodes;
    if (pipeline->locked) {
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(pipeline->numNodes)) return nullptr;
        engineInstance->memoryFuncs.free(node->initializationData);
        node->initializationData = nullptr;
        NodeDefinition* definition = node->definition;
        // A count of 0 does not rule out another node of this pipeline naming the same copy. The
        // scan keeps that node from being left with a freed definition.
        if (definition && definition->editable && definition->useCount == 0) {
            bool shared = false;
            for (u32 i = 0; i < pipeline->numNodes; ++i)
                if (i != static_cast<u32>(index) && pipeline->nodes[i].definition == definition) shared = true;
            if (!shared) ReleaseDefinition(definition);
        }
        PipelineEditingRemoveNode(pipeline, static_cast<u32>(index));
        return node;
    }
    // Unlocked nodes are only taken down with their whole pipeline, which
    // walks them in place: the count drops, the record stays as a hole.
    if (index < 0 || pipeline->numNodes == 0) return nullptr;
    TerminateNode(node);
    engineInstance->memoryFuncs.free(node->initializationData);
    std::memset(node, 0, sizeof(PipelineNode));
    --pipeline->numNodes;
    return node;
}

Pipeline* PipelineExecute(Pipeline* pipeline, void* data, i32 resetHeap) {
    if (!pipeline) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    if (pipeline->locked || pipeline->numNodes == 0) return nullptr;
    PipelineNode* entry = &pipeline->nodes[0];
    if (!entry->definition || !entry->definition->body) return nullptr;

    // Nested runs share this heap, so a reset asked for by an inner run also affects the outer
    // one.
    if (resetHeap && pipelineHeap->dirty) PipelineHeapReset(pipelineHeap);
    // A body may run another pipeline; the outer execution resumes after.
    const Execution outer = execution;
    // Bodies receive a pointer into this shared record. A nested run replaces what it shows until
    // the outer copy is put back.
    execution = Execution{pipeline, 1, PipelineNodeParam{data, pipelineHeap}};
    pipeline->packetState = PacketStateNone;
    if (!entry->definition->body(entry, &execution.params)) execution.result = 0;
    // A packet that a body left alive.
    if (pipeline->packetState > PacketStateReady) {
        pipeline->packetState = PacketStateDestroying;
        PipelinePacketDestroy(pipeline->packet);
    }
    const bool succeeded = execution.result > 0;
    execution = outer;
    return succeeded ? pipeline : nullptr;
}

Pipeline* PipelineGetExecuting() { return execution.pipeline; }

PipelineHeap* PipelineGetHeap() { return pipelineHeap; }

void PipelinePacketDestroy(PipelinePacket* packet) {
    if (!packet) return;
    packet->pipeline->packetState = PacketStateReady;
    ClusterSlot* slots = PipelinePacketSlots(packet);
    for (u32 i = 0; i < packet->numClusters; ++i) {
        ClusterSlot* slot = &slots[i];
        if (!slot->clusterDef) continue;
        // External data has another owner, so only the slot's reference to it is dropped.
        if (slot->data && !(slot->flags & ClusterSlotExternalData)) PipelineHeapFree(pipelineHeap, slot->data);
        slot->flags = 0;
        slot->data = nullptr;
        slot->numAlloced = 0;
        slot->numUsed = 0;
        // Marks the slot unused, so destroying the packet again skips it and does not free its
        // data twice.
        slot->clusterDef = nullptr;
    }
    packet->flags = 0;
}

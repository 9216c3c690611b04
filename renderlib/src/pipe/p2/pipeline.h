#pragma once
// Render pipelines: chains of nodes through which objects are drawn. A
// pipeline is built while locked (nodes in an editing form, see
// pipeedit.h) and executed once unlocked: the core calls the entry node's
// body, and every body calls the next node itself through its outputs.
#include <cstdint>

#include "base/types.h"
#include "renderlib/src/pipe/p2/p2heap.h"
#include "renderlib/src/pipe/p2/p2renderstate.h"
#include "renderlib/src/plcore/freelist.h"

struct Pipeline;
struct PipelineNode;
struct NodeDefinition;

// Codes of the core module raised by pipelines.
enum : i32 {
    ErrPipelineCycle = 28,
    ErrClusterInvalidated = 29,
    ErrClusterListedTwice = 30,
    ErrClusterNull = 31,
    ErrDependencyMemory = 32,
    ErrNodeWithoutInput = 34,
    ErrBadEntryNode = 36,
    ErrTooManyClusters = 40,
    ErrTooManyOutputs = 41,
    ErrTooManyNodes = 42,
    ErrPipelineNotLocked = 52,
};

// A render-state vector before the engine has started.
constexpr i32 ErrEngineNotStarted = static_cast<i32>(0x80000018u);

constexpr u32 PipelineMaxOutputs = 32;
constexpr u32 PipelineMaxClustersOfInterest = 32;
constexpr u32 PipelineNotConnected = 0xFFFFFFFFu;

// A kind of data that flows between nodes.
struct ClusterDefinition {
    const char* name;
    u32 defaultAttributes;
};

// Requirement kinds of a node's input.
enum : u32 {
    ClusterIgnored = 0,
    ClusterRequired = 1,
    ClusterOptional = 2,
};

// Usage of a cluster on a node's output.
enum : u32 {
    ClusterPassThrough = 0,
    ClusterMadeValid = 1,
    ClusterInvalidated = 2,
};

struct ClusterOfInterest {
    ClusterDefinition* clusterDef;
    u32 requirementKind;
    u32 outputUse;
};

struct NodeOutputSpec {
    const char* name;
    const u32* clusterUsage;  // one per cluster of interest
    u32 defaultUsage;         // for clusters the node does not list
};

// The two words handed to node bodies.
struct PipelineNodeParam {
    void* data;  // the object being drawn
    PipelineHeap* heap;
};

using NodeBodyFunction = i32 (*)(PipelineNode* node, const PipelineNodeParam* params);
using NodeInitFunction = i32 (*)(NodeDefinition* definition);
using NodeTermFunction = void (*)(NodeDefinition* definition);
using PipelineNodeInitFunction = i32 (*)(PipelineNode* node);
using PipelineNodeTermFunction = void (*)(PipelineNode* node);
using PipelineNodeConfigFunction = i32 (*)(PipelineNode* node, Pipeline* pipeline);
using ConfigMsgHandlerFunction = u32 (*)(PipelineNode* node, u32 message, u32 intParam, void* ptrParam);

struct NodeDefinition {
    const char* name;
    NodeBodyFunction body;
    NodeInitFunction nodeInit;
    NodeTermFunction nodeTerm;
    PipelineNodeInitFunction pipelineNodeInit;
    PipelineNodeTermFunction pipelineNodeTerm;
    PipelineNodeConfigFunction pipelineNodeConfig;
    ConfigMsgHandlerFunction configMsgHandler;
    u32 numClustersOfInterest;
    ClusterOfInterest* clustersOfInterest;
    const u32* inputRequirements;  // one requirement kind per cluster of interest
    u32 numOutputs;
    NodeOutputSpec* outputs;
    u32 privateDataSize;
    i32 editable;  // an allocated copy, freed when no node uses it
    i32 useCount;  // nodes using it: node init at 0 -> 1, node term at 1 -> 0
};

// A cluster of the pipeline with the attributes it starts with.
struct PipelineCluster {
    ClusterDefinition* clusterDef;
    u32 attributes;
};

struct PipelineNodeSortData;

struct PipelineNode {
    NodeDefinition* definition;
    u32 numOutputs;
    u32* outputs;  // node indices, PipelineNotConnected when free
    PipelineCluster** slotClusterRefs;  // one per packet slot, null where unused
    u32* slotsContinue;  // AND of the entries' output masks, then one mask per slot
    void* privateData;
    u32* inputToClusterSlot;  // one per cluster of interest, 0xFFFFFFFF when none
    PipelineNodeSortData* sortData;  // editing form only
    void* initializationData;  // the node's own, engine allocator
    u32 initializationDataSize;
};

enum : u16 {
    ClusterSlotExternalData = 0x2,  // the data is not the pipeline heap's
};

struct ClusterSlot {
    u16 flags;
    u16 stride;
    void* data;
    void* currentData;
    u32 numAlloced;
    u32 numUsed;
    ClusterDefinition* clusterDef;  // non-null while the slot is in use
    u32 attributes;
};

struct PipelinePacket {
    u16 flags;
    u16 numClusters;
    Pipeline* pipeline;
};

// The slots behind the packet's header.
inline ClusterSlot* PipelinePacketSlots(PipelinePacket* packet) {
    return reinterpret_cast<ClusterSlot*>(packet + 1);
}

enum : u32 {
    PacketStateNone = 0,
    PacketStateReady = 1,
    PacketStateDestroying = 2,
};

struct PipelineRequirement {
    ClusterDefinition* clusterDef;
    u32 requirement;
    u32 slotIndex;
};

struct Pipeline {
    u32 locked;
    u32 numNodes;
    PipelineNode* nodes;
    u32 packetNumClusterSlots;
    u32 packetState;
    PipelinePacket* packet;
    u32 numInputRequirements;
    PipelineRequirement* inputRequirements;
    void* superBlock;  // node data, owned by the pipeline
    std::size_t superBlockSize;
    u32 entryPoint;
    u32 pluginId;  // set by the code that builds the pipeline
    u32 pluginData;
};

struct PipelineGlobals {
    FreeList* pipelineFreeList;
    RenderStateVector defaultRenderStateVector;
    u32 spare[2];
    u32 maxNodes;
};

// The engine module (id 1033): the system entry points record the module's
// offset in the engine instance and open or close the module (its heap, its
// free list and the default render states). Open refuses (0) when already open.
void* PipelineSystemOpen(void* instance, i32 offset, i32 size);
void* PipelineSystemClose(void* instance, i32 offset, i32 size);

Pipeline* PipelineCreate();
void PipelineDestroy(Pipeline* pipeline);
PipelineNode* PipelineNodeDestroy(PipelineNode* node, Pipeline* pipeline);
// Runs the pipeline on an object's data; null when a node body fails.
Pipeline* PipelineExecute(Pipeline* pipeline, void* data, i32 resetHeap);
// No node of the game's pipelines reads it; part of the library's interface.
PipelineHeap* PipelineGetHeap();
// The pipeline whose nodes are running, through which a body reaches the
// nodes its outputs name; null outside an execution.
// No node of the game's pipelines reads it; part of the library's interface.
Pipeline* PipelineGetExecuting();
void PipelinePacketDestroy(PipelinePacket* packet);

// The module's globals in the current instance; null while it is closed.
PipelineGlobals* PipelineGetGlobals();

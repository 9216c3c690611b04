/*
 * Turns a pipeline between two forms: a roomy editing block with space for the maximum node count,
 * and a compact block built for execution. Locking ends the node callbacks and copies the nodes
 * into an editing block; nodes are then added, connected by index and removed; unlocking sorts
 * them, chases the dependencies, swaps in the compact block and runs the node callbacks on it.
 * Connections are node indices, so whatever moves a node must also rewrite the outputs that name
 * it. A failed unlock leaves the pipeline locked with its editing block in place.
 */
#include "renderlib/src/pipe/p2/pipeedit.h"

#include <cstdint>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/p2dep.h"
#include "renderlib/src/plcore/error.h"

namespace {

// The editing form: M node records, M output arrays, M sort records.
struct EditingLayout {
    // The offsets are in bytes from the start of the block; the node records come first, at offset
    // 0.
    u32 maxNodes;
    std::size_t outputsOffset;
    std::size_t sortOffset;
    std::size_t size;
};

// Recomputed by each function that needs it rather than stored with the pipeline, so the maximum
// node count must not change while a pipeline is locked.
EditingLayout Editing() {
    EditingLayout layout;
    layout.maxNodes = PipelineGetGlobals()->maxNodes;
    layout.outputsOffset = layout.maxNodes * sizeof(PipelineNode);
    layout.sortOffset = layout.outputsOffset + layout.maxNodes * PipelineMaxOutputs * sizeof(u32);
    layout.size = layout.sortOffset + layout.maxNodes * sizeof(PipelineNodeSortData);
    return layout;
}

u32* EditingOutputs(void* block, const EditingLayout& layout, u32 index) {
    return reinterpret_cast<u32*>(static_cast<u8*>(block) + layout.outputsOffset) + index * PipelineMaxOutputs;
}

PipelineNodeSortData* EditingSortData(void* block, const EditingLayout& layout, u32 index) {
    return reinterpret_cast<PipelineNodeSortData*>(static_cast<u8*>(block) + layout.sortOffset) + index;
}

void* AllocateEditingBlock(const EditingLayout& layout) {
    void* block = engineInstance->memoryFuncs.alloc(layout.size);
    if (!block) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, layout.size);
        return nullptr;
    }
    std::memset(block, 0, layout.size);
    return block;
}

// Node record `to` takes node `from`'s contents, keeping its own arrays.
void CopyNode(PipelineNode* nodes, u32 to, u32 from) {
    // The output array and sort record belong to the position in the block, not to the node. Their
    // contents are copied first, and the two pointers that the record copy overwrites are then put
    // back; otherwise two nodes would share one array.
    PipelineNode* target = &nodes[to];
    const PipelineNode* source = &nodes[from];
    u32* outputs = target->outputs;
    PipelineNodeSortData* sortData = target->sortData;
    std::memcpy(outputs, source->outputs, PipelineMaxOutputs * sizeof(u32));
    *sortData = *source->sortData;
    *target = *source;
    target->outputs = outputs;
    target->sortData = sortData;
}

// Exchanges two nodes and renames them in all outputs, so the graph stays the same. It does not
// touch the pipeline's entry point; SortNodes sets that itself.
void SwapNodes(Pipeline* pipeline, u32 a, u32 b) {
    if (a == b) return;
    PipelineNode* nodes = pipeline->nodes;
    u32 outputs[PipelineMaxOutputs];
    std::memcpy(outputs, nodes[a].outputs, sizeof(outputs));
    const PipelineNodeSortData sortData = *nodes[a].sortData;
    PipelineNode record = nodes[a];
    CopyNode(nodes, a, b);
    // The saved record still carries the arrays of position a, so it is given those of position b
    // before it is stored there.
    record.outputs = nodes[b].outputs;
    record.sortData = nodes[b].sortData;
    nodes[b] = record;
    std::memcpy(nodes[b].outputs, outputs, sizeof(outputs));
    *nodes[b].sortData = sortData;
    // With a = 1 and b = 3, an output of 1 becomes 3 and an output of 3 becomes 1. Both tests must
    // be made in one pass, or a renamed output would be changed back.
    for (u32 i = 0; i < pipeline->numNodes; ++i) {
        for (u32 j = 0; j < nodes[i].numOutputs; ++j) {
            u32& output = nodes[i].outputs[j];
            if (output == a)
                output = b;
            else if (output == b)
                output = a;
        }
    }
}

// The definition is shared between nodes and counted, so its own termination runs only when the
// last node using it goes.
void UndoNodeInit(PipelineNode* node) {
    NodeDefinition* definition = node->definition;
    if (--definition->useCount == 0 && definition->nodeTerm) definition->nodeTerm(definition);
}

void TerminateNodes(Pipeline* pipeline, u32 from) {
    for (u32 i = from; i < pipeline->numNodes; ++i) {
        PipelineNode* node = &pipeline->nodes[i];
        if (node->definition->pipelineNodeTerm) node->definition->pipelineNodeTerm(node);
        UndoNodeInit(node);
    }
}

// From the last node to the first: node init, then pipeline-node init. On
// failure the nodes already done are taken back.
bool InitialiseNodes(Pipeline* pipeline) {
    for (u32 i = pipeline->numNodes; i-- > 0;) {
        PipelineNode* node = &pipeline->nodes[i];
        NodeDefinition* definition = node->definition;
        // Only the first user initialises the definition. If that fails, the count is taken back
        // directly, without nodeTerm, because nothing was set up; nodes above i were already done
        // and are terminated in full.
        if (definition->useCount++ == 0 && definition->nodeInit && !definition->nodeInit(definition)) {
            --definition->useCount;
            TerminateNodes(pipeline, i + 1);
            return false;
        }
        if (definition->pipelineNodeInit && !definition->pipelineNodeInit(node)) {
            UndoNodeInit(node);
            TerminateNodes(pipeline, i + 1);
            return false;
        }
    }
    return true;
}

bool ConfigureNodes(Pipeline* pipeline) {
    for (u32 i = pipeline->numNodes; i-- > 0;) {
        PipelineNode* node = &pipeline->nodes[i];
        // By now every node has been initialised, so a failure here terminates all of them, not
        // just those configured so far.
        if (node->definition->pipelineNodeConfig && !node->definition->pipelineNodeConfig(node, pipeline)) {
            TerminateNodes(pipeline, 0);
            return false;
        }
    }
    return true;
}

// Places the node at the next free position, then every successor whose
// inputs have all been placed (depth first).
void Place(Pipeline* pipeline, u32 index, u32* position) {
    // Positions below the counter are final. The swap brings the node to its place and moves
    // whichever node was there to the old index, so targets are read from the outputs only after
    // it.
    const u32 at = (*position)++;
    SwapNodes(pipeline, index, at);
    PipelineNode* node = &pipeline->nodes[at];
    for (u32 j = 0; j < node->numOutputs; ++j) {
        const u32 target = node->outputs[j];
        if (target == PipelineNotConnected) continue;
        PipelineNodeSortData* sortData = pipeline->nodes[target].sortData;
        // Counts this edge as visited; the last incoming edge triggers the placement. If A feeds B
        // and C, and both feed D, D has two inputs: B's edge brings it to 1, C's to 2, giving the
        // order A, B, C, D.
        if (++sortData->numVisited == sortData->numInputs) Place(pipeline, target, position);
    }
}

// 0, or the code unlock fails with.
i32 SortNodes(Pipeline* pipeline) {
    PipelineNode* nodes = pipeline->nodes;
    const u32 numNodes = pipeline->numNodes;
    // Counts from an earlier unlock attempt would spoil the comparison of visited and total
    // inputs, so they are cleared first.
    for (u32 i = 0; i < numNodes; ++i) *nodes[i].sortData = PipelineNodeSortData{0, 0};
    for (u32 i = 0; i < numNodes; ++i) {
        for (u32 j = 0; j < nodes[i].numOutputs; ++j) {
            const u32 target = nodes[i].outputs[j];
            if (target == PipelineNotConnected) continue;
            // Checked before the index is used to reach a sort record.
            if (target >= numNodes) return ErrBadEntryNode;
            ++nodes[target].sortData->numInputs;
        }
    }
    if (nodes[pipeline->entryPoint].sortData->numInputs != 0) return ErrBadEntryNode;
    for (u32 i = 0; i < numNodes; ++i)
        if (i != pipeline->entryPoint && nodes[i].sortData->numInputs == 0) return ErrNodeWithoutInput;

    u32 position = 0;
    const u32 entry = pipeline->entryPoint;
    // The entry node is placed first and so lands at position 0. Its old index is kept in a local
    // for that call.
    pipeline->entryPoint = 0;
    Place(pipeline, entry, &position);
    // Nodes on a cycle wait for each other and are not placed, which leaves their visited count
    // short of their input count. The nodes may already be partly reordered at this point, but
    // their connections have been renamed along with them.
    for (u32 i = 0; i < numNodes; ++i)
        if (nodes[i].sortData->numVisited != nodes[i].sortData->numInputs) return ErrPipelineCycle;
    return 0;
}

void FreeBlock(Pipeline* pipeline) {
    engineInstance->memoryFuncs.free(pipeline->superBlock);
    pipeline->superBlock = nullptr;
    pipeline->superBlockSize = 0;
}

// A pipeline that is locked for editing; anything else is reported.
bool IsEditable(const Pipeline* pipeline) {
    if (!pipeline) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return false;
    }
    if (!pipeline->locked) {
        ErrorReport(CoreModuleId, ErrPipelineNotLocked);
        return false;
    }
    return true;
}

}  // namespace

Pipeline* PipelineLock(Pipeline* pipeline) {
    if (!pipeline) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    if (pipeline->locked) return pipeline;
    const EditingLayout layout = Editing();
    // Allocated before any callback runs, so that running out of memory leaves the unlocked
    // pipeline as it was.
    void* block = AllocateEditingBlock(layout);
    if (!block) return nullptr;

    // The node callbacks end while the private data is still in place.
    for (u32 i = 0; i < pipeline->numNodes; ++i) {
        PipelineNode* node = &pipeline->nodes[i];
        if (node->definition->pipelineNodeTerm) node->definition->pipelineNodeTerm(node);
        UndoNodeInit(node);
    }
    // Only the definition, connections and initialization data are carried over. The block was
    // zeroed, so the remaining fields start out empty.
    auto* nodes = static_cast<PipelineNode*>(block);
    for (u32 i = 0; i < pipeline->numNodes; ++i) {
        const PipelineNode& old = pipeline->nodes[i];
        PipelineNode& node = nodes[i];
        node.definition = old.definition;
        node.numOutputs = old.numOutputs;
        node.outputs = EditingOutputs(block, layout, i);
        node.sortData = EditingSortData(block, layout, i);
        node.initializationData = old.initializationData;
        node.initializationDataSize = old.initializationDataSize;
        // The whole array is filled, since a zero left in an unused slot would read as a
        // connection to node 0.
        for (u32 j = 0; j < PipelineMaxOutputs; ++j)
            node.outputs[j] = j < old.numOutputs ? old.outputs[j] : PipelineNotConnected;
    }
    FreeBlock(pipeline);
    pipeline->superBlock = block;
    pipeline->superBlockSize = layout.size;
    pipeline->nodes = nodes;
    pipeline->packet = nullptr;
    pipeline->packetNumClusterSlots = 0;
    pipeline->inputRequirements = nullptr;
    pipeline->numInputRequirements = 0;
    pipeline->locked = 1;
    return pipeline;
}

i32 PipelineNodeInit(Pipeline* pipeline, PipelineNode* node, NodeDefinition* definition) {
    if (!pipeline || !node || !definition) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return 0;
    }
    if (definition->numOutputs > PipelineMaxOutputs) {
        ErrorReport(CoreModuleId, ErrTooManyOutputs);
        return 0;
    }
    if (definition->numClustersOfInterest > PipelineMaxClustersOfInterest) {
        ErrorReport(CoreModuleId, ErrTooManyClusters);
        return 0;
    }
    const EditingLayout layout = Editing();
    if (pipeline->numNodes >= layout.maxNodes) {
        ErrorReport(CoreModuleId, ErrTooManyNodes);
        return 0;
    }
    const u32 index = pipeline->numNodes;
    // The arrays are found by index, so the record must be the next free one in the editing block.
    if (node != &pipeline->nodes[index]) return 0;
    *node = PipelineNode{};
    node->definition = definition;
    node->numOutputs = definition->numOutputs;
    node->outputs = EditingOutputs(pipeline->superBlock, layout, index);
    node->sortData = EditingSortData(pipeline->superBlock, layout, index);
    for (u32 j = 0; j < PipelineMaxOutputs; ++j) node->outputs[j] = PipelineNotConnected;
    *node->sortData = PipelineNodeSortData{0, 0};
    ++pipeline->numNodes;
    return 1;
}

Pipeline* PipelineAddNodeList(Pipeline* pipeline, u32* firstIndex, std::initializer_list<NodeDefinition*> definitions) {
    if (!IsEditable(pipeline)) return nullptr;
    u32 count = 0;
    for (NodeDefinition* definition : definitions) {
        if (!definition) break;
        ++count;
    }
    if (count == 0) return nullptr;
    // Checked for the whole list up front, so a list that is too long adds nothing.
    if (pipeline->numNodes + count > Editing().maxNodes) {
        ErrorReport(CoreModuleId, ErrTooManyNodes);
        return nullptr;
    }

    const u32 first = pipeline->numNodes;
    bool added = true;
    for (u32 i = 0; i < count && added; ++i) {
        const u32 index = pipeline->numNodes;
        added = PipelineNodeInit(pipeline, &pipeline->nodes[index], definitions.begin()[i]) != 0;
        if (added && i > 0) {
            PipelineNode* previous = &pipeline->nodes[index - 1];
            // Chaining fails when the previous node has no output to connect.
            added = previous->numOutputs > 0 && previous->outputs[0] == PipelineNotConnected;
            if (added) previous->outputs[0] = index;
        }
    }
    // Nodes are destroyed from the last one back to the first of this call, so nodes that were
    // there before keep their indices.
    if (!added) {
        while (pipeline->numNodes > first) PipelineNodeDestroy(&pipeline->nodes[pipeline->numNodes - 1], pipeline);
        return nullptr;
    }
    if (firstIndex) *firstIndex = first;
    return pipeline;
}

PipelineNode* PipelineFindNamedNode(Pipeline* pipeline, const char* name, PipelineNode* start, u32* index) {
    if (index) *index = PipelineNotConnected;
    if (!pipeline || !name || !pipeline->nodes) return nullptr;
    // Passing the previous result as start continues the search behind it. It must point into this
    // pipeline's current node array, as the index comes from pointer subtraction.
    u32 i = start ? static_cast<u32>(start - pipeline->nodes) + 1 : 0;
    for (; i < pipeline->numNodes; ++i) {
        const NodeDefinition* definition = pipeline->nodes[i].definition;
        if (!definition || !definition->name) continue;
        if (engineInstance->stringFuncs.compare(definition->name, name) == 0) {
            if (index) *index = i;
            return &pipeline->nodes[i];
        }
    }
    return nullptr;
}

// Each round looks for the smallest definition address above the last one found, which skips
// duplicates without needing storage. Addresses 0x10, 0x30, 0x10 give 0x10, then 0x30, then
// nothing: 2. Null definitions are not counted, as last starts at 0.
u32 PipelineCountClusters(const Pipeline* pipeline) {
    u32 count = 0;
    std::uintptr_t last = 0;
    for (;;) {
        std::uintptr_t next = UINTPTR_MAX;
        bool found = false;
        for (u32 i = 0; i < pipeline->numNodes; ++i) {
            const NodeDefinition* definition = pipeline->nodes[i].definition;
            if (!definition || !definition->clustersOfInterest) continue;
            for (u32 k = 0; k < definition->numClustersOfInterest; ++k) {
                const auto id = reinterpret_cast<std::uintptr_t>(definition->clustersOfInterest[k].clusterDef);
                if (id > last && id <= next) {
                    next = id;
                    found = true;
                }
            }
        }
        if (!found) return count;
        ++count;
        last = next;
    }
}

void PipelineEditingRemoveNode(Pipeline* pipeline, u32 index) {
    PipelineNode* nodes = pipeline->nodes;
    const u32 last = pipeline->numNodes - 1;
    for (u32 i = index; i < last; ++i) CopyNode(nodes, i, i + 1);
    u32* outputs = nodes[last].outputs;
    PipelineNodeSortData* sortData = nodes[last].sortData;
    // The last record still holds a copy of the node that moved down, so it is cleared, keeping
    // the arrays that belong to its position.
    nodes[last] = PipelineNode{};
    nodes[last].outputs = outputs;
    nodes[last].sortData = sortData;
    for (u32 j = 0; j < PipelineMaxOutputs; ++j) outputs[j] = PipelineNotConnected;
    *sortData = PipelineNodeSortData{0, 0};
    pipeline->numNodes = last;

    for (u32 i = 0; i < pipeline->numNodes; ++i) {
        for (u32 j = 0; j < nodes[i].numOutputs; ++j) {
            u32& output = nodes[i].outputs[j];
            // The unconnected marker is larger than any node index and would otherwise be
            // decremented below. When node 1 is removed, an output of 3 becomes 2, an output of 1
            // becomes unconnected and an output of 0 stays.
            if (output == PipelineNotConnected) continue;
            if (output == index)
                output = PipelineNotConnected;
            else if (output > index)
                --output;
        }
    }
    // The entry point is an index as well and follows its node down.
    if (pipeline->entryPoint > index) --pipeline->entryPoint;
}

Pipeline* PipelineUnlock(Pipeline* pipeline) {
    if (!IsEditable(pipeline)) return nullptr;
    // An empty pipeline has nothing to sort or pack; it is marked unlocked and keeps its editing
    // block.
    if (pipeline->numNodes == 0) {
        pipeline->locked = 0;
        return pipeline;
    }
    if (pipeline->entryPoint >= pipeline->numNodes || !pipeline->nodes[pipeline->entryPoint].definition) {
        ErrorReport(CoreModuleId, ErrBadEntryNode);
        return nullptr;
    }
    const u32 numClusters = PipelineCountClusters(pipeline);
    i32 code = SortNodes(pipeline);
    PipelineUnlockedForm form{};
    // Relies on the sort having succeeded, with the entry node at 0. Up to here the pipeline still
    // uses its editing block, so an error code needs no restoring of fields.
    if (code == 0) code = PipelineChaseDependencies(pipeline, numClusters, &form);
    if (code != 0) {
        ErrorReport(CoreModuleId, code);
        return nullptr;
    }

    // The editing form is kept until the nodes have taken the new one.
    void* editingBlock = pipeline->superBlock;
    const std::size_t editingSize = pipeline->superBlockSize;
    PipelineNode* editingNodes = pipeline->nodes;
    pipeline->superBlock = form.block;
    pipeline->superBlockSize = form.size;
    pipeline->nodes = form.nodes;
    pipeline->packet = form.packet;
    pipeline->packetNumClusterSlots = form.numSlots;
    pipeline->packetState = PacketStateReady;
    pipeline->inputRequirements = form.inputRequirements;
    pipeline->numInputRequirements = form.numInputRequirements;
    // Both steps have already terminated their nodes when they fail, so only the new block is
    // released before the editing form is put back. The nodes keep their sorted order, so indices
    // noted before the call may no longer fit.
    if (!InitialiseNodes(pipeline) || !ConfigureNodes(pipeline)) {
        FreeBlock(pipeline);
        pipeline->superBlock = editingBlock;
        pipeline->superBlockSize = editingSize;
        pipeline->nodes = editingNodes;
        pipeline->packet = nullptr;
        pipeline->packetNumClusterSlots = 0;
        pipeline->packetState = PacketStateNone;
        pipeline->inputRequirements = nullptr;
        pipeline->numInputRequirements = 0;
        return nullptr;
    }
    // Node pointers obtained while the pipeline was locked end here, as they point into this
    // block.
    engineInstance->memoryFuncs.free(editingBlock);
    pipeline->locked = 0;
    return pipeline;
}

#pragma once
// Building a pipeline: lock it, add chains of nodes (and connect further
// outputs by writing node indices into them), unlock it. While locked the
// node-data block holds, for the maximum node count M, M node records, M
// output arrays of 32 words and M sort records; unlock sorts the nodes so
// that each comes after every node that feeds it (the entry node first),
// works out which clusters flow along which edges, gives each cluster a
// packet slot and packs everything into a compact block.
#include <initializer_list>

#include "base/types.h"
#include "renderlib/src/pipe/p2/pipeline.h"

struct PipelineNodeSortData {
    u32 numInputs;
    u32 numVisited;
};

Pipeline* PipelineLock(Pipeline* pipeline);
Pipeline* PipelineUnlock(Pipeline* pipeline);

// Adds the definitions as new nodes, each connected to output 0 of the one
// before; stops at a null definition. On failure every node added by the
// call is destroyed.
Pipeline* PipelineAddNodeList(Pipeline* pipeline, u32* firstIndex, std::initializer_list<NodeDefinition*> definitions);

template <typename... Definitions>
Pipeline* PipelineAddNodes(Pipeline* pipeline, u32* firstIndex, Definitions*... definitions) {
    return PipelineAddNodeList(pipeline, firstIndex, {definitions...});
}

i32 PipelineNodeInit(Pipeline* pipeline, PipelineNode* node, NodeDefinition* definition);

// Scans the nodes after `start` (from the first when null); index is the
// node's, or 0xFFFFFFFF when none matches.
PipelineNode* PipelineFindNamedNode(Pipeline* pipeline, const char* name, PipelineNode* start, u32* index);

// Distinct cluster definitions among all nodes' clusters of interest.
u32 PipelineCountClusters(const Pipeline* pipeline);

// Removes a node of a locked pipeline: later nodes move down by one, outputs
// that named it become unconnected and larger indices drop by one.
void PipelineEditingRemoveNode(Pipeline* pipeline, u32 index);

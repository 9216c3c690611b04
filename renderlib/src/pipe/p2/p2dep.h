#pragma once
// Dependency chasing: which clusters flow along which edges of a sorted
// pipeline, their packet slots, and the compact layout of the unlocked form.
#include <cstddef>

#include "base/types.h"
#include "renderlib/src/pipe/p2/pipeline.h"

struct PipelineUnlockedForm {
    void* block;
    std::size_t size;
    PipelineNode* nodes;
    PipelinePacket* packet;
    u32 numSlots;
    PipelineRequirement* inputRequirements;
    u32 numInputRequirements;
};

// The pipeline is locked and sorted (entry node 0). Builds its unlocked form
// in a new block, leaving the editing form as it is; 0 on success, else the
// code unlock fails with.
i32 PipelineChaseDependencies(const Pipeline* pipeline, u32 numClusters, PipelineUnlockedForm* form);

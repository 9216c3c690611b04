#pragma once
// Node definitions for pipeline tests: each records its callbacks in a
// shared log, and its body passes the call on through output 0 unless it is set to fail.
#include <string>
#include <vector>

#include "renderlib/src/pipe/p2/pipeedit.h"

struct TestNode {
    explicit TestNode(const char* name, u32 numOutputs = 1);

    // Clusters of interest with the node's input requirement for each, and
    // the usage of each on each output (rows by output).
    void Clusters(std::vector<ClusterDefinition*> clusters, std::vector<u32> requirements,
                  std::vector<std::vector<u32>> usage = {});

    NodeDefinition definition{};
    std::vector<ClusterOfInterest> clusters;
    std::vector<u32> requirements;
    std::vector<std::vector<u32>> usage;
    std::vector<NodeOutputSpec> outputs;
    i32 bodyResult = 1;
    bool failPipelineNodeInit = false;
    bool failConfig = false;
};

// "name:event" for every callback, in call order.
std::vector<std::string>& NodeLog();

// The parameters of every body call.
std::vector<PipelineNodeParam>& BodyCall();

// The node's definition name.
inline std::string NameOf(const PipelineNode& node) { return node.definition->name; }
std::vector<std::string> NodeNames(const Pipeline* pipeline);

// Locks, adds the chain, unlocks; null on any failure.
Pipeline* BuildChain(std::vector<TestNode*> chain);

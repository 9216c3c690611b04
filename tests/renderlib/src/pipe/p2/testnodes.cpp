/*
 * Supplies the nodes the pipeline tests are built from. Each TestNode fills in a definition whose
 * callbacks append "name:event" to NodeLog, and whose body also stores its parameters in BodyCall
 * and passes control to the node behind output 0. Flags in the TestNode make chosen callbacks
 * fail. BuildChain joins such nodes into an unlocked pipeline ready to run.
 */
#include "testnodes.h"

namespace {

// Works only for a definition that lies inside a TestNode, as its first member.
TestNode* Owner(const NodeDefinition* definition) {
    return reinterpret_cast<TestNode*>(const_cast<NodeDefinition*>(definition));
}

void Log(const NodeDefinition* definition, const char* event) {
    NodeLog().push_back(std::string(definition->name) + ":" + event);
}

i32 Body(PipelineNode* node, const PipelineNodeParam* params) {
    Log(node->definition, "body");
    BodyCall().push_back(*params);
    // The call is logged before this check, so a failing body still appears in the log.
    if (!Owner(node->definition)->bodyResult) return 0;
    if (node->numOutputs == 0 || node->outputs[0] == PipelineNotConnected) return 1;
    PipelineNode* next = &PipelineGetExecuting()->nodes[node->outputs[0]];
    // Called directly with the same parameters, so a failure further down the chain comes back as
    // the result of the first body.
    return next->definition->body(next, params);
}

i32 NodeInit(NodeDefinition* definition) {
    Log(definition, "nodeInit");
    return 1;
}

void NodeTerm(NodeDefinition* definition) { Log(definition, "nodeTerm"); }

i32 PipelineNodeInit(PipelineNode* node) {
    Log(node->definition, "init");
    return Owner(node->definition)->failPipelineNodeInit ? 0 : 1;
}

void PipelineNodeTerm(PipelineNode* node) { Log(node->definition, "term"); }

i32 PipelineNodeConfig(PipelineNode* node, Pipeline*) {
    Log(node->definition, "config");
    return Owner(node->definition)->failConfig ? 0 : 1;
}

}  // namespace

// Owner turns a definition's address into its TestNode's, which holds only at offset 0.
static_assert(offsetof(TestNode, definition) == 0);

TestNode::TestNode(const char* name, u32 numOutputs) {
    definition.name = name;
    definition.body = Body;
    definition.nodeInit = NodeInit;
    definition.nodeTerm = NodeTerm;
    definition.pipelineNodeInit = PipelineNodeInit;
    definition.pipelineNodeTerm = PipelineNodeTerm;
    definition.pipelineNodeConfig = PipelineNodeConfig;
    definition.numOutputs = numOutputs;
}

// The definition ends up pointing into this node's own vectors, so the node must stay where it is
// afterwards. Output specs are built from definition.numOutputs, which has to be set before the
// call. An output without a row in use gets a null usage.
void TestNode::Clusters(std::vector<ClusterDefinition*> list, std::vector<u32> reqs, std::vector<std::vector<u32>> use) {
    clusters.clear();
    for (ClusterDefinition* c : list) clusters.push_back(ClusterOfInterest{c, 0, 0});
    requirements = std::move(reqs);
    // Moved in before the output specs are built, because they keep pointers to its rows.
    usage = std::move(use);
    outputs.clear();
    for (u32 j = 0; j < definition.numOutputs; ++j)
        outputs.push_back(NodeOutputSpec{"out", j < usage.size() ? usage[j].data() : nullptr, ClusterPassThrough});
    definition.numClustersOfInterest = static_cast<u32>(clusters.size());
    definition.clustersOfInterest = clusters.data();
    definition.inputRequirements = requirements.empty() ? nullptr : requirements.data();
    definition.outputs = outputs.data();
}

std::vector<PipelineNodeParam>& BodyCall() {
    static std::vector<PipelineNodeParam> calls;
    return calls;
}

std::vector<std::string>& NodeLog() {
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string> NodeNames(const Pipeline* pipeline) {
    std::vector<std::string> names;
    for (u32 i = 0; i < pipeline->numNodes; ++i) names.push_back(NameOf(pipeline->nodes[i]));
    return names;
}

// Returns null if any step fails and destroys the half-built pipeline first. The nodes are not
// owned and must outlive the result. They are added singly and connected afterwards; comparing i +
// 1 with the count keeps an empty chain from wrapping below zero.
Pipeline* BuildChain(std::vector<TestNode*> chain) {
    Pipeline* pipeline = PipelineCreate();
    if (!pipeline) return nullptr;
    if (!PipelineLock(pipeline)) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    for (TestNode* node : chain) {
        if (!PipelineAddNodes(pipeline, nullptr, &node->definition)) {
            PipelineDestroy(pipeline);
            return nullptr;
        }
    }
    // Chain each node to the next.
    for (u32 i = 0; i + 1 < pipeline->numNodes; ++i) pipeline->nodes[i].outputs[0] = i + 1;
    if (!PipelineUnlock(pipeline)) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    return pipeline;
}

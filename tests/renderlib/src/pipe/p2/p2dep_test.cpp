/*
 * Builds small pipelines from test nodes that declare which clusters they need and what each
 * output does to them, then checks what the unlock worked out. That covers the slot given to each
 * cluster, where a slot stays live, what the pipeline requires as input and which lists are
 * refused. The work under test happens in PipelineUnlock, so clusters must be declared and outputs
 * connected before it. The fixture keeps one pipeline at a time and owns the nodes, whose
 * definitions the pipeline points to.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/src/startedengine.h"
#include "testnodes.h"

namespace {

constexpr u32 None = PipelineNotConnected;
// Usages are listed per output, then per cluster: {{Make, Kill}} makes the first cluster and ends
// the second on output 0.
constexpr u32 Pass = ClusterPassThrough;
constexpr u32 Make = ClusterMadeValid;
constexpr u32 Kill = ClusterInvalidated;

// In address order, so that sorted requirements come out in this order.
ClusterDefinition clusterDefs[4] = {{"w", 0}, {"x", 0x10}, {"y", 0x20}, {"z", 0x30}};
ClusterDefinition* const W = &clusterDefs[0];
ClusterDefinition* const X = &clusterDefs[1];
ClusterDefinition* const Y = &clusterDefs[2];
ClusterDefinition* const Z = &clusterDefs[3];

class Dependencies : public StartedEngine {
protected:
    void TearDown() override {
        PipelineDestroy(pipeline_);
        StartedEngine::TearDown();
    }

    // Unlocks a chain of the nodes (null on failure, the error kept).
    Pipeline* Chain(std::vector<TestNode*> nodes) {
        // Kept in the fixture, not just returned, so that a test can inspect the pipeline after a
        // failed unlock and TearDown can destroy it.
        pipeline_ = PipelineCreate();
        PipelineLock(pipeline_);
        for (TestNode* node : nodes) PipelineAddNodes(pipeline_, nullptr, &node->definition);
        // Links node i to node i + 1 and leaves the last one open. Writing i + 1 < numNodes avoids
        // numNodes - 1, which would wrap around for an empty unsigned count.
        for (u32 i = 0; i + 1 < pipeline_->numNodes; ++i) pipeline_->nodes[i].outputs[0] = i + 1;
        return PipelineUnlock(pipeline_);
    }

    const PipelineNode& Node(u32 i) const { return pipeline_->nodes[i]; }
    // cluster is the position in the node's own list, not a slot number; the result is None where
    // the cluster has no slot.
    u32 SlotOf(u32 node, u32 cluster) const { return Node(node).inputToClusterSlot[cluster]; }
    ClusterDefinition* InSlot(u32 node, u32 slot) const {
        const PipelineCluster* ref = Node(node).slotClusterRefs[slot];
        return ref ? ref->clusterDef : nullptr;
    }

    // Owned by the test, so that they outlive its pipelines.
    TestNode& New(const char* name, u32 numOutputs = 1) { return nodes_.emplace_back(name, numOutputs); }

    Pipeline* pipeline_ = nullptr;
    // A deque, because emplace_back leaves existing elements in place. A vector could move them
    // and break the references New returns and the definitions already added.
    std::deque<TestNode> nodes_;
};

TEST_F(Dependencies, ClustersNeverLiveOnTheSameEdgeShareASlot) {
    // A makes x for B; C makes y for D.
    TestNode &a = New("A"), &b = New("B"), &c = New("C"), &d = New("D", 0);
    a.Clusters({X}, {}, {{Make}});
    b.Clusters({X}, {ClusterRequired}, {{Kill}});
    c.Clusters({Y}, {}, {{Make}});
    d.Clusters({Y}, {ClusterRequired});
    ASSERT_NE(Chain({&a, &b, &c, &d}), nullptr);
    // x lives only on the edge from A to B and y only from C to D, so one slot can serve both.
    EXPECT_EQ(pipeline_->packetNumClusterSlots, 1u);
    EXPECT_EQ(pipeline_->packet->numClusters, 1u);
    EXPECT_EQ(pipeline_->packet->pipeline, pipeline_);
    EXPECT_EQ(SlotOf(1, 0), 0u);
    EXPECT_EQ(SlotOf(3, 0), 0u);
    EXPECT_EQ(InSlot(0, 0), X);
    EXPECT_EQ(Node(0).slotClusterRefs[0]->attributes, 0x10u);
    EXPECT_EQ(InSlot(2, 0), Y);
    EXPECT_EQ(pipeline_->numInputRequirements, 0u);
}

TEST_F(Dependencies, ClustersLiveTogetherTakeTheirOwnSlots) {
    TestNode &a = New("A"), &b = New("B", 0);
    a.Clusters({X, Y}, {}, {{Make, Make}});
    // Listed in the opposite order to A, so equal list positions do not mean equal slots.
    b.Clusters({Y, X}, {ClusterRequired, ClusterRequired});
    ASSERT_NE(Chain({&a, &b}), nullptr);
    EXPECT_EQ(pipeline_->packetNumClusterSlots, 2u);
    EXPECT_NE(SlotOf(1, 0), SlotOf(1, 1));
    EXPECT_EQ(InSlot(1, SlotOf(1, 0)), Y);
    EXPECT_EQ(InSlot(0, SlotOf(0, 0)), X);
    EXPECT_EQ(SlotOf(0, 0), SlotOf(1, 1));  // x keeps its slot along the edge
    // Both live on A's output 0, and so is their AND.
    EXPECT_EQ(Node(0).slotsContinue[0], 1u);
    // Element 0 is the AND, so slot s is found at 1 + s, with bit 0 standing for output 0.
    EXPECT_EQ(Node(0).slotsContinue[1], 1u);
    EXPECT_EQ(Node(0).slotsContinue[2], 1u);
    // B passes nothing on.
    EXPECT_EQ(Node(1).slotsContinue[0], 0u);
}

TEST_F(Dependencies, APassingNodeCarriesTheClusterInTheSameSlot) {
    TestNode &a = New("A"), &mid = New("mid"), &c = New("C", 0);
    a.Clusters({W, X}, {}, {{Make, Make}});
    c.Clusters({X}, {ClusterRequired});
    ASSERT_NE(Chain({&a, &mid, &c}), nullptr);
    const u32 slot = SlotOf(2, 0);
    EXPECT_EQ(InSlot(1, slot), X);
    EXPECT_EQ(InSlot(0, slot), X);
    EXPECT_EQ(Node(1).slotsContinue[1 + slot], 1u);
    // w is made but used by nobody: live on A's edge only.
    EXPECT_EQ(InSlot(1, SlotOf(0, 0)), nullptr);
}

TEST_F(Dependencies, RequirementsNobodyMeetsBecomeThePipelinesInputsInOrder) {
    TestNode &a = New("A"), &b = New("B", 0);
    a.Clusters({X}, {ClusterOptional});
    // Deliberately unsorted: the inputs must still come out as w, x, z.
    b.Clusters({Z, W, X}, {ClusterRequired, ClusterOptional, ClusterRequired});
    ASSERT_NE(Chain({&a, &b}), nullptr);
    ASSERT_EQ(pipeline_->numInputRequirements, 3u);
    const PipelineRequirement* r = pipeline_->inputRequirements;
    EXPECT_EQ(r[0].clusterDef, W);
    EXPECT_EQ(r[0].requirement, ClusterOptional);
    EXPECT_EQ(r[1].clusterDef, X);
    EXPECT_EQ(r[1].requirement, ClusterRequired);  // B's need outranks A's option
    EXPECT_EQ(r[2].clusterDef, Z);
    EXPECT_EQ(r[2].requirement, ClusterRequired);
    // The input arrives in the slot A uses, and B finds it there too.
    EXPECT_EQ(r[1].slotIndex, SlotOf(0, 0));
    EXPECT_EQ(SlotOf(1, 2), SlotOf(0, 0));
}

TEST_F(Dependencies, InvalidatingOnEveryPathDropsAnOptionalCluster) {
    // start -> P -> S and start -> S; P kills x; start kills it too or not.
    for (bool startKills : {false, true}) {
        TestNode &start = New("start", 2), &p = New("P"), &s = New("S", 0);
        // Output 0 leads to P and always passes x; output 1 leads straight to S and decides the
        // case.
        start.Clusters({X}, {}, {{Pass}, {startKills ? Kill : Pass}});
        p.Clusters({X}, {}, {{Kill}});
        s.Clusters({X}, {ClusterOptional});
        pipeline_ = PipelineCreate();
        PipelineLock(pipeline_);
        PipelineAddNodes(pipeline_, nullptr, &start.definition, &p.definition);
        PipelineAddNodes(pipeline_, nullptr, &s.definition);
        // Node indices follow the order of adding: start 0, P 1, S 2. Only the links to S are set
        // by hand.
        pipeline_->nodes[0].outputs[1] = 2;
        pipeline_->nodes[1].outputs[0] = 2;
        ASSERT_NE(PipelineUnlock(pipeline_), nullptr);
        if (startKills) {
            // With x ended on both paths, S can never receive it. If one path still passes x, it
            // stays an optional input of the pipeline.
            EXPECT_EQ(SlotOf(2, 0), None);
            EXPECT_EQ(pipeline_->numInputRequirements, 0u);
        } else {
            EXPECT_NE(SlotOf(2, 0), None);
            ASSERT_EQ(pipeline_->numInputRequirements, 1u);
            EXPECT_EQ(pipeline_->inputRequirements[0].requirement, ClusterOptional);
        }
        PipelineDestroy(pipeline_);
        // Keeps TearDown from destroying the same pipeline twice.
        pipeline_ = nullptr;
    }
}

TEST_F(Dependencies, BadClusterListsFailTheUnlock) {
    ClusterDefinition* null = nullptr;
    const struct {
        const char* name;
        std::vector<ClusterDefinition*> aClusters;
        std::vector<std::vector<u32>> aUsage;
        i32 code;
    } cases[] = {
        {"required cluster invalidated", {X}, {{Kill}}, ErrClusterInvalidated},
        {"cluster listed twice", {X, X}, {{Pass, Pass}}, ErrClusterListedTwice},
        {"null cluster", {null}, {{Pass}}, ErrClusterNull},
    };
    for (const auto& c : cases) {
        TestNode &a = New("A"), &b = New("B", 0);
        a.Clusters(c.aClusters, {}, c.aUsage);
        b.Clusters({X}, {ClusterRequired});
        EXPECT_EQ(Chain({&a, &b}), nullptr) << c.name;
        EXPECT_EQ(TakeError(), CoreError(c.code)) << c.name;
        // A failed unlock must leave the pipeline locked, with both nodes in place.
        EXPECT_EQ(pipeline_->locked, 1u) << c.name;
        EXPECT_EQ(pipeline_->numNodes, 2u) << c.name;
        PipelineDestroy(pipeline_);
        pipeline_ = nullptr;
    }
}

}  // namespace

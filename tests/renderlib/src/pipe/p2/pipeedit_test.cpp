/*
 * Tests building, unlocking and relocking pipelines. The fixture starts each test with a locked,
 * empty pipeline; tests add nodes, write connections straight into the nodes' outputs, then
 * unlock. Unlocking checks the graph, sorts the nodes so that each follows its feeders, and runs
 * the node callbacks, which TestNode records in the shared NodeLog. A failed unlock leaves the
 * pipeline locked, with its nodes kept, so that it can be mended and unlocked again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <deque>
#include <string>
#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/src/startedengine.h"
#include "testnodes.h"

namespace {

using Strings = std::vector<std::string>;

class Editing : public StartedEngine {
protected:
    // The log outlives a single test, so it is emptied here. The pipeline is locked at once
    // because nodes can be added only to a locked one.
    void SetUp() override {
        StartedEngine::SetUp();
        NodeLog().clear();
        pipeline_ = PipelineCreate();
        ASSERT_EQ(PipelineLock(pipeline_), pipeline_);
    }
    // Runs before nodes_ is destroyed, so the definitions are still there when the pipeline ends
    // its nodes. pipeline_ may be null after a test that destroyed it itself.
    void TearDown() override {
        PipelineDestroy(pipeline_);
        StartedEngine::TearDown();
    }

    // Adds unconnected nodes; their indices follow the order given.
    void Add(std::vector<TestNode*> nodes) {
        // One call per node, because nodes passed in a single call are chained through output 0. A
        // failed assertion leaves only this helper, not the calling test.
        for (TestNode* node : nodes) ASSERT_NE(PipelineAddNodes(pipeline_, nullptr, &node->definition), nullptr);
    }
    // Writes the index unchecked, which lets tests build broken graphs. Indices hold only until
    // the next unlock, which may reorder the nodes.
    void Connect(u32 from, u32 output, u32 to) { pipeline_->nodes[from].outputs[output] = to; }

    // Returns the first match, or PipelineNotConnected when no node has the name.
    u32 IndexOf(const std::string& name) const {
        for (u32 i = 0; i < pipeline_->numNodes; ++i)
            if (NameOf(pipeline_->nodes[i]) == name) return i;
        return PipelineNotConnected;
    }

    // Each node stands after every node that feeds it.
    void ExpectSorted() const {
        for (u32 i = 0; i < pipeline_->numNodes; ++i)
            for (u32 j = 0; j < pipeline_->nodes[i].numOutputs; ++j) {
                const u32 target = pipeline_->nodes[i].outputs[j];
                if (target != PipelineNotConnected) {
                    EXPECT_GT(target, i) << NameOf(pipeline_->nodes[i]);
                }
            }
    }

    // Owned by the test, so that they outlive its pipelines.
    TestNode& New(const char* name, u32 numOutputs = 1) { return nodes_.emplace_back(name, numOutputs); }

    Pipeline* pipeline_ = nullptr;
    std::deque<TestNode> nodes_;
};

TEST_F(Editing, UnlockingWithoutNodesLeavesAnEmptyUnlockedPipeline) {
    EXPECT_EQ(PipelineUnlock(pipeline_), pipeline_);
    EXPECT_EQ(pipeline_->locked, 0u);
    EXPECT_EQ(pipeline_->numNodes, 0u);
    EXPECT_EQ(PipelineLock(pipeline_), pipeline_);
    EXPECT_EQ(PipelineLock(pipeline_), pipeline_);  // already locked
    EXPECT_EQ(pipeline_->locked, 1u);
}

TEST_F(Editing, AnAddedChainKeepsItsOrderWithTheEntryFirst) {
    TestNode &a = New("A"), &b = New("B"), &c = New("C", 0);
    // A value no node here can have, so the check below proves that the index was written.
    u32 first = 99;
    ASSERT_EQ(PipelineAddNodes(pipeline_, &first, &a.definition, &b.definition, &c.definition), pipeline_);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(pipeline_->nodes[0].outputs[0], 1u);
    EXPECT_EQ(pipeline_->nodes[1].outputs[0], 2u);
    ASSERT_EQ(PipelineUnlock(pipeline_), pipeline_);
    EXPECT_EQ(NodeNames(pipeline_), (Strings{"A", "B", "C"}));
    EXPECT_EQ(pipeline_->entryPoint, 0u);
    EXPECT_EQ(pipeline_->nodes[0].outputs[0], 1u);
    EXPECT_EQ(pipeline_->nodes[1].outputs[0], 2u);
    // Callbacks ran from the last node to the first.
    EXPECT_EQ(NodeLog(), (Strings{"C:nodeInit", "C:init", "B:nodeInit", "B:init", "A:nodeInit", "A:init", "C:config",
                                  "B:config", "A:config"}));
}

// A diamond: start feeds left and right, and both feed join. Sorting must put start at 0 and join
// at 3, while left and right may come in either order.
TEST_F(Editing, ANodeWithTwoInputsWaitsForBoth) {
    // Added out of order: join (two inputs), left, start (entry), right.
    TestNode &join = New("join", 0), &left = New("left"), &start = New("start", 2), &right = New("right");
    Add({&join, &left, &start, &right});
    pipeline_->entryPoint = 2;
    Connect(2, 0, 1);  // start -> left
    Connect(2, 1, 3);  // start -> right
    Connect(1, 0, 0);  // left -> join
    Connect(3, 0, 0);  // right -> join
    ASSERT_EQ(PipelineUnlock(pipeline_), pipeline_);
    // The entry was added at index 2 and has to follow its node to the front.
    EXPECT_EQ(pipeline_->entryPoint, 0u);
    EXPECT_EQ(NameOf(pipeline_->nodes[0]), "start");
    EXPECT_EQ(IndexOf("join"), 3u);
    ExpectSorted();
}

TEST_F(Editing, GraphErrorsLeaveTheNodesLocked) {
    struct Case {
        const char* name;
        u32 entry;
        std::vector<std::vector<u32>> edges;  // from, output, to
        i32 code;
    };
    // Nodes X, Y and Z have the indices 0, 1 and 2. In the first case X leads to Y and Z leads
    // back to Y; in the second nothing feeds Z, which is not the entry either.
    const Case cases[] = {
        {"cycle between later nodes", 0, {{0, 0, 1}, {1, 0, 2}, {2, 0, 1}}, ErrPipelineCycle},
        {"node without input", 0, {{0, 0, 1}}, ErrNodeWithoutInput},
        {"entry with an input", 0, {{0, 0, 1}, {1, 0, 2}, {2, 0, 0}}, ErrBadEntryNode},
        {"entry out of range", 3, {{0, 0, 1}, {1, 0, 2}}, ErrBadEntryNode},
        {"output past the nodes", 0, {{0, 0, 1}, {1, 0, 2}, {2, 0, 7}}, ErrBadEntryNode},
    };
    for (const Case& c : cases) {
        // The pipeline from the previous round is still locked with its three nodes, so each case
        // starts from a new one.
        PipelineDestroy(pipeline_);
        pipeline_ = PipelineCreate();
        PipelineLock(pipeline_);
        TestNode &x = New("X"), &y = New("Y"), &z = New("Z");
        Add({&x, &y, &z});
        for (const auto& e : c.edges) Connect(e[0], e[1], e[2]);
        pipeline_->entryPoint = c.entry;
        NodeLog().clear();
        EXPECT_EQ(PipelineUnlock(pipeline_), nullptr) << c.name;
        EXPECT_EQ(TakeError(), CoreError(c.code)) << c.name;
        EXPECT_EQ(pipeline_->locked, 1u) << c.name;
        EXPECT_EQ(pipeline_->numNodes, 3u) << c.name;
        // An empty log shows that graph errors are found before any node callback runs, so there
        // is nothing to undo.
        EXPECT_TRUE(NodeLog().empty()) << c.name;
    }
    // Mended, the same pipeline unlocks.
    Connect(2, 0, PipelineNotConnected);
    pipeline_->entryPoint = 0;
    EXPECT_EQ(PipelineUnlock(pipeline_), pipeline_);
}

TEST_F(Editing, EditingNeedsALockedPipeline) {
    TestNode &a = New("A");
    EXPECT_EQ(PipelineUnlock(nullptr), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNullArgument));
    EXPECT_EQ(PipelineAddNodes(nullptr, nullptr, &a.definition), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNullArgument));
    // Unlocking works even without nodes, so from here on the pipeline is valid but not locked.
    PipelineUnlock(pipeline_);
    EXPECT_EQ(PipelineUnlock(pipeline_), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrPipelineNotLocked));
    EXPECT_EQ(PipelineAddNodes(pipeline_, nullptr, &a.definition), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrPipelineNotLocked));
}

TEST_F(Editing, AFailedAddRemovesWhatItAdded) {
    TestNode &a = New("A"), &kept = New("kept");
    // Each node has room for 32 outputs, so 33 is one too many.
    TestNode &wide = New("wide", 33), &busy = New("busy", 5), &sink = New("sink", 0);
    busy.definition.numClustersOfInterest = 33;
    Add({&kept});
    const struct {
        std::vector<NodeDefinition*> list;
        i32 code;
    } cases[] = {
        {{&a.definition, &wide.definition}, ErrTooManyOutputs},
        {{&a.definition, &busy.definition}, ErrTooManyClusters},
        {{&sink.definition, &a.definition}, ErrNoError},  // nothing to connect the second to
    };
    for (const auto& c : cases) {
        // The node kept was there before and must survive. In the first two cases A is valid and
        // stands first in the list, yet it must not remain once its companion is refused.
        EXPECT_EQ(PipelineAddNodeList(pipeline_, nullptr, {c.list[0], c.list[1]}), nullptr);
        // The third case fails without raising an error: sink has no output that could lead to A,
        // so the null result is the only sign.
        EXPECT_EQ(TakeError(), c.code == ErrNoError ? NoError : CoreError(c.code));
        EXPECT_EQ(NodeNames(pipeline_), (Strings{"kept"}));
    }
    EXPECT_EQ(PipelineAddNodeList(pipeline_, nullptr, {}), nullptr);
}

TEST_F(Editing, NodesStopAtTheMaximum) {
    std::vector<TestNode*> nodes;
    for (int i = 0; i < 65; ++i) nodes.push_back(&New("N"));
    for (int i = 0; i < 64; ++i) ASSERT_NE(PipelineAddNodes(pipeline_, nullptr, &nodes[i]->definition), nullptr);
    EXPECT_EQ(PipelineAddNodes(pipeline_, nullptr, &nodes[64]->definition), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrTooManyNodes));
    EXPECT_EQ(pipeline_->numNodes, 64u);
    // A 64-node chain unlocks.
    for (u32 i = 0; i + 1 < 64; ++i) Connect(i, 0, i + 1);
    EXPECT_EQ(PipelineUnlock(pipeline_), pipeline_);
}

TEST_F(Editing, FindNamedNodeScansAfterTheStart) {
    TestNode &a = New("A"), &b = New("B"), &a2 = New("A", 0);
    a2.definition.name = "A";
    ASSERT_NE(PipelineAddNodes(pipeline_, nullptr, &a.definition, &b.definition, &a2.definition), nullptr);
    u32 index = 0;
    // A null start searches from the first node.
    PipelineNode* found = PipelineFindNamedNode(pipeline_, "A", nullptr, &index);
    EXPECT_EQ(found, &pipeline_->nodes[0]);
    EXPECT_EQ(index, 0u);
    // Passing the last match back continues behind it, so the node at 0 is not found again.
    found = PipelineFindNamedNode(pipeline_, "A", found, &index);
    EXPECT_EQ(found, &pipeline_->nodes[2]);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(PipelineFindNamedNode(pipeline_, "A", found, &index), nullptr);
    // A failed search overwrites the index too, so a caller cannot mistake the old value for a
    // match.
    EXPECT_EQ(index, PipelineNotConnected);
    EXPECT_EQ(PipelineFindNamedNode(pipeline_, "missing", nullptr, &index), nullptr);
}

TEST_F(Editing, AFailingNodeCallbackUndoesTheOthersAndStaysLocked) {
    for (bool inConfig : {false, true}) {
        TestNode &a = New("A"), &b = New("B"), &c = New("C", 0);
        (inConfig ? b.failConfig : b.failPipelineNodeInit) = true;
        PipelineDestroy(pipeline_);
        pipeline_ = PipelineCreate();
        PipelineLock(pipeline_);
        PipelineAddNodes(pipeline_, nullptr, &a.definition, &b.definition, &c.definition);
        NodeLog().clear();
        EXPECT_EQ(PipelineUnlock(pipeline_), nullptr);
        // Setup runs from the last node to the first, and undoing runs from the first to the last.
        // When B fails in config, all three nodes are already initialised and all are ended. When
        // B's own init fails, B gets no term, but its nodeInit had run and is matched by nodeTerm;
        // A was never reached and logs nothing.
        const Strings expected =
            inConfig ? Strings{"C:nodeInit", "C:init",   "B:nodeInit", "B:init", "A:nodeInit", "A:init", "C:config",
                               "B:config",   "A:term",   "A:nodeTerm", "B:term", "B:nodeTerm", "C:term", "C:nodeTerm"}
                     : Strings{"C:nodeInit", "C:init", "B:nodeInit", "B:init", "B:nodeTerm", "C:term", "C:nodeTerm"};
        EXPECT_EQ(NodeLog(), expected) << inConfig;
        EXPECT_EQ(pipeline_->locked, 1u);
        EXPECT_EQ(NodeNames(pipeline_), (Strings{"A", "B", "C"}));
        // Each use taken during the failed unlock has been given back, so the next unlock runs
        // nodeInit afresh.
        EXPECT_EQ(a.definition.useCount + b.definition.useCount + c.definition.useCount, 0);
        // Mended, it unlocks.
        b.failConfig = b.failPipelineNodeInit = false;
        EXPECT_EQ(PipelineUnlock(pipeline_), pipeline_);
        PipelineDestroy(pipeline_);
        // Keeps the next round and TearDown from destroying the same pipeline twice.
        pipeline_ = nullptr;
    }
}

// Writes the node's name into its private data.
i32 FillPrivateData(PipelineNode* node) {
    std::snprintf(static_cast<char*>(node->privateData), 8, "%s", node->definition->name);
    return 1;
}

TEST_F(Editing, RelockingEndsTheNodesAndUnlockingStartsThemAgain) {
    TestNode &a = New("A", 2), &b = New("B", 0), &c = New("C", 0);
    for (TestNode* n : {&a, &b, &c}) {
        // Six is not a multiple of the strictest alignment, so data packed end to end would fail
        // the alignment check below.
        n->definition.privateDataSize = 6;
        // Replaces the logging callback, so these nodes write no init entry.
        n->definition.pipelineNodeInit = FillPrivateData;
    }
    Add({&a, &b, &c});
    Connect(0, 0, 1);
    Connect(0, 1, 2);
    ASSERT_EQ(PipelineUnlock(pipeline_), pipeline_);
    for (u32 i = 0; i < 3; ++i) {
        const PipelineNode& node = pipeline_->nodes[i];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node.privateData) % alignof(std::max_align_t), 0u);
        EXPECT_STREQ(static_cast<const char*>(node.privateData), node.definition->name);
    }
    NodeLog().clear();
    ASSERT_EQ(PipelineLock(pipeline_), pipeline_);
    EXPECT_EQ(NodeLog(), (Strings{"A:term", "A:nodeTerm", "B:term", "B:nodeTerm", "C:term", "C:nodeTerm"}));
    // Relocking keeps the connections as indices. A has two outputs, so the slot after them must
    // read as unconnected.
    EXPECT_EQ(pipeline_->nodes[0].outputs[1], 2u);
    EXPECT_EQ(pipeline_->nodes[0].outputs[2], PipelineNotConnected);
    // Editing goes on: a node is added behind B.
    TestNode &d = New("D", 0);
    u32 index = 0;
    PipelineAddNodes(pipeline_, &index, &d.definition);
    // The node holds its own output count beside the definition's, so both are raised before B's
    // new output is used.
    b.definition.numOutputs = 1;
    pipeline_->nodes[1].numOutputs = 1;
    Connect(1, 0, index);
    ASSERT_EQ(PipelineUnlock(pipeline_), pipeline_);
    EXPECT_EQ(pipeline_->numNodes, 4u);
    ExpectSorted();
    // Sorting may have moved B, so it is looked up by name. Relocking ended the nodes, so its
    // private data has been filled a second time.
    EXPECT_STREQ(static_cast<const char*>(pipeline_->nodes[IndexOf("B")].privateData), "B");
}

TEST_F(Editing, CountClustersCountsEachDefinitionOnce) {
    // The nodes name five clusters between them, x and y twice each, which leaves three distinct
    // definitions.
    ClusterDefinition x{"x", 0}, y{"y", 0}, z{"z", 0};
    TestNode &a = New("A"), &b = New("B"), &c = New("C", 0);
    a.Clusters({&x, &y}, {});
    b.Clusters({&y}, {});
    c.Clusters({&z, &x}, {});
    PipelineAddNodes(pipeline_, nullptr, &a.definition, &b.definition, &c.definition);
    EXPECT_EQ(PipelineCountClusters(pipeline_), 3u);
}

}  // namespace

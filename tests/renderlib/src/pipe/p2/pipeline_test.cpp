/*
 * Tests the pipeline module's defaults and the life of a pipeline from creation through execution
 * to destruction. Most tests build a chain of TestNodes, run it with PipelineExecute and then read
 * NodeLog, BodyCall, the packet or the shared heap. The nodes are locals of each test, so the
 * pipeline is destroyed before they go out of scope. An untouched module heap of 4096 bytes has
 * one free block of 4096 - 96 = 4000.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/startedengine.h"
#include "testnodes.h"

namespace {

using Strings = std::vector<std::string>;

class Pipelines : public StartedEngine {
protected:
    // Both logs are shared by all tests in the program, so entries from an earlier test would
    // spoil the comparisons.
    void SetUp() override {
        StartedEngine::SetUp();
        NodeLog().clear();
        BodyCall().clear();
    }
};

TEST_F(Pipelines, ModuleVectorHoldsTheDefaultRenderStates) {
    const RenderStateVector& v = PipelineGetGlobals()->defaultRenderStateVector;
    EXPECT_EQ(v.flags, 7u);
    EXPECT_EQ(v.shadeMode, 2u);
    EXPECT_EQ(v.srcBlend, 5u);
    EXPECT_EQ(v.destBlend, 6u);
    EXPECT_EQ(v.textureRaster, nullptr);
    EXPECT_EQ(v.addressModeU, 1u);
    EXPECT_EQ(v.addressModeV, 1u);
    EXPECT_EQ(v.filterMode, 2u);
    EXPECT_EQ(v.borderColour, 0xFFFFFFFFu);
    EXPECT_EQ(v.fogType, 0u);
    EXPECT_EQ(v.fogColour, 0xFFFFFFFFu);
    EXPECT_EQ(PipelineGetGlobals()->maxNodes, 64u);
    EXPECT_EQ(PipelineGetHeap()->superBlockSize, 4096u);
}

TEST_F(Pipelines, RenderStateVectorInitCopiesTheDefaultsOnceStarted) {
    RenderStateVector* own = &PipelineGetGlobals()->defaultRenderStateVector;
    // Differs from the built-in 5, which shows that a later init copies the module's current
    // vector and not fixed values.
    own->srcBlend = 2;
    RenderStateVector vector{};
    EXPECT_EQ(RenderStateVectorInit(&vector), &vector);
    EXPECT_EQ(vector.srcBlend, 2u);
    EXPECT_EQ(RenderStateVectorInit(nullptr), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNullArgument));

    // Before the start only the module's own vector takes the defaults.
    engineInstance->engineStatus = EngineStateOpened;
    EXPECT_EQ(RenderStateVectorInit(&vector), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrEngineNotStarted));
    // The module's own vector is filled with the built-in values, which also undoes the change to
    // srcBlend above.
    EXPECT_EQ(RenderStateVectorInit(own), own);
    EXPECT_EQ(own->srcBlend, 5u);
    // Put back so that the fixture's teardown meets the engine in the state it was started in.
    engineInstance->engineStatus = EngineStateStarted;
}

TEST_F(Pipelines, CreatedPipelinesAreEmptyAndUnlocked) {
    Pipeline* pipeline = PipelineCreate();
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->locked, 0u);
    EXPECT_EQ(pipeline->numNodes, 0u);
    EXPECT_EQ(pipeline->nodes, nullptr);
    PipelineDestroy(pipeline);
    PipelineDestroy(nullptr);
}

TEST_F(Pipelines, NoRecordLeftReportsOutOfMemory) {
    std::vector<Pipeline*> pipelines;
    // Uses up the records at hand, so the next pipeline has to ask for memory, which the replaced
    // alloc refuses.
    for (int i = 0; i < 64; ++i) pipelines.push_back(PipelineCreate());
    const MemoryFunctions memory = engineInstance->memoryFuncs;
    engineInstance->memoryFuncs.alloc = [](std::size_t) -> void* { return nullptr; };
    EXPECT_EQ(PipelineCreate(), nullptr);
    // Restored before anything else runs, as the engine's other users share these functions.
    engineInstance->memoryFuncs = memory;
    EXPECT_EQ(TakeError(), CoreError(ErrOutOfMemory));
    for (Pipeline* p : pipelines) PipelineDestroy(p);
}

TEST(PipelineModule, NoPipelineWhileTheModuleIsClosed) {
    // Drops an error left by an earlier test. This test uses no fixture, so the engine is not
    // started.
    TakeError();
    EXPECT_EQ(PipelineGetGlobals(), nullptr);
    EXPECT_EQ(PipelineCreate(), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrWrongEngineState}));
}

TEST_F(Pipelines, ExecutionStartsAtTheEntryNodeWithTheDataAndTheHeap) {
    TestNode a("A"), b("B"), c("C", 0);
    Pipeline* pipeline = BuildChain({&a, &b, &c});
    ASSERT_NE(pipeline, nullptr);
    NodeLog().clear();
    int object = 0;
    EXPECT_EQ(PipelineExecute(pipeline, &object, 1), pipeline);
    EXPECT_EQ(NodeLog(), (Strings{"A:body", "B:body", "C:body"}));
    ASSERT_EQ(BodyCall().size(), 3u);
    EXPECT_EQ(BodyCall()[0].data, &object);
    EXPECT_EQ(BodyCall()[0].heap, PipelineGetHeap());
    EXPECT_EQ(PipelineGetExecuting(), nullptr);

    // A failing body fails the execution.
    b.bodyResult = 0;
    NodeLog().clear();
    EXPECT_EQ(PipelineExecute(pipeline, &object, 1), nullptr);
    EXPECT_EQ(NodeLog(), (Strings{"A:body", "B:body"}));
    PipelineDestroy(pipeline);
}

TEST_F(Pipelines, TheHeapIsResetOnlyWhenAskedAndDirty) {
    TestNode a("A", 0);
    Pipeline* pipeline = BuildChain({&a});
    PipelineHeap* heap = PipelineGetHeap();
    ASSERT_NE(PipelineHeapAlloc(heap, 64), nullptr);
    PipelineExecute(pipeline, nullptr, 0);
    EXPECT_EQ(heap->dirty, 1);
    // The allocation was cut from the single free block, so one smaller block remains and the run
    // without a reset left it alone.
    EXPECT_EQ(heap->entriesUsed, 1u);
    EXPECT_LT(heap->freeEntries[0].size, 4096u - 96u);
    PipelineExecute(pipeline, nullptr, 1);
    EXPECT_EQ(heap->dirty, 0);
    EXPECT_EQ(heap->freeEntries[0].size, 4096u - 96u);
    PipelineDestroy(pipeline);
}

TEST_F(Pipelines, LockedOrEmptyPipelinesDoNotRun) {
    Pipeline* empty = PipelineCreate();
    EXPECT_EQ(PipelineExecute(empty, nullptr, 1), nullptr);
    TestNode a("A", 0);
    Pipeline* pipeline = BuildChain({&a});
    // Relocking ends the node, so the log is not empty here. The check below therefore looks only
    // at its last entry.
    PipelineLock(pipeline);
    EXPECT_EQ(PipelineExecute(pipeline, nullptr, 1), nullptr);
    EXPECT_EQ(PipelineExecute(nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNullArgument));
    EXPECT_TRUE(NodeLog().empty() || NodeLog().back() != "A:body");
    PipelineDestroy(pipeline);
    PipelineDestroy(empty);
}

// A body that leaves heap data in the packet's slot and the packet alive.
ClusterDefinition leftCluster{"left", 0};
i32 LeavePacketAlive(PipelineNode*, const PipelineNodeParam* params) {
    Pipeline* pipeline = PipelineGetExecuting();
    // Slot 0 exists only because the test gives its node one cluster of interest.
    ClusterSlot* slot = &PipelinePacketSlots(pipeline->packet)[0];
    slot->clusterDef = &leftCluster;
    slot->data = PipelineHeapAlloc(params->heap, 100);
    slot->numUsed = 3;
    pipeline->packetState = 3;
    return 1;
}

TEST_F(Pipelines, APacketLeftAliveIsDestroyedAfterTheRun) {
    TestNode a("A", 0);
    // Must come before the chain is built, since unlocking works out the packet's slots from the
    // clusters the nodes name.
    a.Clusters({&leftCluster}, {ClusterRequired});
    a.definition.body = LeavePacketAlive;
    Pipeline* pipeline = BuildChain({&a});
    ASSERT_NE(pipeline, nullptr);
    ASSERT_EQ(pipeline->packetNumClusterSlots, 1u);
    EXPECT_EQ(PipelineExecute(pipeline, nullptr, 1), pipeline);
    EXPECT_EQ(pipeline->packetState, PacketStateReady);
    const ClusterSlot& slot = PipelinePacketSlots(pipeline->packet)[0];
    EXPECT_EQ(slot.clusterDef, nullptr);
    EXPECT_EQ(slot.data, nullptr);
    EXPECT_EQ(slot.numUsed, 0u);
    // The data went back to the heap.
    EXPECT_EQ(PipelineGetHeap()->entriesUsed, 1u);
    // With all 4000 bytes free again, the body's block was freed and merged with its neighbour.
    EXPECT_EQ(PipelineGetHeap()->freeEntries[0].size, 4096u - 96u);
    PipelineDestroy(pipeline);
}

// Runs the other pipeline from inside a body.
Pipeline* innerPipeline = nullptr;
Pipeline* seenAfterInner = nullptr;
// The third argument is 0 because both runs share one heap, and a reset would drop blocks the
// outer run may still use. The executing pipeline is noted afterwards, as it must be the outer one
// again.
i32 RunInner(PipelineNode*, const PipelineNodeParam*) {
    PipelineExecute(innerPipeline, nullptr, 0);
    seenAfterInner = PipelineGetExecuting();
    return 1;
}

TEST_F(Pipelines, ABodyMayRunAnotherPipeline) {
    TestNode outer("outer", 0), inner("inner", 0);
    outer.definition.body = RunInner;
    Pipeline* pipeline = BuildChain({&outer});
    // Set before the outer run, since a body is a plain function and finds the inner pipeline
    // through this variable.
    innerPipeline = BuildChain({&inner});
    EXPECT_EQ(PipelineExecute(pipeline, nullptr, 1), pipeline);
    EXPECT_EQ(seenAfterInner, pipeline);
    PipelineDestroy(innerPipeline);
    PipelineDestroy(pipeline);
}

TEST_F(Pipelines, DestroyEndsEveryNodeThenEachDefinitionAtItsLastUse) {
    TestNode a("A"), b("B", 0), c("C");
    // A stands in the chain twice and is one definition with two uses. Its nodeTerm therefore
    // waits for the second A:term, while C and B end at once.
    Pipeline* pipeline = BuildChain({&a, &c, &a, &b});
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(a.definition.useCount, 2);
    NodeLog().clear();
    PipelineDestroy(pipeline);
    EXPECT_EQ(NodeLog(), (Strings{"A:term", "C:term", "C:nodeTerm", "A:term", "A:nodeTerm", "B:term", "B:nodeTerm"}));
    EXPECT_EQ(a.definition.useCount, 0);
}

TEST_F(Pipelines, DestroyingANodeOfALockedPipelineRenumbersTheOthers) {
    TestNode a("A", 2), b("B"), c("C"), d("D", 0);
    Pipeline* pipeline = PipelineCreate();
    PipelineLock(pipeline);
    PipelineAddNodes(pipeline, nullptr, &a.definition, &b.definition, &c.definition, &d.definition);
    // Output 0 already leads to B from the chaining, so A now has one connection to the removed
    // node and one past it.
    pipeline->nodes[0].outputs[1] = 2;  // A also feeds C
    // With B gone from index 1, C moves from 2 to 1 and D from 3 to 2. Connections to them are
    // lowered by one, and the one to B is cut.
    PipelineNodeDestroy(&pipeline->nodes[1], pipeline);
    ASSERT_EQ(pipeline->numNodes, 3u);
    EXPECT_EQ(NodeNames(pipeline), (Strings{"A", "C", "D"}));
    EXPECT_EQ(pipeline->nodes[0].outputs[0], PipelineNotConnected);  // was B
    EXPECT_EQ(pipeline->nodes[0].outputs[1], 1u);
    EXPECT_EQ(pipeline->nodes[1].outputs[0], 2u);
    // The moved records kept their own arrays.
    EXPECT_EQ(pipeline->nodes[1].outputs, pipeline->nodes[0].outputs + 32);
    PipelineDestroy(pipeline);
}

}  // namespace

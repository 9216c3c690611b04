// Skin weight lists on the sample box: the four heaviest bones of a vertex
// become its skin, bones are packed a byte each by slot, the "bwl" cache
// reads back what was written and refuses a file of other counts.
#include "engine/assets/skinweights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/objects/framenode.h"
#include "engine/objects/matrix.h"
#include "mesh_fixture.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/skin2/skin.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"

namespace {

// The frame nodes come up before the weight records and go down after them. The base TearDown runs
// first, while both modules are still up.
class SkinWeightsTest : public MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        FrameNode_Init();
        SkinWeights_Init();
    }
    void TearDown() override {
        MeshTest::TearDown();
        SkinWeights_Shutdown();
        FrameNode_Shutdown();
    }

    // A fresh box (its own geometry) with a weight record of the bone count.
    SkinWeights* Make(u32 bones, Mesh** meshOut = nullptr) {
        // Uncached, so two calls give two meshes and a skin built in one case can't show up in the
        // next.
        Mesh* mesh = Mesh_Load("Models\\Box", MESH_LOAD_UNCACHED | MESH_LOAD_SKINNED);
        EXPECT_NE(mesh, nullptr);
        if (!mesh) return nullptr;
        FrameNode* node = FrameNode_Create(nullptr);
        FrameNode_SetMesh(node, mesh);
        // The record is reached through the node, so the mesh has to be set on it first. Asking
        // again with the same bone count must return the same record, not a second one.
        SkinWeights* weights = SkinWeights_Get(node, bones);
        EXPECT_EQ(SkinWeights_Get(node, bones), weights) << "one record a mesh";
        EXPECT_EQ(SkinWeights_AllocLists(weights, mesh, 0), 1u);
        if (meshOut) *meshOut = mesh;
        return weights;
    }
    // Every vertex gets the weights; bone b gets slot slots[b].
    static void Fill(SkinWeights* weights, const std::vector<f32>& w, const std::vector<u32>& slots) {
        // Weights go in first, then the sort, then the bones, because SkinWeights_AddBone replaces
        // the bone numbers held in the entries with slots.
        for (u32 v = 0; v < weights->vertexCount; ++v)
            for (u32 b = 0; b < w.size(); ++b) SkinWeights_SetWeight(weights, v, b, w[b]);
        SkinWeights_Sort(weights);
        Matrix4 identity;
        Matrix4_Identity(&identity);
        std::vector<u32> boneOfSlot(slots.size());
        // Slots are handed out in the order bones are added, so the map is turned round: slots {2,
        // 0, 1, 3} give boneOfSlot {1, 2, 0, 3}, and bone 1 is added first to get slot 0. The
        // slots must be a permutation of 0 to n - 1, or a write lands outside the vector or a bone
        // is left out.
        for (u32 b = 0; b < slots.size(); ++b) boneOfSlot[slots[b]] = b;
        for (u32 s = 0; s < slots.size(); ++s) SkinWeights_AddBone(weights, boneOfSlot[s], nullptr, &identity, 0, 0);
    }
    static const Skin* SkinOf(Mesh* mesh) { return SkinGeometryGetSkin(AtomicGetGeometry(mesh->atomic)); }
};

TEST_F(SkinWeightsTest, TheFourHeaviestBonesOfAVertexMakeItsSkin) {
    struct Case {
        const char* what;
        std::vector<f32> weights;  // by bone
        std::vector<f32> skin;     // the vertex's four weights
        std::vector<u32> bones;    // and their bones (slots), heaviest first
    };
    // The kept weights are scaled to sum to one. In the first case 0.5 + 0.3 + 0.1 + 0.05 = 0.95,
    // so the heaviest becomes 0.5 / 0.95 = 0.526 and the fourth 0.05 / 0.95 = 0.053.
    const Case cases[] = {
        {"five bones: the fifth is dropped", {0.5f, 0.3f, 0.1f, 0.05f, 0.05f}, {0.526f, 0.316f, 0.105f, 0.053f},
         {0, 1, 2, 3}},
        {"two bones: padded with nothing on bone 0", {0.25f, 0.75f}, {0.75f, 0.25f, 0.0f, 0.0f}, {1, 0, 0, 0}},
        {"no weight at all: wholly on the first bone", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        Mesh* mesh = nullptr;
        SkinWeights* weights = Make(static_cast<u32>(c.weights.size()), &mesh);
        ASSERT_NE(weights, nullptr) << c.what;
        std::vector<u32> slots(c.weights.size());
        // Bone b gets slot b here, so the expected bones read the same as bone numbers or as
        // slots.
        for (u32 b = 0; b < slots.size(); ++b) slots[b] = b;
        Fill(weights, c.weights, slots);
        SkinWeights_BuildSkin(weights, mesh);
        // Building the skin uses up the lists, so weights have to be set before it.
        EXPECT_EQ(weights->vertexLists, nullptr) << c.what;
        ASSERT_NE(weights->hierarchy, nullptr) << c.what;
        EXPECT_EQ(weights->hierarchy->numNodes, static_cast<i32>(c.weights.size())) << c.what;
        const Skin* skin = SkinOf(mesh);
        ASSERT_NE(skin, nullptr) << c.what;
        for (i32 v = 0; v < skin->numVertices; ++v) {
            for (u32 k = 0; k < 4; ++k) {
                // Four weights a vertex lie in one flat array, so vertex 2 starts at index 8. The
                // tolerance covers expected values rounded to three decimals.
                EXPECT_NEAR(skin->weights[4 * v + k], c.skin[k], 1e-3f) << c.what << " vertex " << v;
                // A bone with no weight has no effect on the vertex, so its byte is left
                // unchecked. In the last case only the first bone counts.
                if (c.skin[k] > 0.0f) {
                    EXPECT_EQ((skin->boneIndices[v] >> (8 * k)) & 0xFF, c.bones[k]) << c.what;
                }
            }
        }
    }
}

TEST_F(SkinWeightsTest, BonesArePackedByTheirSlots) {
    Mesh* mesh = nullptr;
    SkinWeights* weights = Make(4, &mesh);
    ASSERT_NE(weights, nullptr);
    // Heaviest first the bones 0..3 have slots 2, 0, 1, 3.
    Fill(weights, {0.4f, 0.3f, 0.2f, 0.1f}, {2, 0, 1, 3});
    for (u32 b = 0; b < 4; ++b) EXPECT_EQ(weights->slotOfBone[b], std::vector<u32>({2, 0, 1, 3})[b]);
    SkinWeights_BuildSkin(weights, mesh);
    const Skin* skin = SkinOf(mesh);
    ASSERT_NE(skin, nullptr);
    // The skin keeps each vertex's bones in its own order: look the bytes up
    // by weight.
    const f32* w = skin->weights;
    u32 packed = 0;
    // These weights already sum to one, so scaling leaves them as they are. They lie 0.1 apart, so
    // each matches one entry of the skin at most.
    const f32 order[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (u32 k = 0; k < 4; ++k)
        for (u32 j = 0; j < 4; ++j)
            if (std::fabs(w[j] - order[k]) < 1e-5f) packed |= ((skin->boneIndices[0] >> (8 * j)) & 0xFF) << (8 * k);
    // Read from the low byte up: slot 2 for the heaviest bone, then 0, 1 and 3.
    EXPECT_EQ(packed, 0x03010002u);
}

TEST_F(SkinWeightsTest, ABoneAddedTwiceKeepsTheFirstSlotsEntries) {
    SkinWeights* weights = Make(2);
    ASSERT_NE(weights, nullptr);
    for (u32 v = 0; v < weights->vertexCount; ++v) {
        SkinWeights_SetWeight(weights, v, 0, 0.7f);
        SkinWeights_SetWeight(weights, v, 1, 0.3f);
    }
    Matrix4 identity;
    Matrix4_Identity(&identity);
    // The lists are left unsorted, so entries 0 and 1 are still vertex 0's entries for bones 0 and
    // 1.
    SkinWeights_AddBone(weights, 1, nullptr, &identity, 0, 1);  // slot 0
    SkinWeights_AddBone(weights, 1, nullptr, &identity, 1, 0);  // slot 1
    EXPECT_EQ(weights->vertexLists[1].bone, 0u) << "bone 1's entry took slot 0 and kept it";
    // The flag tells an entry that holds a slot from one that still holds a bone number. Bone 1's
    // entry now reads 0, which could otherwise be taken for bone 0, and the second call would move
    // it to slot 1.
    EXPECT_EQ(weights->vertexLists[1].assigned, 1u);
    EXPECT_EQ(weights->vertexLists[0].assigned, 0u) << "bone 0 has no slot yet";
    // The last two arguments are push and pop, in that order: (0, 1) gave slot 0 the pop flag and
    // (1, 0) gave slot 1 the push flag.
    EXPECT_EQ(weights->slotFlags[0], u32{SKINSLOT_POP_PARENT});
    EXPECT_EQ(weights->slotFlags[1], u32{SKINSLOT_PUSH_PARENT});
}

TEST_F(SkinWeightsTest, TheCacheReadsBackWhatWasWrittenAndRefusesOtherCounts) {
    Mesh* mesh = nullptr;
    SkinWeights* weights = Make(3, &mesh);
    ASSERT_NE(weights, nullptr);
    // Neighbouring entries get different weights, such as 2.1 for vertex 1 and bone 2, so a
    // shifted read shows up.
    for (u32 v = 0; v < weights->vertexCount; ++v)
        for (u32 b = 0; b < 3; ++b) SkinWeights_SetWeight(weights, v, b, 0.1f * v + b);
    // Entry 4 is vertex 1, bone 1 (1 * 3 + 1). Setting it gives the comparison below a flag that
    // differs from its neighbours.
    weights->vertexLists[4].assigned = 1;
    ASSERT_EQ(SkinWeights_WriteCache(weights, "Models\\Box"), 1u);
    const std::string path = CacheFile("Models\\Box.lwo", "bwl");
    // Eight bytes of header, then twelve for each pair of vertex and bone, so three bones take 36
    // bytes a vertex.
    ASSERT_EQ(std::filesystem::file_size(path), 8u + 12u * 3u * weights->vertexCount);

    SkinWeights* again = Make(3);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(SkinWeights_ReadCache(again, mesh, "Models\\Box"), 1u);
    ASSERT_EQ(again->vertexCount, weights->vertexCount);
    const u64 entries = u64{weights->vertexCount} * 3;
    for (u64 i = 0; i < entries; ++i) {
        // Compared exactly, since the weights must come back as the same floats and not just close
        // to them.
        EXPECT_EQ(again->vertexLists[i].weight, weights->vertexLists[i].weight) << i;
        EXPECT_EQ(again->vertexLists[i].bone, weights->vertexLists[i].bone) << i;
        EXPECT_EQ(again->vertexLists[i].assigned, weights->vertexLists[i].assigned) << i;
    }

    // Written for three bones: stale for a skeleton of four.
    SkinWeights* four = Make(4);
    EXPECT_EQ(SkinWeights_ReadCache(four, mesh, "Models\\Box"), 0u);
    // Make had allocated lists for this record; a refused read leaves it without them.
    EXPECT_EQ(four->vertexLists, nullptr);
    // Cut short: refused.
    std::filesystem::resize_file(path, 8 + 12 * 5);
    EXPECT_EQ(SkinWeights_ReadCache(again, mesh, "Models\\Box"), 0u);
    EXPECT_EQ(SkinWeights_ReadCache(again, mesh, "Models\\Missing"), 0u);
}

// An instance of a skinned mesh gets its own record: the slot map copied,
// its own hierarchy and frames; freeing either leaves the other whole.
TEST_F(SkinWeightsTest, InstancesOwnTheirRecords) {
    Mesh* mesh = nullptr;
    SkinWeights* weights = Make(2, &mesh);
    ASSERT_NE(weights, nullptr);
    Fill(weights, {0.6f, 0.4f}, {1, 0});
    SkinWeights_BuildSkin(weights, mesh);
    Mesh* instance = Mesh_CreateInstance(mesh);
    ASSERT_NE(instance, nullptr);
    SkinWeights* copy = instance->boneSet;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, weights);
    EXPECT_NE(copy->slotOfBone, weights->slotOfBone);
    EXPECT_EQ(copy->slotOfBone[0], 1u);
    EXPECT_NE(copy->hierarchy, weights->hierarchy);
    FrameNode* bone = FrameNode_Create(nullptr);
    // The call takes a bone number and the frames are kept by slot. Bone 0 has slot 1, so the
    // frame lands in slotFrames[1].
    SkinWeights_BindSlot(copy, 0, bone);
    EXPECT_EQ(copy->slotFrames[1], bone);
    EXPECT_EQ(weights->slotFrames[1], nullptr);
    // The original goes first, so the update that follows would run on freed data if the instance
    // still shared any of it.
    Mesh_Destroy(mesh);
    SkinWeights_UpdateBones(instance);
    EXPECT_EQ(SkinAtomicGetHAnimHierarchy(instance->atomic), copy->hierarchy);
    Mesh_Destroy(instance);
}

}  // namespace

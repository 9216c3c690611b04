/*
 * Times the costs of a deep transform tree: drawing after every object has moved, reading a leaf's
 * world position after its top ancestor moved, and setting a node's position in world space. Each
 * benchmark starts the node system, builds the same tree and shuts the system down again.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/objects/framenode.h"

namespace {

// A tree of about 3,100 nodes: 100 objects, each a chain of 6 with 25 leaves
// under its last node.
FrameNode* BuildTree(std::vector<FrameNode*>* tops) {
    FrameNode* root = FrameNode_Create(nullptr);
    Vector3d step{0.5f, 0.0f, 1.0f}, yAxis{0, 1, 0};
    for (int o = 0; o < 100; ++o) {
        FrameNode* n = FrameNode_Create(root);
        tops->push_back(n);
        for (int d = 0; d < 5; ++d) {
            // A node is placed before the step down to its new child, so the first five of a chain
            // get an offset and turns of 0 to 0.4 radian, while the sixth keeps the placement it
            // was created with.
            FrameNode_SetPosition(n, &step);
            FrameNode_SetRotation(n, &yAxis, 0.1f * static_cast<f32>(d));
            n = FrameNode_Create(n);
        }
        for (int l = 0; l < 25; ++l) FrameNode_SetPosition(FrameNode_Create(n), &step);
    }
    return root;
}

void BM_FrameNodeMoveAndDraw(benchmark::State& state) {
    FrameNode_Init();
    std::vector<FrameNode*> tops;
    FrameNode* root = BuildTree(&tops);
    Vector3d p{1, 2, 3};
    for (auto _ : state) {
        for (FrameNode* top : tops) FrameNode_SetPosition(top, &p);
        benchmark::DoNotOptimize(FrameNode_DrawTree(nullptr, nullptr, root));
    }
    FrameNode_Shutdown();
}
BENCHMARK(BM_FrameNodeMoveAndDraw);

void BM_FrameNodeWorldQuery(benchmark::State& state) {
    FrameNode_Init();
    std::vector<FrameNode*> tops;
    BuildTree(&tops);
    // Following firstChild from here passes the six chain nodes and ends at a leaf, six levels
    // below the node that the loop moves.
    FrameNode* leaf = tops[50];
    while (leaf->firstChild) leaf = leaf->firstChild;
    Vector3d p{1, 2, 3}, out;
    for (auto _ : state) {
        FrameNode_SetPosition(tops[50], &p);
        FrameNode_GetWorldPosition(leaf, &out);
        benchmark::DoNotOptimize(out);
    }
    FrameNode_Shutdown();
}
BENCHMARK(BM_FrameNodeWorldQuery);

void BM_SetWorldPosition(benchmark::State& state) {
    FrameNode_Init();
    std::vector<FrameNode*> tops;
    BuildTree(&tops);
    FrameNode* node = tops[10]->firstChild->firstChild;
    Vector3d p{4, 5, 6};
    for (auto _ : state) FrameNode_SetWorldPosition(node, &p);
    FrameNode_Shutdown();
}
BENCHMARK(BM_SetWorldPosition);

}  // namespace

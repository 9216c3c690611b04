/*
 * Gives tests short ways to a loaded scene's node names, item nodes and world positions, and a
 * comparison of vectors within 1e-4.
 */
#pragma once
// Small readers of loaded scenes for the tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"

inline std::string NodeName(const FrameNode* node) {
    char name[256];
    FrameNode_GetName(node, name, sizeof(name));
    return name;
}

// Items refer to their node by an index into the scene's frames.
inline FrameNode* ItemNode(const LwsScene* scene, u32 item) { return scene->frames[scene->items[item].frameIndex]; }

inline Vector3d WorldPosition(FrameNode* node) {
    Vector3d p{};
    FrameNode_GetWorldPosition(node, &p);
    return p;
}

// The copy in v_ evaluates the argument once, though three components are compared.
#define EXPECT_VEC_NEAR(v, ex, ey, ez)          \
    do {                                        \
        const Vector3d v_ = (v);                \
        EXPECT_NEAR(v_.x, (ex), 1e-4f) << #v; \
        EXPECT_NEAR(v_.y, (ey), 1e-4f) << #v; \
        EXPECT_NEAR(v_.z, (ez), 1e-4f) << #v; \
    } while (0)

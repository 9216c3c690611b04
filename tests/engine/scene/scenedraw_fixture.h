#pragma once
// Scenes drawn through a full-screen view over the engine's drawing modules,
// in a copy of the game folder's parts they read, so the mesh cache starts
// empty: a root node with an ambient light, and the view.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/core/datacache.h"
#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"

class SceneDrawTest : public DrawTest {
protected:
    // The view's pre-render callback: clears it and draws the tree under root.
    static void DrawRoot(ViewCamera* camera, FrameNode*, void* root) {
        Camera_Clear(camera, 1, 1);
        FrameNode_DrawTree(nullptr, camera->camera, static_cast<FrameNode*>(root));
    }

    void Start(const char* prefix, std::initializer_list<const char*> parts, u8 grey, u8 blue, f32 nearClip,
               f32 farClip) {
        ASSERT_FALSE(EnterOwnFolder(prefix, parts).empty());
        Cache_Init(6);
        LwoObject_Init();
        Mesh_Init();
        Scene_Init();
        root = FrameNode_Create(nullptr);
        ambient = Light_Create(root, LIGHT_AMBIENT);
        Light_SetColour(ambient, grey, grey, blue);
        Light_SetOn(ambient, 1);
        view = Camera_CreateScaled(0.0f, 0.0f, 1.0f, 1.0f, nearClip, farClip);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (view) Camera_Destroy(view);
        Scene_Shutdown();
        Mesh_Shutdown();
        LeaveOwnFolder();
        DrawTest::TearDown();
    }

    FrameNode* root = nullptr;
    Light* ambient = nullptr;
    ViewCamera* view = nullptr;
};

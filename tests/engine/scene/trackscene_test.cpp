// The sample track scene drawn from its camera: the track's object, crates,
// cones and a glass pane loaded through the mesh cache, lit by the scene's
// sun and an ambient light.
#include <gtest/gtest.h>

#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/core/datacache.h"
#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"

namespace {

void DrawScene(ViewCamera* camera, FrameNode*, void* scene) {
    Camera_Clear(camera, 1, 1);
    FrameNode_DrawTree(nullptr, camera->camera, static_cast<FrameNode*>(scene));
}

// The scene's data in a folder of its own, so the mesh cache starts empty.
class TrackScene : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ASSERT_FALSE(EnterOwnFolder("orx-track", {"Data/Tracks/Test"}).empty());
        Cache_Init(6);
        LwoObject_Init();
        Mesh_Init();
        Scene_Init();
        root = FrameNode_Create(nullptr);
        ambient = Light_Create(root, LIGHT_AMBIENT);
        Light_SetColour(ambient, 70, 70, 80);
        Light_SetOn(ambient, 1);
        view = Camera_CreateScaled(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 400.0f);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (view) Camera_Destroy(view);
        Scene_Shutdown();
        Mesh_Shutdown();
        LeaveOwnFolder();
        DrawTest::TearDown();
    }

    // Loads the scene and draws it from its camera.
    std::vector<u32> LoadAndDraw(LwsScene** loaded) {
        LwsScene* scene = Scene_Load("Tracks\\Test\\Test.lws", root, 0);
        *loaded = scene;
        if (!scene) return {};
        Scene_CreateLights(scene);
        u32 meshes = 0;
        for (i32 i = 0; i < scene->itemCount; ++i) meshes += FrameNode_GetMesh(scene->frames[i]) != nullptr;
        EXPECT_EQ(meshes, 10u);  // the track, three crates, three cones, the glass and two sign boards
        f32 fov = 0.0f;
        FrameNode* eye = Scene_GetCamera(scene, 0, &fov);
        Camera_SetFov(view, fov);
        Camera_SetPreRenderCallback(view, DrawScene, root);
        BeginFrame();
        Camera_Render(view, Camera_GetWorld(), eye);
        return EndFrame();
    }

    FrameNode* root = nullptr;
    Light* ambient = nullptr;
    ViewCamera* view = nullptr;
};

Mesh* TrackMesh(LwsScene* scene) { return FrameNode_GetMesh(scene->frames[0]); }

// What makes the picture right: the grey asphalt ring with its squares runs
// across the view between white walls, on green grass under a blue sky
// colour; three brown crates and three orange cones stand on the near road,
// the pale blue glass pane in front of the road; faces turned to the sun are
// brighter than the others.
TEST_F(TrackScene, TheSampleTrackMatchesTheGoldenImage) {
    LwsScene* scene = nullptr;
    const std::vector<u32> pixels = LoadAndDraw(&scene);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(TrackMesh(scene), nullptr);
    EXPECT_EQ(TrackMesh(scene)->fromCache, 0u);
    EXPECT_TRUE(MatchesGoldenImage("track_scene", pixels));
    Scene_Free(scene);
}

// A second run reads the meshes from the mesh cache and draws the same.
TEST_F(TrackScene, ASecondRunDrawsTheSameFromTheMeshCache) {
    LwsScene* scene = nullptr;
    LoadAndDraw(&scene);
    ASSERT_NE(scene, nullptr);
    Scene_Free(scene);
    Scene_Shutdown();
    Mesh_Shutdown();
    Mesh_Init();
    Scene_Init();
    const std::vector<u32> pixels = LoadAndDraw(&scene);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(TrackMesh(scene), nullptr);
    EXPECT_EQ(TrackMesh(scene)->fromCache, 1u);
    EXPECT_TRUE(MatchesGoldenImage("track_scene", pixels));
    Scene_Free(scene);
}

}  // namespace

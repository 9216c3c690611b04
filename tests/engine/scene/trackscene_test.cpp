// The sample track scene drawn from its camera: the track's object, crates,
// cones and a glass pane loaded through the mesh cache, lit by the scene's
// sun and an ambient light.
#include <gtest/gtest.h>

#include "scenedraw_fixture.h"

namespace {

// The scene's data in a folder of its own, so the mesh cache starts empty.
class TrackScene : public SceneDrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Start("orx-track", {"Data/Tracks/Test"}, 70, 80, 1.0f, 400.0f);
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
        Camera_SetPreRenderCallback(view, DrawRoot, root);
        BeginFrame();
        Camera_Render(view, Camera_GetWorld(), eye);
        return EndFrame();
    }
};

Mesh* TrackMesh(LwsScene* scene) { return FrameNode_GetMesh(scene->frames[0]); }

// What makes the picture right: the grey asphalt ring with its squares runs
// across the view between white walls, on green grass under a blue sky
// colour; three brown crates and three orange cones stand on the near road,
// the glass pane in front of the road, frosted pale blue at its top and
// clearing to the grass behind it at its bottom; faces turned to the sun are
// brighter than the others. The road, the crates' planks and the glass come
// from the objects' texture dictionaries, DXT-compressed: the road's greys
// and the planks' browns are those of 16-bit pixels.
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

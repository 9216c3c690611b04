// The sample game's explosion scene drawn at three moments: the frames of
// its fireballs, flash and smoke as a player sees them.
#include <gtest/gtest.h>

#include "scenedraw_fixture.h"

namespace {

class ExplosionScene : public SceneDrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Start("orx-explosion", {"Data/Effects"}, 90, 100, 0.5f, 200.0f);
        if (HasFatalFailure()) return;
        view->clearColour = {20, 24, 40, 255};
    }
};

// What makes the picture right: on the dark clear colour, three explosions
// from left to right a tenth, a quarter and half a second in, each soft at
// its rim. The first is a white flash streaked wide across a tall
// yellow-orange glow; the second one large orange fireball, yellow-white
// where its two smaller neighbours overlap it; the third small fading
// embers inside the haze of the smoke swelling round and above them.
TEST_F(ExplosionScene, ThreeMomentsOfTheSampleExplosion) {
    FrameNode* places[3];
    for (u32 i = 0; i < 3; ++i) {
        places[i] = FrameNode_Create(root);
        // The view from -z shows world +x on the left.
        const Vector3d at = {5.0f - 5.0f * static_cast<f32>(i), 0.0f, 0.0f};
        FrameNode_SetPosition(places[i], &at);
    }
    LwsScene* first = Scene_Load("Effects\\Explosion.lws", places[0], 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->length, 0.9f, 1e-4f);
    LwsScene* scenes[3] = {first, Scene_CreateInstance(first, places[1]), Scene_CreateInstance(first, places[2])};
    const f32 times[3] = {0.1f, 0.25f, 0.5f};
    for (u32 i = 0; i < 3; ++i) {
        ASSERT_NE(scenes[i], nullptr);
        Scene_SetTime(scenes[i], times[i]);
    }

    FrameNode* holder = FrameNode_Create(nullptr);
    FrameNode* eye = FrameNode_Create(holder);
    const Vector3d position = {0.0f, 2.5f, -17.0f}, forward = {0.0f, -0.06f, 1.0f}, up = {0.0f, 1.0f, 0.0f};
    FrameNode_SetOrientation(eye, &forward, &up);
    FrameNode_SetPosition(eye, &position);
    Camera_SetPreRenderCallback(view, DrawRoot, root);
    BeginFrame();
    Camera_Render(view, Camera_GetWorld(), eye);
    EXPECT_TRUE(MatchesGoldenImage("explosion", EndFrame()));
    for (LwsScene* scene : scenes) Scene_Free(scene);
    FrameNode_Destroy(holder);
}

}  // namespace

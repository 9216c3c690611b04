// Lights of a scene made through the drawing modules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/draw/lightworld.h"
#include "scenedraw_fixture.h"

namespace {

constexpr f32 kPi = 3.14159265f;

class SceneLights : public SceneDrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Start("orx-lights", {"Data/Tracks/Test"}, 70, 80, 1.0f, 400.0f);
        std::filesystem::create_directories("Data/Scenes");
        std::ifstream in(std::string(ORX_SOURCE_DIR) + "/tests/fixtures/scene/Anim3.lws", std::ios::binary);
        std::ofstream("Data/Scenes/Anim3.lws", std::ios::binary) << in.rdbuf();
    }
};

// Anim3's spot light has no fixed intensity, only an envelope (0.5 at 0 s,
// 1 at 2 s): it is made, with its range and cone, and an instance of the
// scene gets a light of its own like it, whose intensity follows the
// envelope (five times its value: 0.75 x 5 at 1 s).
TEST_F(SceneLights, ALightWithAnIntensityEnvelopeIsMadeAndCopied) {
    LwsScene* scene = Scene_Load("Scenes\\Anim3", root, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->lights, nullptr);
    Scene_CreateLights(scene);
    ASSERT_NE(scene->lights, nullptr);
    ASSERT_EQ(scene->lightCount, 1);
    ASSERT_NE(scene->lights[0], nullptr);
    LwsScene* copy = Scene_CreateInstance(scene, root);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->lights, nullptr);
    Light* light = copy->lights[0];
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light, scene->lights[0]);
    EXPECT_FLOAT_EQ(Light_GetRadius(light), 30.0f);
    EXPECT_NEAR(Light_GetConeAngle(light), 45.0f * kPi / 180.0f, 1e-5f);
    Scene_SetTime(copy, 1.0f);
    f32 rgba[4];
    LightWorld_GetColour(Light_GetRenderLight(light), rgba);
    EXPECT_NEAR(rgba[0], 0.75f * 5.0f, 1e-4f);
    Scene_EnableLights(copy, 0);
    Scene_Free(copy);
    Scene_Free(scene);
}

}  // namespace

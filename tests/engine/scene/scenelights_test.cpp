// Lights of a scene made through the drawing modules.
#include <gtest/gtest.h>

#include <cstdio>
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

// A spot light's cone is given in degrees and kept in radians. The angles
// are not the light's default (45 degrees), so a cone never set shows.
TEST_F(SceneLights, ASpotLightsConeIsTakenInDegrees) {
    for (const f32 degrees : {30.0f, 55.0f, 80.0f}) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "LWSC\r\n1\r\n\r\nFirstFrame 1\r\nLastFrame 1\r\n\r\nAddLight\r\nLightName Lamp\r\n"
                      "LightMotion (unnamed)\r\n  9\r\n  1\r\n  0 5 0 0 90 0 1 1 1\r\n  0 0 0 0 0\r\n"
                      "EndBehavior 1\r\nLightColor 255 214 150\r\nLightIntensity 1.0\r\nLightType 2\r\n"
                      "LightConeAngle %g\r\n",
                      static_cast<double>(degrees));
        const std::string name = "Scenes\\Cone" + std::to_string(static_cast<int>(degrees));
        std::ofstream("Data/Scenes/Cone" + std::to_string(static_cast<int>(degrees)) + ".lws", std::ios::binary)
            << text;
        LwsScene* scene = Scene_Load(name.c_str(), root, 0);
        ASSERT_NE(scene, nullptr) << degrees;
        Scene_CreateLights(scene);
        ASSERT_EQ(scene->lightCount, 1) << degrees;
        ASSERT_NE(scene->lights[0], nullptr) << degrees;
        EXPECT_NEAR(Light_GetConeAngle(scene->lights[0]), degrees * kPi / 180.0f, 1e-5f) << degrees;
        Scene_Free(scene);
    }
}

}  // namespace

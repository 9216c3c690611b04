/*
 * Checks engine lights through the rendering lights they drive: a test sets something on the
 * engine side, then reads type, colour, flags, world or frame back from the rendering side. The
 * fixture supplies a node to hang lights on, on top of the drawing setup it inherits. Switching a
 * light on or off is judged by its membership of the camera's world, and placement by the
 * rendering frame's matrix after an update. The last test shuts the light module down itself and
 * has to start it again before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/blockpool.h"
#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "renderlib/world/light.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldobj.h"

namespace {

class LightTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // Roots keep the world matrices the draw pass gives them: the
        // lights hang under a node below one.
        root = FrameNode_Create(FrameNode_Create(nullptr));
    }

    // The rendering light behind an engine light.
    static ::Light* Rendering(const struct Light* light) {
        return reinterpret_cast<::Light*>(Light_GetRenderLight(light));
    }

    // Walks a circular list whose head is a sentinel and not an entry: the walk ends on coming
    // back to the head, so an empty list, whose head points to itself, gives 0.
    static u32 ListLength(const LLLink* head) {
        u32 n = 0;
        for (const LLLink* link = head->next; link != head; link = link->next) ++n;
        return n;
    }

    FrameNode* root = nullptr;
};

TEST_F(LightTest, EachTypeMakesItsKindOfRenderingLight) {
    struct Case {
        u32 type;
        i32 kind;
    };
    for (const Case& c : {Case{LIGHT_AMBIENT, LightAmbient}, Case{LIGHT_POINT, LightPoint}, Case{LIGHT_SPOT, LightSpot},
                          Case{LIGHT_SOFT_SPOT, LightSpotSoft}, Case{LIGHT_DIRECTIONAL, LightDirectional}}) {
        auto* light = Light_Create(root, c.type);
        ASSERT_NE(light, nullptr) << c.type;
        EXPECT_EQ(LightGetType(Rendering(light)), c.kind);
        EXPECT_FLOAT_EQ(Light_GetRadius(light), 10.0f);
        // A quarter of pi, 45 degrees in radians.
        EXPECT_NEAR(Light_GetConeAngle(light), 0.7853982f, 1e-5f);
        // No flags yet: a new light lights nothing until it is switched on.
        EXPECT_EQ(LightGetFlags(Rendering(light)), 0);
        Light_Destroy(light);
    }
    // The count is of lights made, not of those alive: all five are already destroyed here.
    EXPECT_EQ(Light_GetCount(), 5u);
}

TEST_F(LightTest, AnUnknownTypeMakesNoLight) {
    EXPECT_EQ(Light_Create(root, 5), nullptr);
    // A refused type must leave no block taken from the pool and must not raise the count.
    EXPECT_EQ(BlockPool_Count(Light_GetPool()), 0u);
    EXPECT_EQ(Light_GetCount(), 0u);
}

TEST_F(LightTest, IntensityAndMultiplierScaleTheBaseColour) {
    auto* light = Light_Create(root, LIGHT_POINT);
    Light_SetColour(light, 255, 128, 0);
    Light_SetIntensity(light, 0.5f);
    const RGBAReal* colour = LightGetColor(Rendering(light));
    EXPECT_FLOAT_EQ(colour->red, 0.5f);
    // 128 / 255 x 0.5 = 0.251. The intensity leaves alpha at 1.
    EXPECT_NEAR(colour->green, 0.251f, 1e-3f);
    EXPECT_FLOAT_EQ(colour->blue, 0.0f);
    EXPECT_FLOAT_EQ(colour->alpha, 1.0f);
    // A new base colour shows without the intensity until the next change.
    Light_SetColour(light, 0, 0, 255);
    EXPECT_FLOAT_EQ(LightGetColor(Rendering(light))->blue, 1.0f);
    Light_SetMultiplier(light, 0.5f);
    // The intensity set earlier still holds: 1.0 x 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(LightGetColor(Rendering(light))->blue, 0.25f);
    Light_Destroy(light);
}

TEST_F(LightTest, SwitchingOnTwiceAddsTheLightToTheWorldOnce) {
    World* world = Camera_GetWorld();
    ASSERT_NE(world, nullptr);
    auto* light = Light_Create(root, LIGHT_DIRECTIONAL);
    Light_SetOn(light, 1);
    Light_SetOn(light, 1);
    EXPECT_EQ(LightGetWorld(Rendering(light)), world);
    // A second link for the same light would make this 2.
    EXPECT_EQ(ListLength(&world->directionalLightList), 1u);
    EXPECT_EQ(LightGetFlags(Rendering(light)), LightLightAtomics);
    Light_SetOn(light, 0);
    EXPECT_EQ(LightGetWorld(Rendering(light)), nullptr);
    EXPECT_EQ(ListLength(&world->directionalLightList), 0u);
    EXPECT_EQ(LightGetFlags(Rendering(light)), 0);
    Light_Destroy(light);
}

TEST_F(LightTest, ACloneKeepsTheSourceSettings) {
    auto* source = Light_Create(root, LIGHT_SPOT);
    Light_SetColour(source, 255, 0, 0);
    Light_SetIntensity(source, 0.5f);
    Light_SetRadius(source, 25.0f);
    Light_SetConeAngle(source, 0.5f);
    Light_SetOn(source, 1);
    FrameNode* other = FrameNode_Create(nullptr);
    auto* clone = Light_Clone(source, other);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(LightGetType(Rendering(clone)), LightSpot);
    // Base red 1.0 times the copied intensity of 0.5.
    EXPECT_FLOAT_EQ(LightGetColor(Rendering(clone))->red, 0.5f);
    EXPECT_FLOAT_EQ(Light_GetRadius(clone), 25.0f);
    EXPECT_NEAR(Light_GetConeAngle(clone), 0.5f, 1e-5f);
    // The clone was never switched on itself; it joins the world because its source was on.
    EXPECT_EQ(LightGetWorld(Rendering(clone)), Camera_GetWorld());
    Light_Destroy(clone);
    Light_Destroy(source);
}

TEST_F(LightTest, UpdateAllPlacesTheRenderingFramesAtTheNodes) {
    auto* light = Light_Create(root, LIGHT_POINT);
    const Vector3d position = {1.0f, 2.0f, 3.0f};
    FrameNode_SetPosition(root, &position);
    Light_UpdateAll();
    const Matrix* ltm = FrameGetLTM(LightGetFrame(Rendering(light)));
    // The node's parent stays at the origin, so its own position is also its place in the world.
    EXPECT_FLOAT_EQ(ltm->pos.x, 1.0f);
    EXPECT_FLOAT_EQ(ltm->pos.y, 2.0f);
    EXPECT_FLOAT_EQ(ltm->pos.z, 3.0f);
    Light_Destroy(light);
}

// The shutdown writes how many lights were made to the trace.
TEST_F(LightTest, TheShutdownTracesTheLightCount) {
    Light_Destroy(Light_Create(root, LIGHT_POINT));
    Light_Destroy(Light_Create(root, LIGHT_AMBIENT));
    // Read before the shutdown, as the expected line is built from it.
    const u32 made = Light_GetCount();
    EXPECT_GE(made, 2u);
    setenv("ORX_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    Light_Shutdown();
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("ORX_TRACE");
    EXPECT_EQ(said, "Light Count: " + std::to_string(made) + "\n");
    // Starts the lights again, since the fixture's teardown still follows.
    Light_Init();
}

}  // namespace

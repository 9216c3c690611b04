/*
 * Checks the light object: its starting state for each sub-type, its visit stamp, its setters and
 * cloning. Lights are made and destroyed within each test, with a frame attached where the radius
 * or the clone needs one. The caller owns that frame and destroys it after the light.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "renderlib/world/light.h"
#include "renderlib/world/worldobj.h"
#include "worldfixture.h"

namespace {

class Lights : public WorldEngine {};

TEST_F(Lights, EverySubTypeStartsWhiteWithNoRadius) {
    for (i32 type : {LightDirectional, LightAmbient, LightPoint, LightSpot, LightSpotSoft}) {
        Light* light = LightCreate(type);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->object.type, LightObjectType);
        EXPECT_EQ(LightGetType(light), type);
        // The comparison relies on the order of the constants: point lights and both spot types
        // come from LightPoint upwards.
        EXPECT_EQ(LightIsLocal(light), type >= LightPoint);
        EXPECT_EQ(LightGetFlags(light), LightLightAtomics | LightLightWorld);
        // The value 1 marks a colour with equal red, green and blue, which white is.
        EXPECT_EQ(light->object.privateFlags, 1);
        EXPECT_EQ(LightGetRadius(light), 0.0f);
        EXPECT_EQ(light->color.red, 1.0f);
        EXPECT_EQ(light->color.alpha, 1.0f);
        EXPECT_EQ(light->minusCosAngle, 1.0f);
        EXPECT_EQ(LightGetFrame(light), nullptr);
        EXPECT_TRUE(LLLinkIsEmpty(&light->WorldSectorsInLight));
        LightDestroy(light);
    }
}

// A new light is not yet visited for any object drawn after it, whatever
// the render-frame counter says: the next object's stamp, one past the
// visit counter, lies one behind the render frame here.
TEST_F(Lights, ANewLightIsVisitedByTheNextObjectDrawn) {
    WorldObjectGlobals* globals = WorldObjectModuleGlobals();
    ASSERT_NE(globals, nullptr);
    globals->renderFrame = 10;
    globals->lightFrame = 8;
    Light* light = LightCreate(LightPoint);
    ASSERT_NE(light, nullptr);
    // The next stamp is 8 + 1 = 9, which is also renderFrame - 1, so a light stamped from the
    // render frame would pass for visited. The cast wraps the sum to 16 bits.
    EXPECT_NE(light->lightFrame, static_cast<u16>(globals->lightFrame + 1));
    LightDestroy(light);
}

TEST_F(Lights, RadiusColourAndConeAngle) {
    Light* light = LightCreate(LightSpot);
    Frame* frame = FrameCreate();
    LightSetFrame(light, frame);
    // Clears the dirty state left by attaching the frame, so that the check below sees only what
    // LightSetRadius does.
    FrameSyncDirty();
    LightSetRadius(light, 12.5f);
    EXPECT_EQ(LightGetRadius(light), 12.5f);
    EXPECT_TRUE(FrameIsDirty(frame));  // the ties follow the new radius

    const RGBAReal grey{0.5f, 0.5f, 0.5f, 1.0f};
    const RGBAReal tinted{0.5f, 0.4f, 0.5f, 1.0f};
    EXPECT_EQ(LightSetColor(light, &tinted)->object.privateFlags, 0);
    EXPECT_EQ(LightSetColor(light, &grey)->object.privateFlags, 1);

    const f32 halfPi = 1.5707964f;
    EXPECT_EQ(LightSetConeAngle(light, halfPi), light);
    EXPECT_NEAR(light->minusCosAngle, 0.0f, 1e-6f);
    EXPECT_EQ(LightSetConeAngle(light, halfPi + 0.001f), nullptr);
    EXPECT_EQ(LightSetConeAngle(light, -0.001f), nullptr);
    // Comparisons with NaN are false, so a plain range test for bad angles would let it through.
    EXPECT_EQ(LightSetConeAngle(light, std::nanf("")), nullptr);
    // The refused calls must leave the earlier angle in force: -cos(pi/2) is still about 0.
    EXPECT_NEAR(light->minusCosAngle, 0.0f, 1e-6f);
    // Negative zero compares equal to zero, so it counts as in range.
    EXPECT_EQ(LightSetConeAngle(light, -0.0f), light);
    for (f32 angle : {0.0f, 0.3f, 1.0f, 1.5f}) {
        LightSetConeAngle(light, angle);
        // The angle is stored as a cosine and turned back, which costs some precision.
        EXPECT_NEAR(LightGetConeAngle(light), angle, 1e-3f) << angle;
    }
    LightDestroy(light);
    FrameDestroy(frame);
}

TEST_F(Lights, ClonesCopySettingsButNotTheFrame) {
    Light* light = LightCreate(LightPoint);
    LightSetRadius(light, 3.0f);
    const RGBAReal tinted{0.5f, 0.4f, 0.5f, 1.0f};
    LightSetColor(light, &tinted);
    Frame* frame = FrameCreate();
    LightSetFrame(light, frame);
    Light* copy = LightClone(light);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->radius, 3.0f);
    EXPECT_EQ(copy->color.green, 0.4f);
    EXPECT_EQ(copy->object.privateFlags, 0);
    // The copy is left without a frame, so the original's frame stays tied to the original alone.
    EXPECT_EQ(LightGetFrame(copy), nullptr);
    LightDestroy(copy);
    LightDestroy(light);
    FrameDestroy(frame);
}

}  // namespace

// Canyon's trackside objects as a player meets them: the boulder's ground
// shadow, the flashing beacons by the tar pits (their lamps switched off and
// on in the night race) and the marshal's waving arm at the hairpin, each
// seen through the view placed beside it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/mesh.h"
#include "engine/draw/light.h"
#include "engine/draw/lightworld.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "sights_fixture.h"

namespace {

class WorldSightsViewTest : public SightsViewTest {
protected:
    void SetUp() override {
        SightsViewTest::SetUp();
        StartOn("Canyon");
    }
};

class NightSightsViewTest : public SightsViewTest {
protected:
    void SetUp() override {
        SightsViewTest::SetUp();
        StartOn("Tracks\\Canyon\\CanyonNight.cfg");
    }
};

// The boulder, held up two units over the road ahead of the grid: the
// probe below it finds the level road, and the shadow is placed there,
// lying in the road's plane under the boulder. Seen from beside the road
// and above: the grey boulder floats over the grey road, and under it lies
// its soft dark round shadow, flat on the road (a wide ellipse seen from
// this height, not a streak standing up), a little wider than the boulder.
TEST_F(WorldSightsViewTest, TheBoulderCastsItsShadowFlatOnTheRoad) {
    const std::vector<GameObject*> boulders = Objects("Boulder");
    ASSERT_EQ(boulders.size(), 1u);
    GameObject* boulder = boulders[0];
    ASSERT_NE(boulder->shadow, nullptr);
    EXPECT_TRUE(boulder->flags & OBJECT_PINNED) << "its description pins it to wait on its ledge";
    Vector3d kart, at, up;
    Object_GetTransform(Players_GetRecord(0)->kart, &kart, &up, &at);
    const Vector3d above = {kart.x + at.x * 10.0f, kart.y + 3.5f, kart.z + at.z * 10.0f};
    Object_SetTransform(boulder, &above, &up, &at);
    Run(kFrame, kFrame);
    const Vector3d p = PositionOf(boulder);
    EXPECT_NEAR(boulder->shadowPosition.x, p.x, 0.01f);
    EXPECT_NEAR(boulder->shadowPosition.z, p.z, 0.01f);
    EXPECT_NEAR(boulder->shadowPosition.y, kart.y, 0.5f) << "on the road";
    EXPECT_GT(boulder->shadowNormal.y, 0.95f) << "the road is level";
    const f32 along = boulder->shadowForward.x * boulder->shadowNormal.x +
                      boulder->shadowForward.y * boulder->shadowNormal.y +
                      boulder->shadowForward.z * boulder->shadowNormal.z;
    EXPECT_NEAR(along, 0.0f, 1e-4f) << "the shadow's length lies in the ground";
    const Vector3d right = {at.z, 0.0f, -at.x};
    const Vector3d from = {p.x + right.x * 7.0f - at.x * 4.0f, kart.y + 5.0f, p.z + right.z * 7.0f - at.z * 4.0f};
    const Vector3d below = {p.x, kart.y + 1.0f, p.z};
    EXPECT_TRUE(MatchesGoldenImage("boulder_shadow", LookAt(from, below)));
}

// The boulder has two lower levels of detail (Rock_LOD0 and Rock_LOD1): the
// view 50 units away shows the first, the one 150 units away the second,
// and a view beside it the boulder itself.
TEST_F(WorldSightsViewTest, TheBoulderShowsItsLevelOfDetailForTheView) {
    const std::vector<GameObject*> boulders = Objects("Boulder");
    ASSERT_EQ(boulders.size(), 1u);
    GameObject* boulder = boulders[0];
    ASSERT_EQ(boulder->lodCount, 2u);
    const Vector3d p = PositionOf(boulder);
    const struct {
        f32 away;
        Mesh* shown;
    } cases[] = {{50.0f, boulder->lodMeshes[0]}, {150.0f, boulder->lodMeshes[1]}, {5.0f, boulder->mesh}};
    for (const auto& c : cases) {
        const Vector3d from = {p.x + c.away, p.y + 2.0f, p.z};
        LookAt(from, p);
        EXPECT_EQ(FrameNode_GetMesh(boulder->frame), c.shown) << c.away;
    }
}

// Each beacon flashes its own point light of radius 14: the light of its
// animation's scene, made for the set and copied for each beacon, its
// intensity following the scene's envelope: lit (1.5 times its amber) for
// the first 0.3 s of each 1.8 s, dark for the next 0.3 s, lit again for
// 0.3 s.
TEST_F(WorldSightsViewTest, TheBeaconsFlashTheirOwnPointLights) {
    const std::vector<GameObject*> beacons = Objects("Beacon");
    ASSERT_EQ(beacons.size(), 2u);
    std::vector<Light*> lights;
    for (GameObject* beacon : beacons) {
        ASSERT_NE(beacon->animation, nullptr);
        LwsScene* scene = AnimInstance_GetTrack(beacon->animation);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->lightCount, 1);
        ASSERT_NE(scene->lights[0], nullptr);
        EXPECT_FLOAT_EQ(Light_GetRadius(scene->lights[0]), 14.0f);
        lights.push_back(scene->lights[0]);
    }
    EXPECT_NE(lights[0], lights[1]) << "each beacon has a light of its own";
    const auto red = [](Light* light) {
        f32 rgba[4];
        LightWorld_GetColour(Light_GetRenderLight(light), rgba);
        return rgba[0];
    };
    ASSERT_TRUE(RunUntil(beacons[0], 0.05f, 0.25f));
    EXPECT_NEAR(red(lights[0]), 1.5f, 0.01f);
    ASSERT_TRUE(RunUntil(beacons[0], 0.35f, 0.55f));
    EXPECT_NEAR(red(lights[0]), 0.0f, 0.01f);
    ASSERT_TRUE(RunUntil(beacons[1], 0.65f, 0.85f));
    EXPECT_NEAR(red(lights[1]), 1.5f, 0.01f);
}

// Canyon's night race: a beacon's lamp lights a kart stopped beside it
// while the lights of the beacon's track are on. Switched off by the
// track's name, the next frame of the lit moment shows the kart darker; a
// name the set has not changes nothing; switched on again as the current
// track, the lamp lights the kart again.
TEST_F(NightSightsViewTest, ABeaconsTrackLightsSwitchOffAndOn) {
    const std::vector<GameObject*> beacons = Objects("Beacon");
    ASSERT_FALSE(beacons.empty());
    GameObject* beacon = beacons[0];
    GameObject* kart = Players_GetRecord(0)->kart;
    const Vector3d p = PositionOf(beacon);
    Vector3d up, at;
    Object_GetTransform(kart, nullptr, &up, &at);
    const Vector3d beside = {p.x + 2.0f, p.y + 0.5f, p.z + 2.0f};
    Object_SetTransform(kart, &beside, &up, &at);
    ASSERT_TRUE(RunUntil(beacon, 0.02f, 0.1f));
    const Vector3d kartAt = PositionOf(kart);
    const Vector3d from = {kartAt.x + 4.0f, kartAt.y + 3.0f, kartAt.z - 4.0f};
    const auto brightness = [&]() {
        Run(kFrame, kFrame);
        u64 sum = 0;
        for (u32 pixel : LookAt(from, kartAt)) sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
        return sum;
    };
    const u64 lit = brightness();
    AnimInstance_EnableTrackLights(beacon->animation, "flash", 0);
    const u64 dark = brightness();
    // The lamp lights the kart's side toward it; most of the frame is the
    // night round it, so the whole frame is darker by a few thousandths.
    EXPECT_LT(dark * 1000, lit * 995) << dark << " against " << lit;
    AnimInstance_EnableTrackLights(beacon->animation, "Bow", 1);
    EXPECT_LT(brightness() * 1000, lit * 995) << "no such track: still dark";
    AnimInstance_EnableTrackLights(beacon->animation, nullptr, 1);
    EXPECT_GT(brightness() * 1000, lit * 995) << "lit again";
}

// The marshal's arm by the hairpin, 1.5 s into its two-second wave: its
// trigger throws a small yellow flame of sparks from its upper bone, beside
// the dark red arm half way up, against the canyon wall.
TEST_F(WorldSightsViewTest, TheMarshalsArmThrowsSparksAtTheEndOfItsSwing) {
    const std::vector<GameObject*> wavers = Objects("Waver");
    ASSERT_EQ(wavers.size(), 1u);
    ASSERT_NE(wavers[0]->animation, nullptr);
    ASSERT_TRUE(RunUntil(wavers[0], 1.5f, 1.58f));
    const Vector3d arm = PositionOf(wavers[0]);
    const Vector3d from = {arm.x + 4.0f, arm.y + 2.0f, arm.z - 4.0f};
    const Vector3d middle = {arm.x, arm.y + 1.5f, arm.z};
    EXPECT_TRUE(MatchesGoldenImage("waver_sparks", LookAt(from, middle)));
}

// The gate's planks come from the texture dictionary beside its object
// (Models/Gate.txd), in DXT1 blocks decoded for the device into 16-bit 565
// pixels, where the palettised picture would give 8-bit ones. What makes the
// picture right: seen face on from the road, past the red and yellow kerb,
// the closed gate stands on the sand verge before the canyon wall, a panel
// of two dark browns in squares (its side away from the evening sun), under
// an orange sky.
TEST_F(WorldSightsViewTest, TheGatesPlanksComeFromItsTextureDictionary) {
    const std::vector<GameObject*> gates = Objects("Gate");
    ASSERT_EQ(gates.size(), 1u);
    const Mesh* mesh = gates[0]->mesh;
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->texDictionary, nullptr);
    const Texture* planks = TexDictionaryFindNamedTexture(mesh->texDictionary, "Crate");
    ASSERT_NE(planks, nullptr);
    EXPECT_EQ((i32{planks->raster->format} << 8) & RasterFormatPixelMask, RasterFormat565);
    const Geometry* geometry = AtomicGetGeometry(mesh->atomic);
    bool used = false;  // by the face toward the road (the ends and back take other textures)
    for (i32 m = 0; m < GeometryGetNumMaterials(geometry); ++m)
        used = used || GeometryGetMaterial(geometry, m)->texture == planks;
    EXPECT_TRUE(used);
    Vector3d hinge, up, at;
    Object_GetTransform(gates[0], &hinge, &up, &at);
    const Vector3d across = {up.y * at.z - up.z * at.y, up.z * at.x - up.x * at.z, up.x * at.y - up.y * at.x};
    const Vector3d middle = {hinge.x + 1.5f * across.x, hinge.y + 0.7f, hinge.z + 1.5f * across.z};
    const Vector3d from = {middle.x + 5.0f * at.x, middle.y + 1.0f, middle.z + 5.0f * at.z};
    EXPECT_TRUE(MatchesGoldenImage("gate_planks", LookAt(from, middle)));
}

}  // namespace

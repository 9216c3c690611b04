// The view effects of a one-view race (the reflection in the kart's paint and
// the bloom) and the vehicle's own turn of the view at the start.
#include <gtest/gtest.h>

#include <vector>

#include "base/crand.h"
#include "engine/assets/mesh.h"
#include "engine/core/engineflags.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/scene/scene.h"
#include "game/race/kart/truck.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/vieweffects.h"
#include "raceview_fixture.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "renderlib/world/atomic.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/geometry.h"

namespace {

constexpr u32 kEffectFlags = ENGINEFLAG_VIEWPORTEFFECTS | ENGINEFLAG_HDRBLOOM | ENGINEFLAG_FULLREFLECT;

// The game's engine: material effects draw the karts' polished paint. The
// engine's flags are the player's settings; the main camera keeps the
// screen's size, as the game's does.
class ViewEffectsTest : public RaceViewTest {
protected:
    PluginAttach EnginePlugins() override { return MatFXPluginAttach; }
    void SetUp() override {
        RaceViewTest::SetUp();
        EngineFlags_Set(ENGINEFLAG_MATERIALEFFECTS, 1);
    }
    void TearDown() override {
        RaceViewTest::TearDown();
        EngineFlags_Set(kEffectFlags | ENGINEFLAG_MATERIALEFFECTS, 0);
    }
};

// The environment textures of every environment-mapped material of the
// meshes under the node.
std::vector<Texture*> EnvironmentTextures(FrameNode* root) {
    std::vector<Texture*> textures;
    FrameNode_ForEach(
        root,
        [](FrameNode* node, void* out) -> u32 {
            const Mesh* mesh = FrameNode_GetMesh(node);

            if (mesh == nullptr || mesh->atomic == nullptr) return 0;
            GeometryForAllMaterials(
                AtomicGetGeometry(mesh->atomic),
                [](Material* material, void* list) -> Material* {
                    if (MatFXMaterialGetEffects(material) == MatFXEffectEnvMap)
                        static_cast<std::vector<Texture*>*>(list)->push_back(MatFXMaterialGetEnvMapTexture(material));
                    return material;
                },
                out);
            return 0;
        },
        &textures);
    return textures;
}

TEST(ViewEffectBits, OnlyOneViewWithTheEngineViewportEffects) {
    struct Case {
        u32 flags;
        u32 views;
        u32 bits;
    };
    const Case cases[] = {
        {kEffectFlags, 1, VIEW_EFFECT_REFLECTION | VIEW_EFFECT_BLOOM},
        {kEffectFlags, 2, 0},
        {kEffectFlags & ~ENGINEFLAG_VIEWPORTEFFECTS, 1, 0},
        {ENGINEFLAG_VIEWPORTEFFECTS | ENGINEFLAG_HDRBLOOM, 1, VIEW_EFFECT_BLOOM},
        {ENGINEFLAG_VIEWPORTEFFECTS | ENGINEFLAG_FULLREFLECT, 1, VIEW_EFFECT_REFLECTION},
    };
    for (const Case& c : cases) {
        EngineFlags_Set(c.flags, 1);
        EXPECT_EQ(ViewEffects_Bits(c.views), c.bits) << "flags " << c.flags << ", " << c.views << " views";
        EngineFlags_Set(kEffectFlags, 0);
    }
}

// Seven seconds into a one-view race of four Blaze karts on Meadow with the
// view effects on, the scene of race_view_one_player with red karts: the
// view from behind and above the player's kart on the grid down the
// straight. The bloom: the sky is paler near the horizon than in that frame,
// the head lights' glow ahead of each kart is a wider soft white halo, the
// white kerbs and chequers shine a little; the road, the grass and the
// karts' dark frames keep their colours, nothing is washed out. The
// reflection: the top faces of the red paint panels are a lighter, pinker
// red than their sides (the pale sky of the copy), the sides a deep red.
TEST_F(ViewEffectsTest, TheKartReflectsTheViewAndTheViewGlows) {
    EngineFlags_Set(kEffectFlags, 1);
    Crt_Srand(7);
    StartRace(1, 4, "Meadow", "Blaze");
    PlayerRecord* r = Players_GetRecord(0);
    ASSERT_EQ(r->viewEffects, u32{VIEW_EFFECT_REFLECTION | VIEW_EFFECT_BLOOM});
    ASSERT_NE(r->viewCopy, nullptr);
    EXPECT_EQ(Players_GetRecord(1)->viewEffects, 0u) << "a computer racer has no view";
    Run(7.0f);
    // The paint shows the copy of the frame before.
    const std::vector<u32> frame = DrawNextFrame(0.04f);
    Texture* copy = Image_GetTexture(r->viewCopy);
    const std::vector<Texture*> own = EnvironmentTextures(r->kart->frame);
    ASSERT_FALSE(own.empty()) << "the Blaze kart's paint is environment-mapped";
    for (Texture* texture : own) EXPECT_EQ(texture, copy);
    EXPECT_TRUE(MatchesGoldenImage("race_view_effects", frame));
}

// Without the engine's viewport effects the kart's paint keeps the
// reflection its surface names.
TEST_F(ViewEffectsTest, WithoutTheEffectsThePaintKeepsItsOwnReflection) {
    StartRace(1, 2, "Meadow", "Blaze");
    PlayerRecord* r = Players_GetRecord(0);
    EXPECT_EQ(r->viewEffects, 0u);
    EXPECT_EQ(r->viewCopy, nullptr);
    Run(0.2f);
    DrawViews();
    const std::vector<Texture*> own = EnvironmentTextures(r->kart->frame);
    ASSERT_FALSE(own.empty());
    for (Texture* texture : own) {
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->name, "KartGloss");
    }
}

// The kart's position and the camera frame's place in the kart's axes.
Vector3d CameraInKartAxes(const PlayerRecord* r) {
    Vector3d kart, camera, at, up;
    Truck_GetPosition(r->kart, &kart);
    FrameNode_GetWorldPosition(r->camera->frame, &camera);
    FrameNode_GetWorldAxes(r->kart->frame, &at, &up);
    const Vector3d worldUp = {0.0f, 1.0f, 0.0f};
    Vector3d right;
    Vector3d_Cross(&right, &worldUp, &at);
    Vector3d_Normalize(&right);
    Vector3d rel;
    Vector3d_Sub(&rel, &camera, &kart);
    return {Vector3d_Dot(&rel, &right), rel.y, Vector3d_Dot(&rel, &at)};
}

// How straight the view looks at the kart: the cosine between the camera
// frame's forward axis and the way to the kart.
f32 LooksAtKart(const PlayerRecord* r) {
    Vector3d kart, camera, forward, up, way;
    Truck_GetPosition(r->kart, &kart);
    FrameNode_GetWorldPosition(r->camera->frame, &camera);
    FrameNode_GetWorldAxes(r->camera->frame, &forward, &up);
    Vector3d_Sub(&way, &kart, &camera);
    Vector3d_Normalize(&way);
    Vector3d_Normalize(&forward);
    return Vector3d_Dot(&forward, &way);
}

// Blaze's vehicle names its own turn: a three-second flight from in front
// of the kart out to its right and in behind it, where the chase takes over.
TEST_F(RaceViewTest, TheVehiclesTurnAnimationLeadsTheViewRoundTheKart) {
    StartRace(1, 2, "Meadow", "Blaze");
    PlayerRecord* r = Players_GetRecord(0);
    ASSERT_NE(r->introTurnScene, nullptr);
    EXPECT_EQ(Players_GetRecord(1)->introTurnScene, nullptr) << "a computer racer has no view";
    Run(0.08f);
    Vector3d at = CameraInKartAxes(r);
    EXPECT_GT(at.z, 4.0f) << "in front of the kart";
    EXPECT_GT(LooksAtKart(r), 0.9f) << "looking back at it";
    Run(1.4f);
    at = CameraInKartAxes(r);
    EXPECT_GT(at.x, 5.0f) << "out at the kart's right at halfway";
    EXPECT_NEAR(at.z, 0.0f, 2.0f);
    EXPECT_GT(LooksAtKart(r), 0.9f);
    Run(1.32f);
    EXPECT_EQ(r->introTurn, 1u) << "the scene plays three seconds";
    Run(0.2f);
    EXPECT_EQ(r->introTurn, 0u);
    at = CameraInKartAxes(r);
    EXPECT_LT(at.z, -5.0f) << "the chase behind the kart";
    EXPECT_NEAR(at.x, 0.0f, 1.0f);

    // A restart plays the scene from its start again.
    Players_StartIntroTurn(r);
    EXPECT_EQ(r->introTurn, 1u);
    EXPECT_EQ(Scene_GetTime(r->introTurnScene), 0.0f);
    Run(0.08f);
    EXPECT_GT(CameraInKartAxes(r).z, 4.0f);
}

}  // namespace

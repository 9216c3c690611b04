// Animation sets on the sample waving arm, whose triggers play a click and
// throw sparks from the arm's tip.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "anim_fixture.h"
#include "engine/assets/mesh.h"
#include "engine/assets/skinweights.h"
#include "engine/core/blockpool.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "engine/draw/camera.h"
#include "engine/draw/light.h"
#include "engine/draw/particle.h"
#include "engine/objects/framenode.h"
#include "engine/platform/sound.h"
#include "os/win32/path.h"
#include "renderlib/plugin/skin2/skin.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/worldobj.h"
#include "scene_checks.h"

namespace fs = std::filesystem;

namespace {

constexpr f32 kFrame = 1.0f / 32.0f;  // exact in binary: passes end on a frame
enum : u32 { kWave = 0, kBow = 1 };
constexpr u32 kUpperBone = 2;  // node index: the arm, then the bones Lower and Upper

void DrawRoot(ViewCamera* camera, FrameNode*, void* root) {
    Camera_Clear(camera, 1, 1);
    FrameNode_DrawTree(nullptr, camera->camera, static_cast<FrameNode*>(root));
}

FrameNode* UpperBone(AnimInstance* anim, u32 track) { return AnimInstance_GetTrackScene(anim, track)->frames[kUpperBone]; }

Mesh* ArmMesh(AnimInstance* anim, u32 track) { return FrameNode_GetMesh(AnimInstance_GetTrackScene(anim, track)->frames[0]); }

TEST_F(AnimSet, TheSampleSetLoadsItsTracksAndTriggers) {
    AnimInstance* anim = LoadWaver();
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->trackCount, 2u);
    EXPECT_EQ(AnimInstance_GetAnimation(anim), 0);
    EXPECT_EQ(NodeName(UpperBone(anim, kWave)), "Upper_01");
    EXPECT_FLOAT_EQ(AnimInstance_GetStartTime(anim), 2.0f);
    ASSERT_EQ(anim->triggerCount, 3u);
    for (u32 i = 0; i < anim->triggerDefCount; ++i) EXPECT_NE(anim->triggerDefs[i].callback, nullptr) << i;
    EXPECT_EQ(anim->triggers[2].track, kBow);
    EXPECT_EQ(anim->triggers[2].node, UpperBone(anim, kBow));
    EXPECT_EQ(AnimInstance_Load("Models\\Waver\\Missing", "ANIM", root, nullptr), nullptr);
}

// Sound copies stay playing while the clock stands still, so the playing
// count is the number of clicks; sparks live half a second.
TEST_F(AnimSet, TriggersFireAtTheirTimesOncePerPass) {
    AnimInstance* anim = LoadWaver();
    ASSERT_NE(anim, nullptr);
    u32 sparkFrames = 0;
    for (int frame = 0; frame < 2 * 64; ++frame) {
        const u32 before = Particle_GetLiveCount();
        // The passes end on frames 63 and 127.
        EXPECT_EQ(AnimInstance_Advance(anim, kFrame, 2), frame % 64 == 63 ? 0 : 1) << frame;
        const f32 t = AnimInstance_GetTime(anim);
        if (Particle_GetLiveCount() > before) {
            ++sparkFrames;
            EXPECT_GE(t, 1.4f) << frame;
            EXPECT_LE(t, 1.6f) << frame;
        }
        if (frame == 30) {
            EXPECT_EQ(Sound_Update(nullptr), 0u) << "no click before its time";
        }
        if (frame == 31) {
            EXPECT_EQ(Sound_Update(nullptr), 1u) << "the click at one second";
        }
        if (frame == 63) {
            EXPECT_EQ(Sound_Update(nullptr), 1u) << "one click in the first pass";
        }
    }
    EXPECT_EQ(Sound_Update(nullptr), 2u) << "one click a pass";
    EXPECT_EQ(sparkFrames, 2u * 7u) << "a spark each frame from 1.40625 to 1.59375 s, each pass";
}

TEST_F(AnimSet, LoopModesAtTheEndOfATrack) {
    struct Case {
        const char* what;
        u32 track;
        u32 loopMode;
        f32 timeAfter;  // advancing 0.25 s past the end
    };
    const Case cases[] = {
        {"one-shot, mode 0: stays at the end", kBow, 0, 1.0f},
        {"one-shot, mode 1: wraps", kBow, 1, 0.25f},
        {"one-shot, its own mode: stays", kBow, 2, 1.0f},
        {"looping, mode 0: stays at the end", kWave, 0, 2.0f},
        {"looping, its own mode: wraps", kWave, 2, 0.25f},
    };
    for (const Case& c : cases) {
        AnimInstance* anim = LoadWaver();
        ASSERT_NE(anim, nullptr);
        AnimInstance_SetBlending(0);
        AnimInstance_ChangeAnimation(anim, c.track);
        EXPECT_EQ(AnimInstance_GetAnimation(anim), static_cast<i32>(c.track)) << "a change before the first update holds";
        const f32 length = AnimInstance_GetStartTime(anim);
        EXPECT_EQ(AnimInstance_Advance(anim, length - 0.5f, c.loopMode), 1) << c.what;
        EXPECT_EQ(AnimInstance_Advance(anim, 0.75f, c.loopMode), 0) << c.what;
        EXPECT_NEAR(AnimInstance_GetTime(anim), c.timeAfter, 1e-4f) << c.what;
        // The scene keeps its own looping.
        EXPECT_EQ(AnimInstance_GetTrack(anim)->flags & SCENE_LOOPS, c.track == kWave ? 1u : 0u) << c.what;
        AnimInstance_Release(anim);
        AnimInstance_SetBlending(1);
    }
}

// Switching from Wave to Bow fades the bones from the Wave pose to the Bow
// pose over Bow's quarter second.
TEST_F(AnimSet, ACrossFadeBlendsThePosesOverTheBlendTime) {
    AnimInstance* anim = LoadWaver();
    ASSERT_NE(anim, nullptr);
    AnimInstance_Advance(anim, 0.5f, 2);  // Wave leans furthest
    Matrix4 wave;
    FrameNode_GetMatrix(UpperBone(anim, kWave), &wave);
    ASSERT_EQ(AnimInstance_ChangeAnimation(anim, kBow), 1);
    EXPECT_EQ(AnimInstance_ChangeAnimation(anim, kBow), 0) << "already current";
    EXPECT_EQ(AnimInstance_ChangeAnimation(anim, 2), 0) << "past the tracks";
    EXPECT_EQ(anim->tracks[kBow].blendedFrom, static_cast<i32>(kWave));
    EXPECT_EQ(FrameNode_GetParent(AnimInstance_GetTrackFrame(anim, kWave)), nullptr);
    EXPECT_EQ(FrameNode_GetParent(AnimInstance_GetTrackFrame(anim, kBow)), root);

    LwsScene* bow = AnimInstance_GetTrackScene(anim, kBow);
    const auto bowPose = [&](f32 t) {
        Scene_SetTime(bow, t);
        Matrix4 m;
        FrameNode_GetMatrix(UpperBone(anim, kBow), &m);
        return m;
    };
    for (const f32 elapsed : {0.1f, 0.2f}) {
        AnimInstance_Advance(anim, 0.1f, 2);
        // The update used the elapsed time before this step's.
        const f32 f = (elapsed - 0.1f) / 0.25f;
        Matrix4 shown;
        FrameNode_GetMatrix(UpperBone(anim, kBow), &shown);
        const Matrix4 own = bowPose(elapsed);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(shown.m[r][c], wave.m[r][c] + (own.m[r][c] - wave.m[r][c]) * f, 1e-4f) << elapsed;
        Scene_SetTime(bow, elapsed);
    }
    AnimInstance_Advance(anim, 0.1f, 2);
    EXPECT_EQ(anim->tracks[kBow].blendedFrom, -1) << "the fade is over";
    AnimInstance_Advance(anim, 0.1f, 2);
    Matrix4 shown;
    FrameNode_GetMatrix(UpperBone(anim, kBow), &shown);
    const Matrix4 own = bowPose(0.4f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(shown.m[r][c], own.m[r][c], 1e-5f);
}

// The first track's scene is missing: the other two load, and each trigger
// stays on the track it was written for; records naming a missing node,
// track or definition are dropped; a definition the types do not take asks
// the resolver.
TEST_F(AnimSet, ATrackThatFailsToLoadDoesNotShiftTheOthersTriggers) {
    ASSERT_TRUE(WriteSet("Models\\Waver\\GapANIM",
                         "track Gone Models\\Waver\\Gone.lws\n"
                         "track Wave Models\\Waver\\Wave.lws sceneflags=1\n"
                         "track Bow Models\\Waver\\Bow.lws\n"
                         "trigger Gone 1 0.1 0.2 &AnimCommonTriggerType_Rumble_1\n"
                         "trigger Wave 1 0.1 0.2 &AnimCommonTriggerType_Rumble_2\n"
                         "trigger Bow 2 0.3 0.4 &AnimCommonTriggerType_Rumble_3\n"
                         "trigger Bow 99 0.3 0.4 &AnimCommonTriggerType_Rumble_3\n"
                         "trigger Bow 2 0.3 0.4 &AnimCommonTriggerType_Sound_Sounds\\Gone.wav\n"
                         "trigger Bow 2 0.3 0.4 &Custom_Wiggle\n"));
    static u32 asked = 0;
    asked = 0;
    const AnimTriggerResolver resolver = [](const char* definition) -> AnimTriggerCallback {
        ++asked;
        const AnimTriggerCallback wiggle = [](AnimInstance*, const char*, FrameNode*, u32, f32, f32) {};
        return std::string(definition) == "&Custom_Wiggle" ? wiggle : nullptr;
    };
    AnimInstance* anim = AnimInstance_Load("Models\\Waver\\Gap", "ANIM", root, reinterpret_cast<void*>(resolver));
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->trackCount, 2u);
    EXPECT_STREQ(anim->trackNames.text, "Wave");
    EXPECT_EQ(asked, 2u) << "the missing sound and the custom type";
    ASSERT_EQ(anim->triggerCount, 4u);
    EXPECT_EQ(anim->triggers[0].track, 0u);
    EXPECT_EQ(anim->triggers[0].node, AnimInstance_GetTrackScene(anim, 0)->frames[1]);
    for (u32 i = 1; i < 4; ++i) EXPECT_EQ(anim->triggers[i].track, 1u) << i;
    EXPECT_EQ(anim->triggerDefs[anim->triggers[2].definition].callback, nullptr) << "the sound is missing";
    EXPECT_NE(anim->triggerDefs[anim->triggers[3].definition].callback, nullptr);
}

TEST_F(AnimSet, ASetWithoutTracksDoesNothing) {
    ASSERT_TRUE(WriteSet("Models\\Waver\\EmptyANIM", "track Gone Models\\Waver\\Gone.lws\n"));
    AnimInstance* anim = AnimInstance_Load("Models\\Waver\\Empty", "ANIM", root, nullptr);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->trackCount, 0u);
    AnimInstance_Update(anim, 0.5f);
    EXPECT_EQ(AnimInstance_Advance(anim, 0.1f, 1), 0);
    EXPECT_EQ(AnimInstance_GetTrack(anim), nullptr);
    AnimInstance* copy = AnimInstance_Create(anim, root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(AnimInstance_GetAnimation(copy), -1);
}

// A track's lights switch on and off by the track's name, or as the current
// track without one; a track without lights and an unknown name change nothing.
TEST_F(AnimSet, TrackLightsSwitchByTrackName) {
    const std::string lit =
        "LWSC\n1\n\nFirstFrame 0\nLastFrame 1\nFrameStep 1\nFramesPerSecond 30\n\nAddLight\nLightName Lamp\n"
        "ShowLight 1 2\nLightMotion (unnamed)\n  9\n  1\n  0 2 0 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n"
        "LightColor 255 240 200\nLightIntensity 1.0\nLightType 1\nLightRange 14\n";
    std::ofstream("Data/Models/Waver/Lit.lws") << lit;
    ASSERT_TRUE(WriteSet("Models\\Waver\\LitANIM",
                         "track Wave Models\\Waver\\Wave.lws\ntrack Lit Models\\Waver\\Lit.lws lights\n"));
    AnimInstance* anim = AnimInstance_Load("Models\\Waver\\Lit", "ANIM", root, nullptr);
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->trackCount, 2u);
    LwsScene* scene = AnimInstance_GetTrackScene(anim, 1);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->lights, nullptr);
    ASSERT_NE(scene->lights[0], nullptr);
    const auto on = [&] { return LightGetWorld(reinterpret_cast<const ::Light*>(Light_GetRenderLight(scene->lights[0]))) != nullptr; };
    EXPECT_TRUE(on()) << "a track's lights start on";
    struct Case {
        const char* track;
        u32 switchTo;
        bool on;
    };
    AnimInstance_SetAnimation(anim, 0);
    for (const Case& c : {Case{"Lit", 0, false}, Case{"lit", 1, true}, Case{"Missing", 0, true},
                          Case{nullptr, 0, true} /* the current track, Wave, has none */, Case{"Lit", 0, false}}) {
        SCOPED_TRACE(c.track ? c.track : "(current)");
        AnimInstance_EnableTrackLights(anim, c.track, c.switchTo);
        EXPECT_EQ(on(), c.on);
    }
    AnimInstance_SetAnimation(anim, 1);
    AnimInstance_EnableTrackLights(anim, nullptr, 1);
    EXPECT_TRUE(on()) << "the current track's lights";
    AnimInstance_EnableTrackLights(nullptr, "Lit", 0);  // ignored
    AnimInstance_Release(anim);
}

// Two instances of one set play at their own times, each drawing its skin
// with its own bones.
TEST_F(AnimSet, InstancesPlayOnTheirOwn) {
    AnimInstance* set = LoadWaver();
    ASSERT_NE(set, nullptr);
    AnimInstance* a = AnimInstance_Create(set, root);
    AnimInstance* b = AnimInstance_Create(set, root);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    AnimInstance_Advance(a, 0.5f, 2);
    AnimInstance_Advance(b, 1.5f, 2);
    EXPECT_NEAR(AnimInstance_GetTime(a), 0.5f, 1e-5f);
    EXPECT_NEAR(AnimInstance_GetTime(b), 1.5f, 1e-5f);
    const Vector3d tipA = WorldPosition(UpperBone(a, kWave)), tipB = WorldPosition(UpperBone(b, kWave));
    EXPECT_NEAR(tipA.x, -tipB.x, 1e-4f) << "they lean to opposite sides";
    EXPECT_GT(std::fabs(tipA.x), 0.3f);
    EXPECT_EQ(NodeName(UpperBone(a, kWave)), "Upper_01");
    EXPECT_EQ(a->triggers[0].node, UpperBone(a, kWave)) << "triggers follow the instance's own nodes";
    Mesh* meshA = ArmMesh(a, kWave);
    Mesh* meshB = ArmMesh(b, kWave);
    ASSERT_NE(meshA->boneSet, nullptr);
    ASSERT_NE(meshB->boneSet, nullptr);
    EXPECT_NE(meshA->boneSet->hierarchy, meshB->boneSet->hierarchy);
    EXPECT_EQ(meshA->boneSet->slotFrames[meshA->boneSet->slotOfBone[1]], UpperBone(a, kWave));
    AnimInstance_Release(set);  // the instances hold it
    EXPECT_EQ(set->references, 2u);
    AnimInstance_Release(a);
    AnimInstance_Release(b);
    EXPECT_EQ(BlockPool_Count(AnimInstance_GetPool()), 0u);
}

// Triggers play from the instance's own pool of trigger states, a copy of
// the set's: with its pool taken away the click at one second makes no
// sound, and given back the click plays again on the next pass.
TEST_F(AnimSet, TriggersPlayFromTheInstancesOwnTriggerStates) {
    AnimInstance* set = LoadWaver();
    ASSERT_NE(set, nullptr);
    AnimInstance* anim = AnimInstance_Create(set, root);
    ASSERT_NE(anim, nullptr);
    TriggerStates* own = AnimInstance_GetTriggerStates(anim);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, AnimInstance_GetTriggerStates(set)) << "a copy of the set's states";
    AnimInstance_SetTriggerStates(anim, nullptr);
    for (int frame = 0; frame < 64; ++frame) AnimInstance_Advance(anim, kFrame, 2);
    EXPECT_EQ(Sound_Update(nullptr), 0u) << "no states: the click plays nothing";
    AnimInstance_SetTriggerStates(anim, own);
    EXPECT_EQ(AnimInstance_GetTriggerStates(anim), own);
    for (int frame = 0; frame < 64; ++frame) AnimInstance_Advance(anim, kFrame, 2);
    EXPECT_EQ(Sound_Update(nullptr), 1u) << "its states back: one click a pass";
    EXPECT_EQ(AnimInstance_GetTriggerStates(nullptr), nullptr);
    AnimInstance_Release(anim);
    AnimInstance_Release(set);
    EXPECT_EQ(BlockPool_Count(AnimInstance_GetPool()), 0u);
}

// A second scene of the same arm, loaded past the scene cache, shares the
// arm's skin through the mesh cache and binds it to its own bones.
TEST_F(AnimSet, AnotherSceneOfTheArmBindsTheSkinToItsOwnBones) {
    LwsScene* first = Scene_Load("Models\\Waver\\Wave.lws", root, 0);
    LwsScene* second = Scene_Load("Models\\Waver\\Wave.lws", root, SCENE_LOAD_NO_CACHE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Mesh* a = FrameNode_GetMesh(first->frames[0]);
    Mesh* b = FrameNode_GetMesh(second->frames[0]);
    ASSERT_NE(a->boneSet, nullptr);
    ASSERT_NE(b->boneSet, nullptr);
    EXPECT_EQ(a->atomic, b->atomic) << "one mesh from the mesh cache";
    for (u32 bone = 0; bone < 2; ++bone) {
        EXPECT_EQ(a->boneSet->slotFrames[a->boneSet->slotOfBone[bone]], first->frames[1 + bone]) << bone;
        EXPECT_EQ(b->boneSet->slotFrames[b->boneSet->slotOfBone[bone]], second->frames[1 + bone]) << bone;
    }
    Scene_Free(second);
    Scene_Free(first);
}

// The arm's weights: computed on the first load and cached, read from the
// cache on the next, and computed again when the cache was written for
// another mesh.
TEST_F(AnimSet, SkinWeightsAreComputedCachedAndRebuiltWhenStale) {
    char cachePath[260];
    ASSERT_TRUE(Cache_MakePath(cachePath, sizeof cachePath, "Models\\Waver\\Arm.lwo", 0, "bwl"));
    char host[4096];
    ASSERT_TRUE(Os_ResolvePath(Fs_ResolvePath(cachePath, 0), host, sizeof host));
    const auto load = [&]() {
        AnimInstance* anim = LoadWaver();
        EXPECT_NE(anim, nullptr);
        Mesh* mesh = anim ? ArmMesh(anim, kWave) : nullptr;
        const Skin* skin = mesh ? SkinGeometryGetSkin(AtomicGetGeometry(mesh->atomic)) : nullptr;
        std::vector<f32> weights;
        if (skin) weights.assign(skin->weights, skin->weights + 4 * skin->numVertices);
        AnimInstance_FreeAll();
        Scene_FreeAll();
        Mesh_FreeAll();
        return weights;
    };
    const std::vector<f32> computed = load();
    ASSERT_FALSE(computed.empty());
    ASSERT_TRUE(fs::exists(host));
    const u32 vertices = static_cast<u32>(computed.size() / 4);
    EXPECT_EQ(fs::file_size(host), 8u + 12u * vertices * 2u);
    for (u32 v = 0; v < vertices; ++v) {
        EXPECT_NEAR(computed[4 * v] + computed[4 * v + 1] + computed[4 * v + 2] + computed[4 * v + 3], 1.0f, 1e-5f);
        EXPECT_EQ(computed[4 * v + 2], 0.0f) << "two bones";
    }

    // Read back: the file's entries give the same skin.
    const auto written = fs::last_write_time(host);
    EXPECT_EQ(load(), computed);
    EXPECT_EQ(fs::last_write_time(host), written);

    // A file written for three vertices is stale: the weights are computed
    // and the file written again.
    {
        std::ofstream stale(host, std::ios::binary | std::ios::trunc);
        const u32 words[2 + 3 * 2 * 3] = {3, 2};
        stale.write(reinterpret_cast<const char*>(words), sizeof words);
    }
    EXPECT_EQ(load(), computed);
    EXPECT_EQ(fs::file_size(host), 8u + 12u * vertices * 2u);
}

// What makes the picture right: seen from the front left and above, the
// orange column stands in the middle, its lower half leaning right and its
// upper half bent further right (a third of a second into the wave: the
// skin follows both bones, folding at the joint halfway up); the faces
// towards the light are brighter than the others.
TEST_F(AnimSet, TheSkinnedArmMidWaveMatchesTheGoldenImage) {
    AnimInstance* anim = LoadWaver();
    ASSERT_NE(anim, nullptr);
    Light* ambient = Light_Create(root, LIGHT_AMBIENT);
    Light_SetColour(ambient, 90, 90, 100);
    Light_SetOn(ambient, 1);
    FrameNode* sun = FrameNode_Create(root);
    const Vector3d at{0.6f, -0.5f, 0.6f}, up{0.0f, 1.0f, 0.0f};
    FrameNode_SetOrientation(sun, &at, &up);
    Light* light = Light_Create(sun, LIGHT_DIRECTIONAL);
    Light_SetColour(light, 255, 245, 230);
    Light_SetOn(light, 1);
    FrameNode* eye = FrameNode_Create(root);
    const Vector3d eyeAt{2.5f, -2.0f, 5.5f}, position{-2.5f, 3.0f, -5.5f};  // down towards (0, 1, 0)
    FrameNode_SetOrientation(eye, &eyeAt, &up);
    FrameNode_SetPosition(eye, &position);
    ViewCamera* view = Camera_CreateScaled(0.0f, 0.0f, 1.0f, 1.0f, 0.1f, 100.0f);
    ASSERT_NE(view, nullptr);
    Camera_SetPreRenderCallback(view, DrawRoot, root);
    AnimInstance_Advance(anim, 11 * kFrame, 2);
    BeginFrame();
    Camera_Render(view, Camera_GetWorld(), eye);
    const std::vector<u32> pixels = EndFrame();
    EXPECT_TRUE(MatchesGoldenImage("skinned_arm", pixels));
    Camera_Destroy(view);
    Light_Destroy(light);
    Light_Destroy(ambient);
}

}  // namespace

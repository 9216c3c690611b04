#include <gtest/gtest.h>

#include "engine/core/blockpool.h"
#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/particle.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"

namespace {

class ParticleTest : public DrawTest {
protected:
    // An untextured alpha-blended material is enough for the batch.
    Sprite3d material = {nullptr, nullptr, 1.0f, 1.0f, 1.0f, 1, 5, 6, 0, 1, 3};
    const f32 origin[3] = {0.0f, 0.0f, 0.0f};
    const f32 still[3] = {0.0f, 0.0f, 0.0f};
    const f32 size[2] = {1.0f, 1.0f};

    Particle* Make(f32 lifetime, f32 alpha = 1.0f) {
        return Particle_Create(nullptr, &material, origin, still, size, 1.0f, 1.0f, 1.0f, alpha, lifetime);
    }
};

TEST_F(ParticleTest, TheLiveLimitHoldsUntilAParticleExpires) {
    EXPECT_EQ(Particle_GetLimit(), 400u);
    for (u32 i = 0; i < 399; ++i) ASSERT_NE(Make(10.0f), nullptr);
    Particle* shortLived = Make(0.5f);
    ASSERT_NE(shortLived, nullptr);
    EXPECT_EQ(Make(10.0f), nullptr);
    Particle_UpdateAll(0.25f);
    EXPECT_EQ(Make(10.0f), nullptr);
    Particle_UpdateAll(0.25f);
    EXPECT_EQ(Particle_GetLiveCount(), 399u);
    EXPECT_NE(Make(10.0f), nullptr);
    Particle_DestroyAll();
    EXPECT_EQ(Particle_GetLiveCount(), 0u);
}

// At a race's end every particle goes and the pool gives its memory back;
// particles are made again afterwards.
TEST_F(ParticleTest, AResetFreesEveryParticleAndThePoolsMemory) {
    const u64 before = BlockPool_GetTotalBytes();
    for (u32 i = 0; i < 300; ++i) ASSERT_NE(Make(10.0f), nullptr);
    EXPECT_GT(BlockPool_GetTotalBytes(), before);
    Particle_Reset();
    EXPECT_EQ(Particle_GetLiveCount(), 0u);
    EXPECT_EQ(BlockPool_Count(Particle_GetPool()), 0u);
    EXPECT_LE(BlockPool_GetTotalBytes(), before);
    ASSERT_NE(Make(10.0f), nullptr);
    EXPECT_EQ(Particle_GetLiveCount(), 1u);
    Particle_DestroyAll();
}

TEST_F(ParticleTest, RefusedParticles) {
    EXPECT_EQ(Particle_Create(nullptr, nullptr, origin, still, size, 1, 1, 1, 1, 1.0f), nullptr);
    // A lifetime of 0 would divide the fade by zero.
    EXPECT_EQ(Make(0.0f), nullptr);
    EXPECT_EQ(Make(-1.0f), nullptr);
    EXPECT_EQ(Particle_GetLiveCount(), 0u);
}

TEST_F(ParticleTest, AStepMovesAcceleratesDragsGrowsSpinsAndAnimates) {
    const f32 velocity[3] = {2.0f, 0.0f, 0.0f};
    Particle* p = Particle_Create(nullptr, &material, origin, velocity, size, 1, 1, 1, 1, 10.0f);
    const f32 gravity[3] = {0.0f, -10.0f, 0.0f};
    Particle_SetAcceleration(p, gravity);
    Particle_SetGrowth(p, -1.5f);
    Particle_SetSpin(p, 2.0f);
    p->drag = 0.5f;
    p->animFrameTime = 0.4f;
    p->flags |= PARTICLE_DRAG | PARTICLE_ANIMATED;
    Particle_UpdateAll(0.5f);
    f32 at[3], last[3], v[3];
    Particle_GetPosition(p, at);
    Particle_GetLastPosition(p, last);
    Particle_GetVelocity(p, v);
    EXPECT_FLOAT_EQ(at[0], 1.0f);
    EXPECT_FLOAT_EQ(last[0], 0.0f);
    // Acceleration first, then the drag: (0 - 5) x (1 - 0.25).
    EXPECT_FLOAT_EQ(v[1], -3.75f);
    EXPECT_FLOAT_EQ(v[0], 1.5f);
    EXPECT_FLOAT_EQ(p->size[0], 0.25f);
    EXPECT_FLOAT_EQ(p->angle, 1.0f);
    EXPECT_EQ(p->animFrame, 1u);
    EXPECT_FLOAT_EQ(p->remaining, 9.5f);
    // Shrinking past nothing leaves a width of 0, not a negative one.
    Particle_UpdateAll(0.5f);
    EXPECT_FLOAT_EQ(p->size[0], 0.0f);
    EXPECT_FLOAT_EQ(p->size[1], 0.0f);
}

TEST_F(ParticleTest, AHeightCallbackAtTheGroundSkipsTheFrameAndKeepsTheLife) {
    const f32 falling[3] = {0.0f, -1.0f, 0.0f};
    Particle* p = Particle_Create(nullptr, &material, origin, falling, size, 1, 1, 1, 1, 2.0f);
    static u32 calls;
    calls = 0;
    Particle_SetHeightCallback(
        p, -0.5f,
        [](Particle*, f32, f32 height, f32, void*) -> u32 {
            ++calls;
            return height == -0.5f ? 1u : 0u;
        },
        nullptr);
    Particle_UpdateAll(0.25f);  // above the ground: drawn and aged
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(QuadBatch_GetCount(), 1u);
    EXPECT_FLOAT_EQ(p->remaining, 1.75f);
    QuadBatch_Clear();
    Particle_UpdateAll(0.5f);  // at -0.75: the callback fires
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(QuadBatch_GetCount(), 0u);
    EXPECT_FLOAT_EQ(p->remaining, 1.75f);
    EXPECT_EQ(p->flags & PARTICLE_HEIGHT_CALLBACK, 0u);
    Particle_UpdateAll(0.5f);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(QuadBatch_GetCount(), 1u);
}

TEST_F(ParticleTest, AnUpdateCallbackCanEndTheStep) {
    Particle* p = Make(1.0f);
    Particle_SetUpdateCallback(
        p, [](Particle*, void* user) -> u32 { return *static_cast<u32*>(user); }, nullptr);
    u32 stop = 1;
    p->updateUser = &stop;
    Particle_UpdateAll(0.5f);
    EXPECT_EQ(QuadBatch_GetCount(), 0u);
    EXPECT_FLOAT_EQ(p->remaining, 1.0f);
    stop = 0;
    Particle_UpdateAll(0.5f);
    EXPECT_EQ(QuadBatch_GetCount(), 1u);
    EXPECT_FLOAT_EQ(p->remaining, 0.5f);
}

TEST_F(ParticleTest, AlphaAndColourFadeWithTheLifeLeft) {
    // Opaque, untextured quads facing a camera 5 in front of them: the
    // centre pixel is the drawn colour; the first with its alpha as the
    // source factor.
    FrameNode* eye = FrameNode_Create(FrameNode_Create(nullptr));
    const Vector3d back = {0.0f, 0.0f, -5.0f};
    FrameNode_SetPosition(eye, &back);
    ViewCamera* view = Camera_Create(0, 0, 640, 480, 0.5f, 100.0f);
    Camera_SetFog(view, 1, 0xFFFFFFFF, 50.0f, 0.0f);  // opaque quads are fogged: beyond them
    material.cullMode = 1;
    material.zTest = 0;
    material.dstBlend = 1;
    struct Case {
        i16 srcBlend;
        bool fadeColour;
        u8 red, alpha;
        u32 pixel;
    };
    // Alpha 200 at half its life draws as 100; with the colour fading a red
    // of 100 draws as 50 (and white's 255 as 127).
    for (const Case& c : {Case{5, false, 255, 200, 0x646464}, Case{2, true, 100, 255, 0x327F7F}}) {
        material.srcBlend = c.srcBlend;
        const f32 wide[2] = {4.0f, 4.0f};
        Particle* p = Particle_Create(nullptr, &material, origin, still, wide, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f);
        p->colour[0] = c.red;
        p->colour[3] = c.alpha;
        Particle_SetFadeColour(p, c.fadeColour);
        Particle_UpdateAll(1.0f);
        QuadBatch_Clear();
        Particle_UpdateAll(0.0f);  // drawn at half its life
        BeginFrame();
        Camera_Render(view, Camera_GetWorld(), eye);
        const std::vector<u32> pixels = EndFrame();
        EXPECT_EQ(pixels[240 * Width + 320], c.pixel) << c.srcBlend;
        QuadBatch_Clear();
        Particle_DestroyAll();
    }
    Camera_Destroy(view);
}

// A particle relative to its frame is drawn at its position moved by the
// frame's place in the world; any other particle at its position alone. The
// frame stands 3 to the right; the particle lies 3 to the left of it: only
// the relative particle covers the centre of the view looking at the origin.
TEST_F(ParticleTest, ARelativeParticleIsDrawnFromItsFramesPlace) {
    FrameNode* eye = FrameNode_Create(FrameNode_Create(nullptr));
    const Vector3d back = {0.0f, 0.0f, -5.0f};
    FrameNode_SetPosition(eye, &back);
    FrameNode* holder = FrameNode_Create(nullptr);
    FrameNode* carrier = FrameNode_Create(holder);
    const Vector3d right = {3.0f, 0.0f, 0.0f};
    FrameNode_SetPosition(carrier, &right);
    FrameNode_UpdateWorld(carrier);
    ViewCamera* view = Camera_Create(0, 0, 640, 480, 0.5f, 100.0f);
    Camera_SetFog(view, 1, 0xFFFFFFFF, 50.0f, 0.0f);
    material.cullMode = 1;
    material.zTest = 0;
    material.srcBlend = 2;
    material.dstBlend = 1;
    const f32 left[3] = {-3.0f, 0.0f, 0.0f};
    for (const bool relative : {true, false}) {
        Particle* p = Particle_Create(carrier, &material, left, still, size, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f);
        ASSERT_NE(p, nullptr);
        if (relative) p->flags |= PARTICLE_RELATIVE;
        QuadBatch_Clear();
        Particle_UpdateAll(0.0f);
        BeginFrame();
        Camera_Render(view, Camera_GetWorld(), eye);
        const std::vector<u32> pixels = EndFrame();
        EXPECT_EQ(pixels[240 * Width + 320] == 0xFFFFFF, relative) << relative;
        QuadBatch_Clear();
        Particle_DestroyAll();
    }
    Camera_Destroy(view);
    FrameNode_Destroy(holder);
}

}  // namespace

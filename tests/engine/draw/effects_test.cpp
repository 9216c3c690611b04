#include <gtest/gtest.h>

#include <cmath>

#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/linebuffer.h"
#include "engine/draw/particle.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"

namespace {

// A full-screen view from 10 units along +z looking back at the origin (the
// side 3D sprites face), fogged only beyond what it shows, with the three
// effect textures. The mirrored view shows world +x on the left.
class EffectsTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        view = Camera_Create(0, 0, 640, 480, 0.5f, 100.0f);
        view->clearColour = {20, 24, 40, 255};
        Camera_SetFog(view, 1, 0xFF000000, 60.0f, 0.0f);
        Camera_SetPreRenderCallback(
            view, [](ViewCamera* camera, FrameNode*, void*) { Camera_Clear(camera, 1, 1); }, nullptr);
        eye = FrameNode_Create(FrameNode_Create(nullptr));
        const Vector3d front = {0.0f, 0.0f, 10.0f}, at = {0.0f, 0.0f, -1.0f}, up = {0.0f, 1.0f, 0.0f};
        FrameNode_SetOrientation(eye, &at, &up);
        FrameNode_SetPosition(eye, &front);
        smoke = Sprite3d_LoadSprite("Textures\\Smoke.png", "", 32, 2);
        spark = Sprite3d_LoadSprite("Textures\\Spark.png", "", 16, 0);
        flash = Sprite3d_LoadSprite("Textures\\Flash.png", "", 32, 2);
        ASSERT_TRUE(smoke && spark && flash);
    }

    std::vector<u32> Render() {
        BeginFrame();
        Camera_Render(view, Camera_GetWorld(), eye);
        return EndFrame();
    }

    ViewCamera* view = nullptr;
    FrameNode* eye = nullptr;
    Sprite3d* smoke = nullptr;
    Sprite3d* spark = nullptr;
    Sprite3d* flash = nullptr;
};

void DrawLines(ViewCamera*, FrameNode*, void* user) { LineBuffer_Draw(static_cast<LineBuffer*>(user)); }

TEST_F(EffectsTest, QuadsSpritesAndLinesMatchTheGoldenImage) {
    // 500 quads in three texture groups: a spiral of smoke, a wave of
    // additive sparks and a grid of flashes showing the strip's frames.
    for (int i = 0; i < 200; ++i) {
        const f32 a = 0.11f * i, r = 0.2f + 0.006f * i;
        const f32 at[3] = {2.8f + r * std::cos(a), 1.0f + r * std::sin(a), 0.5f};
        const f32 size[2] = {0.5f, 0.5f};
        QuadBatch_AddQuad(nullptr, smoke, at, 200, 200, 210, 50, a, size, 0);
    }
    for (int i = 0; i < 200; ++i) {
        const f32 t = 0.044f * i;
        const f32 at[3] = {4.4f - t, -2.0f + 0.4f * std::sin(3.0f * t), 0.0f};
        const f32 size[2] = {0.3f, 0.3f};
        QuadBatch_AddQuad(nullptr, spark, at, 255, static_cast<u8>(120 + i / 2), 60, 255, 0.0f, size, 0);
    }
    for (int i = 0; i < 100; ++i) {
        const f32 at[3] = {-0.9f - 0.34f * (i % 10), -0.9f + 0.34f * (i / 10), 0.0f};
        const f32 size[2] = {0.3f, 0.3f};
        QuadBatch_AddQuad(nullptr, flash, at, 255, 255, 255, 255, 0.0f, size, static_cast<u32>(i % 4));
    }
    ASSERT_EQ(QuadBatch_GetCount(), 500u);
    // The strip's four frames as 3D sprites facing the camera.
    const f32 up[3] = {0.0f, 1.0f, 0.0f};
    const u8 white[4] = {255, 255, 255, 255};
    for (u32 frame = 0; frame < 4; ++frame) {
        const f32 at[3] = {4.0f - 1.0f * frame, -1.0f, 0.0f};
        const f32 size[2] = {0.8f, 0.8f};
        Sprite3d_Draw(view, flash, at, white, up, 0.0f, size, frame);
    }
    // A line buffer: a depth-tested frame around the flashes and an
    // overlay cross.
    LineBuffer* lines = LineBuffer_Create(8, 2);
    const f32 corners[4][3] = {{-0.7f, -1.1f, 0.0f}, {-4.1f, -1.1f, 0.0f}, {-4.1f, 2.3f, 0.0f}, {-0.7f, 2.3f, 0.0f}};
    const f32 green[4] = {80, 255, 120, 255}, cyan[4] = {60, 200, 255, 255};
    for (int i = 0; i < 4; ++i)
        LineBuffer_AddLine(lines, corners[i], corners[(i + 1) % 4], green, cyan, LINEBUFFER_DEPTH_TESTED);
    const f32 a[3] = {-0.5f, -0.5f, 0.0f}, b[3] = {0.5f, 0.5f, 0.0f}, c[3] = {-0.5f, 0.5f, 0.0f},
              d[3] = {0.5f, -0.5f, 0.0f};
    LineBuffer_AddLine(lines, a, b, nullptr, nullptr, 0);
    LineBuffer_AddLine(lines, c, d, nullptr, nullptr, 0);
    Camera_SetPostRenderCallback(view, DrawLines, lines);
    const std::vector<u32> pixels = Render();
    EXPECT_TRUE(MatchesGoldenImage("quads_sprites_lines", pixels));
    LineBuffer_Destroy(lines);
}

TEST_F(EffectsTest, ParticlesMatchTheGoldenImage) {
    // A fountain of 400 particles made over two seconds: smoke rising and
    // growing, sparks thrown up and falling, each fading with its age.
    const f32 gravity[3] = {0.0f, -4.0f, 0.0f};
    for (int step = 0; step < 40; ++step) {
        for (int k = 0; k < 10; ++k) {
            const int n = step * 10 + k;
            const f32 angle = 0.618f * n * 6.2831853f;
            const bool isSmoke = n % 2 == 0;
            const f32 at[3] = {isSmoke ? 2.5f : -2.0f, -2.6f, 0.0f};
            const f32 velocity[3] = {std::cos(angle) * (isSmoke ? 0.8f : 1.5f),
                                     isSmoke ? 1.4f : 4.0f + 0.5f * k / 10.0f, std::sin(angle)};
            const f32 size[2] = {isSmoke ? 0.4f : 0.2f, isSmoke ? 0.4f : 0.2f};
            Particle* p =
                Particle_Create(nullptr, isSmoke ? smoke : spark, at, velocity, size, 1.0f, isSmoke ? 0.85f : 0.8f,
                                isSmoke ? 0.9f : 0.3f, isSmoke ? 0.35f : 1.0f, 2.2f + 0.1f * (n % 7));
            ASSERT_NE(p, nullptr) << n;
            if (isSmoke) {
                Particle_SetGrowth(p, 0.3f);
                Particle_SetSpin(p, 1.0f);
            } else {
                Particle_SetAcceleration(p, gravity);
                Particle_SetFadeColour(p, 1);
            }
        }
        QuadBatch_Clear();
        Particle_UpdateAll(0.05f);
    }
    EXPECT_EQ(Particle_GetLiveCount(), 400u);
    EXPECT_EQ(QuadBatch_GetCount(), 400u);
    const std::vector<u32> pixels = Render();
    EXPECT_TRUE(MatchesGoldenImage("particles", pixels));
}

}  // namespace

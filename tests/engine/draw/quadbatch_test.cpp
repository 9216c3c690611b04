#include <gtest/gtest.h>

#include <algorithm>

#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "renderlib/driver/d3d8/spydevice.h"
#include "renderlib/src/pipe/p2/immediate.h"

namespace {

class QuadBatchTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        view = Camera_Create(0, 0, 640, 480, 0.5f, 100.0f);
        // Opaque quads are fogged: the fog starts beyond them.
        Camera_SetFog(view, 1, 0xFFFFFFFF, 50.0f, 0.0f);
    }

    // Opaque and untextured, without depth or culling.
    Sprite3d plain = {nullptr, nullptr, 1.0f, 1.0f, 1.0f, 1, 2, 1, 0, 0, 1};
    const f32 unit[2] = {1.0f, 1.0f};

    static u32 At(const std::vector<u32>& pixels, u32 x, u32 y) { return pixels[y * Width + x]; }

    // The full-screen view looks along +z from the origin; 5 ahead one unit
    // is 128 pixels.
    std::vector<u32> Draw() {
        BeginFrame();
        Camera_Render(view, Camera_GetWorld(), nullptr);
        return EndFrame();
    }

    std::vector<u32> DrawFor(const ViewCamera* camera) {
        BeginFrame();
        QuadBatch_Draw(camera);
        return EndFrame();
    }

    ViewCamera* view = nullptr;
};

TEST_F(QuadBatchTest, TheQuadAfterAFullBatchIsDroppedUnlessItMayWrap) {
    const f32 aside[3] = {100.0f, 0.0f, 5.0f};
    for (int i = 0; i < 500; ++i) QuadBatch_AddQuad(nullptr, &plain, aside, 0, 0, 0, 255, 0.0f, unit, 0);
    const f32 ahead[3] = {0.0f, 0.0f, 5.0f};
    QuadBatch_AddQuad(nullptr, &plain, ahead, 255, 255, 255, 255, 0.0f, unit, 0);
    EXPECT_EQ(QuadBatch_GetCount(), 500u);
    EXPECT_EQ(At(Draw(), 320, 240), 0x006090u);
    QuadBatch_SetWrap(1);
    QuadBatch_AddQuad(nullptr, &plain, ahead, 255, 255, 255, 255, 0.0f, unit, 0);
    EXPECT_EQ(QuadBatch_GetCount(), 500u);
    EXPECT_EQ(At(Draw(), 320, 240), 0xFFFFFFu);
    // The request is for one add only.
    const f32 above[3] = {0.0f, 1.0f, 5.0f};
    QuadBatch_AddQuad(nullptr, &plain, above, 255, 0, 0, 255, 0.0f, unit, 0);
    EXPECT_EQ(At(Draw(), 320, 112), 0x006090u);
    QuadBatch_Clear();
    EXPECT_EQ(QuadBatch_GetCount(), 0u);
}

TEST_F(QuadBatchTest, QuadsOfAnotherCameraAreSkipped) {
    ViewCamera* first = Camera_Create(0, 0, 640, 480, 0.5f, 100.0f);
    ViewCamera* second = Camera_Create(0, 0, 640, 480, 0.5f, 100.0f);
    const f32 ahead[3] = {0.0f, 0.0f, 5.0f};
    for (int i = 0; i < 3; ++i) QuadBatch_AddQuad(first, &plain, ahead, 255, 0, 0, 255, 0.0f, unit, 0);
    for (int i = 0; i < 2; ++i) QuadBatch_AddQuad(second, &plain, ahead, 0, 255, 0, 255, 0.0f, unit, 0);
    QuadBatch_AddQuad(nullptr, &plain, ahead, 0, 0, 255, 255, 0.0f, unit, 0);
    SpyDevice* spy = InstallSpy();
    DrawFor(first);
    u32 triangles = 0;
    for (const auto& draw : spy->draws) triangles += draw.second;
    EXPECT_EQ(triangles, 8u);
    spy->Clear();
    DrawFor(second);
    triangles = 0;
    for (const auto& draw : spy->draws) triangles += draw.second;
    EXPECT_EQ(triangles, 6u);
    Camera_Destroy(first);
    Camera_Destroy(second);
}

TEST_F(QuadBatchTest, EachGroupOfStatesIsOneCallInKeyOrder) {
    // Four materials: three textures and one of them again with another
    // blend, which must not join its group. Their quads come interleaved.
    Sprite3d* smoke = Sprite3d_LoadSprite("Textures\\Smoke.png", "", 32, 2);
    Sprite3d* spark = Sprite3d_LoadSprite("Textures\\Spark.png", "", 16, 2);
    Sprite3d* flash = Sprite3d_LoadSprite("Textures\\Flash.png", "", 32, 2);
    Sprite3d* added = Sprite3d_Clone(smoke);
    added->dstBlend = 2;
    Sprite3d* materials[4] = {smoke, spark, flash, added};
    const f32 ahead[3] = {0.0f, 0.0f, 5.0f};
    for (int n = 1; n <= 4; ++n)
        for (int m = n - 1; m < 4; ++m)
            QuadBatch_AddQuad(nullptr, materials[m], ahead, 255, 255, 255, 255, 0.0f, unit, 0);
    // Material m has m + 1 quads; the groups come sorted by texture, then
    // by blend.
    std::sort(std::begin(materials), std::end(materials), [](const Sprite3d* a, const Sprite3d* b) {
        return a->raster != b->raster ? a->raster < b->raster : a->dstBlend < b->dstBlend;
    });
    const Sprite3d* order[4] = {smoke, spark, flash, added};
    std::vector<UINT> expected;
    for (const Sprite3d* m : materials)
        expected.push_back(2 * static_cast<UINT>(std::find(order, order + 4, m) - order + 1));
    SpyDevice* spy = InstallSpy();
    Draw();
    std::vector<UINT> drawn;
    for (const auto& draw : spy->draws) drawn.push_back(draw.second);
    EXPECT_EQ(drawn, expected);
    Sprite3d_FreeAll();
}

// Frame 4 of a 4-frame strip, one past its last, shows frame 0 whether the
// texture wraps or clamps (the batch draws with the addressing the frame's
// earlier drawing left): clamped, coordinates past the strip's end would
// show its last row instead.
TEST_F(QuadBatchTest, AFrameBeyondTheStripShowsFrameZero) {
    Sprite3d* flash = Sprite3d_LoadSprite("Textures\\Flash.png", "", 32, 4);
    ASSERT_EQ(flash->frameCount, 4);
    const f32 ahead[3] = {0.0f, 0.0f, 5.0f};
    for (const u32 addressing : {1u, 3u}) {  // wrap, clamp
        std::vector<u32> frames[3];
        const u32 shown[3] = {0, 4, 3};
        for (int i = 0; i < 3; ++i) {
            QuadBatch_AddQuad(nullptr, flash, ahead, 255, 255, 255, 255, 0.0f, unit, shown[i]);
            BeginFrame();
            RenderStateSet(RenderStateTextureAddressV, addressing);
            Camera_Render(view, Camera_GetWorld(), nullptr);
            frames[i] = EndFrame();
            QuadBatch_Clear();
        }
        EXPECT_TRUE(frames[0] == frames[1]) << "addressing " << addressing;
        EXPECT_FALSE(frames[0] == frames[2]) << "addressing " << addressing;
    }
    Sprite3d_FreeAll();
}

TEST_F(QuadBatchTest, CoincidentLineEndsAddNothing) {
    const f32 a[3] = {0.0f, 0.0f, 5.0f};
    const f32 width[2] = {0.5f, 0.5f};
    QuadBatch_AddLine(nullptr, &plain, a, a, width, 255, 255, 255, 255, 0);
    EXPECT_EQ(QuadBatch_GetCount(), 0u);
    // A line along the view axis has no width to show and draws nothing.
    const f32 far[3] = {0.0f, 0.0f, 9.0f};
    QuadBatch_AddLine(nullptr, &plain, a, far, width, 255, 255, 255, 255, 0);
    EXPECT_EQ(QuadBatch_GetCount(), 1u);
    EXPECT_EQ(At(Draw(), 320, 240), 0x006090u);
}

}  // namespace

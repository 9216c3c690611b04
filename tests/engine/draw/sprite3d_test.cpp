/*
 * Loads sprites from strip textures, queues them as quads and draws them on a spy device that
 * records the draw calls, then checks a line buffer by its counters. Sprites, loaded or cloned,
 * take blocks from one shared pool, so a pool count of 0 after a release or a refused load shows
 * that no block was kept. Quads and lines are queued first and go out when their draw function
 * runs between BeginFrame and EndFrame.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/blockpool.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/linebuffer.h"
#include "engine/draw/sprite3d.h"
#include "renderlib/driver/d3d8/spydevice.h"
#include "renderlib/src/texture.h"

namespace {

using Sprite3dTest = DrawTest;

TEST_F(Sprite3dTest, AStripOfFramesIsCutByTheFrameHeight) {
    // The flash is 32 x 128: four frames of 32.
    Sprite3d* sprite = Sprite3d_LoadSprite("Textures\\Flash.png", "", 32, 2);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frameCount, 4);
    // One frame's share of the strip, 32 / 128 = 0.25. The sprite's height stays that of the whole
    // texture, not of one frame.
    EXPECT_FLOAT_EQ(sprite->frameStep, 0.25f);
    EXPECT_FLOAT_EQ(sprite->width, 32.0f);
    EXPECT_FLOAT_EQ(sprite->height, 128.0f);
    EXPECT_EQ(sprite->cullMode, 3);
    Sprite3d_Release(sprite);
    EXPECT_EQ(BlockPool_Count(Sprite3d_GetPool()), 0u);
}

TEST_F(Sprite3dTest, StripsThatDoNotDivideAreRefused) {
    // 50 leaves a remainder (128 = 2 x 50 + 28), 0 cannot divide at all, and -32 divides evenly
    // but is negative. The pool is checked in each pass, so a refusal that kept its block is
    // pinned to its height.
    for (i32 height : {50, 0, -32}) {
        EXPECT_EQ(Sprite3d_LoadSprite("Textures\\Flash.png", "", height, 2), nullptr) << height;
        EXPECT_EQ(BlockPool_Count(Sprite3d_GetPool()), 0u);
    }
    EXPECT_EQ(Sprite3d_LoadSprite("Textures\\Missing.png", "", 32, 2), nullptr);
    EXPECT_EQ(BlockPool_Count(Sprite3d_GetPool()), 0u);
}

// Every load, one that fails too, is one trace line naming the texture.
TEST_F(Sprite3dTest, EachLoadIsTraced) {
    setenv("ORX_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    Sprite3d* sprite = Sprite3d_LoadSprite("Textures\\Flash.png", "", 32, 2);
    Sprite3d_LoadSprite("Textures\\Missing.png", "", 32, 2);
    // Fetching the text also ends the capture, and the variable is removed right after, so that
    // neither reaches into later tests.
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("ORX_TRACE");
    EXPECT_EQ(said, "Sprite3d_LoadSprite - Textures\\Flash.png\nSprite3d_LoadSprite - Textures\\Missing.png\n");
    Sprite3d_Release(sprite);
}

TEST_F(Sprite3dTest, TheBlendModeFixesTheStates) {
    struct Case {
        i32 mode;
        i16 src, dst, zWrite, zTest;
    };
    // Columns as in Case. Modes 0 and 3 differ in zTest alone, as do 5 and 6; 2 and 5 differ in
    // zWrite alone. Mode 9, outside the run 0 to 6, gets the same states as mode 4.
    const Case cases[] = {{0, 2, 2, 0, 1}, {1, 1, 4, 0, 1}, {2, 5, 6, 0, 1}, {3, 2, 2, 0, 0},
                          {4, 2, 1, 1, 1}, {5, 5, 6, 1, 1}, {6, 5, 6, 1, 0}, {9, 2, 1, 1, 1}};
    for (const Case& c : cases) {
        Sprite3d* sprite = Sprite3d_LoadSprite("Textures\\Spark.png", "", 16, c.mode);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->srcBlend, c.src) << c.mode;
        EXPECT_EQ(sprite->dstBlend, c.dst) << c.mode;
        EXPECT_EQ(sprite->zWrite, c.zWrite) << c.mode;
        EXPECT_EQ(sprite->zTest, c.zTest) << c.mode;
        Sprite3d_Release(sprite);
    }
}

TEST_F(Sprite3dTest, AClonedSpriteHoldsItsOwnTextureReference) {
    Sprite3d* sprite = Sprite3d_LoadSprite("Textures\\Spark.png", "", 16, 0);
    // Taken before the clone and compared relatively, so the test does not depend on how many
    // references a fresh load leaves.
    const i32 references = sprite->texture->refCount;
    Sprite3d* copy = Sprite3d_Clone(sprite);
    EXPECT_EQ(copy->texture, sprite->texture);
    EXPECT_EQ(sprite->texture->refCount, references + 1);
    Sprite3d_Release(copy);
    EXPECT_EQ(sprite->texture->refCount, references);
    // The original is still loaded here; freeing everything has to take it along, and sprite must
    // not be used afterwards.
    Sprite3d_FreeAll();
    EXPECT_EQ(BlockPool_Count(Sprite3d_GetPool()), 0u);
}

TEST_F(Sprite3dTest, AFrameTakesAtMost300SpriteQuads) {
    Sprite3d* sprite = Sprite3d_LoadSprite("Textures\\Spark.png", "", 16, 0);
    SpyDevice* spy = InstallSpy();
    const f32 at[3] = {0.0f, 0.0f, 5.0f};
    const u8 white[4] = {255, 255, 255, 255};
    // An axis along z has no right vector from z x axis: the fallback keeps
    // the quad drawable.
    const f32 up[3] = {0.0f, 0.0f, 1.0f};
    const f32 size[2] = {1.0f, 1.0f};
    int word;
    // One quad more than fits. The address of word must be the one given to Sprite3d_DrawLists
    // below. The single draw call then carries 600 triangles, 300 quads of two, so the last quad
    // was dropped.
    for (int i = 0; i < 301; ++i) Sprite3d_Draw(&word, sprite, at, white, up, 0.0f, size, 7);
    BeginFrame();
    Sprite3d_DrawLists(&word);
    EndFrame();
    ASSERT_EQ(spy->draws.size(), 1u);
    EXPECT_EQ(spy->draws[0].second, 600u);
    // The lists of the word are empty now; after a reset quads are taken again.
    spy->Clear();
    Sprite3d_Draw(&word, sprite, at, white, up, 0.0f, size, 0);
    // One quad is queued before the reset and one after it. The 2 triangles counted below are a
    // single quad, where two quads would give 4.
    Sprite3d_ResetFrame();
    Sprite3d_Draw(&word, sprite, at, white, up, 0.0f, size, 0);
    BeginFrame();
    Sprite3d_DrawLists(&word);
    EndFrame();
    ASSERT_EQ(spy->draws.size(), 1u);
    EXPECT_EQ(spy->draws[0].second, 2u);
    Sprite3d_Release(sprite);
}

TEST_F(Sprite3dTest, ALineBufferKeepsItsListsApart) {
    // Room for 2 depth-tested lines and 1 overlay line. Of the 3 and 2 added below the last of
    // each is dropped, and the counters count vertices, two a line: 4 and 2.
    LineBuffer* buffer = LineBuffer_Create(2, 1);
    ASSERT_NE(buffer, nullptr);
    const f32 a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
    const f32 red[4] = {255, 0, 0, 128};
    for (int i = 0; i < 3; ++i) LineBuffer_AddLine(buffer, a, b, red, nullptr, LINEBUFFER_DEPTH_TESTED);
    for (int i = 0; i < 2; ++i) LineBuffer_AddLine(buffer, a, b, nullptr, nullptr, 0);
    EXPECT_EQ(buffer->count, 4u);
    EXPECT_EQ(buffer->overlayCount, 2u);
    // The float colour is packed with alpha on top: 128 becomes 0x80, then red 0xFF, green and
    // blue 0. The end given no colour turns opaque white.
    EXPECT_EQ(buffer->vertices[0].colour, 0x80FF0000u);
    EXPECT_EQ(buffer->vertices[1].colour, 0xFFFFFFFFu);
    // Disabled, the lines stay for a later draw.
    LineBuffer_SetEnabled(buffer, 0);
    BeginFrame();
    LineBuffer_Draw(buffer);
    EndFrame();
    EXPECT_EQ(buffer->count, 4u);
    LineBuffer_SetEnabled(buffer, 1);
    BeginFrame();
    LineBuffer_Draw(buffer);
    EndFrame();
    EXPECT_EQ(buffer->count, 0u);
    EXPECT_EQ(buffer->overlayCount, 0u);
    LineBuffer_AddLine(buffer, a, b, nullptr, nullptr, 0);
    // Clearing empties the list without a draw.
    LineBuffer_Clear(buffer);
    EXPECT_EQ(buffer->overlayCount, 0u);
    LineBuffer_Destroy(buffer);
}

}  // namespace

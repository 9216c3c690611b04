#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "support/world_scene.h"

namespace {

struct ViewScene {
    Atomic* cube;
    u32 fog;
};

// Each view clears itself, then draws the cube, fogged when it asks.
void DrawCube(ViewCamera* camera, FrameNode*, void* user) {
    const auto* scene = static_cast<const ViewScene*>(user);
    Camera_Clear(camera, 1, 1);
    RenderStateSet(RenderStateFogEnable, scene->fog);
    scene->cube->renderCallBack(scene->cube);
    RenderStateSet(RenderStateFogEnable, 0);
}

class SplitScreenTest : public DrawTest {
protected:
    void TearDown() override {
        if (cube) {
            WorldRemoveAtomic(Camera_GetWorld(), cube);
            AtomicDestroy(cube);
        }
        scene.world = nullptr;
        scene.Finish();
        DrawTest::TearDown();
    }

    // A light of the type under its own node at the position, facing at.
    void AddLight(u32 type, Vector3d position, Vector3d at, u8 r, u8 g, u8 b) {
        FrameNode* place = FrameNode_Create(root);
        const Vector3d up = {0.0f, 1.0f, 0.0f};
        FrameNode_SetOrientation(place, &at, &up);
        FrameNode_SetPosition(place, &position);
        Light* light = Light_Create(place, type);
        Light_SetColour(light, r, g, b);
        Light_SetRadius(light, 8.0f);
        Light_SetOn(light, 1);
    }

    // One lit cube in the world, seen by four players' views, each with its
    // clear colour, fog and distance; the main camera draws the dividers and
    // labels over them. The frame's pixels: with viewport effects those of
    // the screen the picture is shown on.
    std::vector<u32> DrawFourViews(bool viewportEffects);

    WorldScene scene;
    Atomic* cube = nullptr;
    FrameNode* root = nullptr;
};

std::vector<u32> SplitScreenTest::DrawFourViews(bool viewportEffects) {
    // The scene has no meshes, only its lights: a dim ambient, a white
    // directional light from the upper left and a red point light below
    // right.
    const RGBA white = {255, 255, 255, 255};
    Geometry* geometry = scene.Cube(scene.Checker(0xE0E0E0, 0x8090A0), white, false);
    cube = AtomicCreate();
    AtomicSetGeometry(cube, geometry, 0);
    AtomicSetFrame(cube, WorldScene::Place(scene.NewFrame(), {0, 0, 0}, {1, 1, 0.3f}, 35));
    WorldAddAtomic(Camera_GetWorld(), cube);
    root = FrameNode_Create(FrameNode_Create(nullptr));
    AddLight(LIGHT_AMBIENT, {0, 0, 0}, {0, 0, 1}, 50, 50, 60);
    AddLight(LIGHT_DIRECTIONAL, {0, 0, 0}, {0.6f, -0.5f, 0.6f}, 230, 230, 210);
    AddLight(LIGHT_POINT, {-1.6f, -1.6f, -1.8f}, {0, 0, 1}, 255, 60, 30);

    struct View {
        f32 x, y;
        RGBA clear;
        u32 fog;  // 0xAARRGGBB
        f32 distance;
    };
    const View views[4] = {{0.0f, 0.0f, {40, 40, 70, 255}, 0, 5.0f},
                           {0.5f, 0.0f, {90, 60, 40, 255}, 0xFF5A3C28, 6.5f},
                           {0.0f, 0.5f, {30, 80, 50, 255}, 0xFF1E5032, 8.0f},
                           {0.5f, 0.5f, {150, 150, 160, 255}, 0xFF9696A0, 9.5f}};
    ViewCamera* cameras[4];
    FrameNode* eyes[4];
    ViewScene scenes[4];
    for (int i = 0; i < 4; ++i) {
        cameras[i] = Camera_CreateScaled(views[i].x, views[i].y, 0.5f, 0.5f, 0.5f, 14.0f);
        EXPECT_NE(cameras[i], nullptr);
        if (!cameras[i]) return {};
        cameras[i]->clearColour = views[i].clear;
        if (views[i].fog) Camera_SetFog(cameras[i], 1, views[i].fog, 3.0f, 0.0f);
        scenes[i] = {cube, views[i].fog ? 1u : 0u};
        Camera_SetPreRenderCallback(cameras[i], DrawCube, &scenes[i]);
        eyes[i] = FrameNode_Create(root);
        const Vector3d back = {0.0f, 0.0f, -views[i].distance};
        FrameNode_SetPosition(eyes[i], &back);
    }
    BitmapFont* font = Font_Load("PC_Font02", "PC");
    const Colour line = 0xFFFFFFFF;
    ImageQuad* divider = Image_Create(&line, 1, 1);

    BeginFrame();
    for (int i = 0; i < 4; ++i) Camera_Render(cameras[i], Camera_GetWorld(), eyes[i]);
    const f32 across[4] = {0.0f, 239.0f, 640.0f, 2.0f};
    const f32 down[4] = {319.0f, 0.0f, 2.0f, 480.0f};
    Image_Draw(divider, 0, across, 0);
    Image_Draw(divider, 0, down, 0);
    for (int i = 0; i < 4; ++i)
        Font_Printf(font, views[i].x * 640.0f + 10.0f, views[i].y * 480.0f + 26.0f, "Player %d", i + 1);
    std::vector<u32> pixels = viewportEffects ? EndShownFrame() : EndFrame();

    Font_Release(font);
    Image_Destroy(divider);
    for (ViewCamera* camera : cameras) Camera_Destroy(camera);
    return pixels;
}

TEST_F(SplitScreenTest, FourViewsMatchTheGoldenImage) {
    EXPECT_TRUE(MatchesGoldenImage("split_screen", DrawFourViews(false)));
}

// With viewport effects the frame is drawn into a 512 x 512 texture shown
// scaled on the screen: the views, the dividers and the labels land where
// they do without, each view cleared and drawn in its own quarter, the
// labels as large. The picture is softened by its scaling and the dividers,
// two pixels wide, move by up to a pixel: the frames are compared by the mean
// colour of 8 x 8 blocks, which a view drawn over another's quarter, a
// quarter not cleared or a label out of place or size changes by far more.
TEST_F(SplitScreenTest, FourViewsWithViewportEffectsLandWhereTheyDoWithout) {
    const std::vector<u32> plain = GoldenImagePixels("split_screen");
    ASSERT_EQ(plain.size(), std::size_t{Width} * Height);
    RestartWithViewportEffects(Width, Height, 512);
    const std::vector<u32> shown = DrawFourViews(true);
    ASSERT_EQ(shown.size(), plain.size());
    constexpr u32 kBlock = 8;
    u32 worst = 0, worstX = 0, worstY = 0;
    for (u32 by = 0; by < Height; by += kBlock)
        for (u32 bx = 0; bx < Width; bx += kBlock)
            for (u32 shift = 0; shift < 24; shift += 8) {
                i32 sum = 0;
                for (u32 y = by; y < by + kBlock; ++y)
                    for (u32 x = bx; x < bx + kBlock; ++x)
                        sum += static_cast<i32>(shown[y * Width + x] >> shift & 0xFF) -
                               static_cast<i32>(plain[y * Width + x] >> shift & 0xFF);
                const u32 difference = static_cast<u32>(std::abs(sum)) / (kBlock * kBlock);
                if (difference > worst) worst = difference, worstX = bx, worstY = by;
            }
    EXPECT_LE(worst, 48u) << "block at " << worstX << ", " << worstY;
}

}  // namespace

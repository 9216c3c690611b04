/*
 * Checks the camera module on the started engine that DrawTest provides: creating and refusing
 * viewports, the view window that field of view and aspect give, fog, projection to and from
 * screen points, and render states. Most tests create a camera, read its fields or those of the
 * renderer camera beneath it, and destroy it again. One test restarts the camera and font modules,
 * so that the main camera draws into a texture.
 */
#include <gtest/gtest.h>

#include "engine/core/blockpool.h"
#include "engine/core/engineflags.h"
#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/font.h"
#include "engine/objects/framenode.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/raster.h"

namespace {

using CameraTest = DrawTest;

TEST_F(CameraTest, ALowerHalfViewportKeepsTheFieldOfViewOfItsAspect) {
    ViewCamera* lower = Camera_CreateScaled(0.0f, 0.5f, 1.0f, 0.5f, 0.5f, 1000.0f);
    ViewCamera* wide = Camera_Create(0, 0, 640, 240, 0.5f, 1000.0f);
    ASSERT_NE(lower, nullptr);
    // The scaled rectangle is taken against the 640 x 480 screen: y = 0.5 * 480 = 240 and height =
    // 0.5 * 480 = 240, the same shape as the 640 x 240 camera it is compared with.
    EXPECT_EQ(lower->colourRaster->offsetY, 240);
    EXPECT_EQ(lower->colourRaster->offsetX, 0);
    EXPECT_EQ(lower->width, 640);
    EXPECT_EQ(lower->height, 240);
    EXPECT_FLOAT_EQ(lower->camera->viewWindow.x, wide->camera->viewWindow.x);
    EXPECT_FLOAT_EQ(lower->camera->viewWindow.y, wide->camera->viewWindow.y);
    // The stored aspect is height over width, and 0.75 is 480 / 640, the whole screen's, not the
    // viewport's own 240 / 640 = 0.375.
    EXPECT_FLOAT_EQ(lower->aspect, 0.75f);
    EXPECT_FLOAT_EQ(lower->fieldOfView, 0.5f);
    EXPECT_EQ(lower->clearColour.green, 96);
    Camera_Destroy(lower);
    Camera_Destroy(wide);
}

TEST_F(CameraTest, AViewportOutsideTheScreenIsRefused) {
    struct Case {
        i32 x, y, w, h;
    };
    // In turn: no width, a negative left edge, a right edge at 400 + 320 = 720 past 640, and a
    // bottom edge at 300 + 240 = 540 past 480.
    for (const Case& c : {Case{0, 0, 0, 240}, Case{-1, 0, 320, 240}, Case{400, 0, 320, 240}, Case{0, 300, 320, 240}})
        EXPECT_EQ(Camera_Create(c.x, c.y, c.w, c.h, 0.5f, 100.0f), nullptr) << c.x << " " << c.y;
    // A refused viewport must not leave a record behind in the pool.
    EXPECT_EQ(BlockPool_Count(Camera_GetPool()), 0u);
    // Edges that lie exactly on the screen's limits are still accepted.
    ViewCamera* whole = Camera_Create(0, 0, 640, 480, 0.5f, 100.0f);
    EXPECT_NE(whole, nullptr);
    Camera_Destroy(whole);
}

TEST_F(CameraTest, ANegativeAspectMirrorsTheView) {
    ViewCamera* camera = Camera_Create(0, 0, 320, 240, 0.5f, 100.0f);
    const f32 x = camera->camera->viewWindow.x;
    EXPECT_LT(x, 0.0f);
    // 3 / -4 gives -0.75. The size of the ratio is that of the 320 x 240 viewport, so only the
    // sign of the window's x changes.
    Camera_SetAspect(camera, -4.0f, 3.0f);
    EXPECT_FLOAT_EQ(camera->aspect, -0.75f);
    EXPECT_FLOAT_EQ(camera->camera->viewWindow.x, -x);
    Camera_SetFov(camera, 0.8f);
    EXPECT_FLOAT_EQ(Camera_GetFov(camera), 0.8f);
    EXPECT_GT(camera->camera->viewWindow.y, 0.5f * 0.5f);
    Camera_DestroyAndClear(&camera);
    EXPECT_EQ(camera, nullptr);
}

TEST_F(CameraTest, FogReachesTheRendererWithRedAndBlueExchanged) {
    ViewCamera* camera = Camera_Create(0, 0, 320, 240, 0.5f, 100.0f);
    Camera_SetFog(camera, 2, 0x80112233, 12.0f, 0.25f);
    // Alpha 80 and green 22 keep their places, while 11 and 33 change theirs.
    EXPECT_EQ(camera->fogColour, 0x80332211u);
    EXPECT_EQ(camera->fogType, 2u);
    EXPECT_FLOAT_EQ(camera->fogDensity, 0.25f);
    EXPECT_FLOAT_EQ(camera->camera->fogPlane, 12.0f);
    // Setting fog only marks it as pending; the next world render takes it up and clears the mark.
    EXPECT_EQ(camera->fogPending, 1u);
    Camera_RenderWorld(camera, Camera_GetWorld(), nullptr, 0);
    EXPECT_EQ(camera->fogPending, 0u);
    Camera_Destroy(camera);
}

TEST_F(CameraTest, PointsProjectOntoThe640By480Screen) {
    ViewCamera* camera = Camera_Create(0, 0, 640, 480, 0.5f, 100.0f);
    // Roots keep the world matrices the draw pass gives them: the nodes
    // hang under one.
    FrameNode* root = FrameNode_Create(nullptr);
    FrameNode* eye = FrameNode_Create(root);
    FrameNode* target = FrameNode_Create(root);
    const Vector3d ahead = {0.0f, 0.0f, 10.0f};
    FrameNode_SetPosition(target, &ahead);
    f32 out[3];
    const f32 none[3] = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(Camera_ProjectPoint(camera, target, eye, out, none), 1u);
    EXPECT_NEAR(out[0], 320.0f, 1e-3f);
    EXPECT_NEAR(out[1], 240.0f, 1e-3f);
    // The third value is a depth, not a screen coordinate: it comes out 0.1 above the target's
    // distance of 10.
    EXPECT_NEAR(out[2], 10.1f, 1e-4f);
    // Upwards is up the screen.
    const f32 up[3] = {0.0f, 1.0f, 0.0f};
    // The last argument offsets the projected point. Screen rows count down from the top, so a
    // higher point has a smaller y.
    ASSERT_EQ(Camera_ProjectPoint(camera, target, eye, out, up), 1u);
    EXPECT_LT(out[1], 240.0f);

    f32 start[3], end[3];
    const f32 centre[2] = {320.0f, 240.0f};
    Camera_GetPixelRay(camera, eye, start, end, centre);
    EXPECT_NEAR(start[0], 0.0f, 1e-5f);
    EXPECT_NEAR(start[2], 0.5f, 1e-5f);
    // The ray through the screen's centre runs straight ahead and ends at 100, the distance given
    // to Camera_Create.
    EXPECT_NEAR(end[2], 100.0f, 1e-3f);
    Camera_Destroy(camera);
}

TEST_F(CameraTest, ViewportEffectsDrawIntoATextureShownOnTheScreen) {
    // Started again as the program starts: cameras, then fonts.
    Font_Shutdown();
    Camera_Shutdown();
    // The flag is raised only around Camera_Init, which is where it decides the kind of raster the
    // main camera gets.
    EngineFlags_Set(ENGINEFLAG_VIEWPORTEFFECTS, 1);
    Camera_Init(512, 512);
    EngineFlags_Set(ENGINEFLAG_VIEWPORTEFFECTS, 0);
    Font_Init(512, 512);
    ViewCamera* main = Camera_GetMainCamera();
    ASSERT_NE(main->camera, nullptr);
    EXPECT_EQ(main->colourRaster->type, RasterTypeCameraTexture);
    EXPECT_EQ(main->colourRaster->width, 512);
    // A full-screen view covers the whole texture.
    ViewCamera* view = Camera_CreateScaled(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 100.0f);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width, 512);
    EXPECT_EQ(view->height, 512);
    BeginFrame();
    // The update that BeginFrame opened is closed before the picture is shown.
    Camera_BeginMain(0);
    Camera_ShowMain();
    Camera_Destroy(view);
}

// A render state set through the camera module reaches the renderer.
TEST_F(CameraTest, ARenderStateReachesTheRenderer) {
    BeginFrame();
    for (const std::uintptr_t on : {std::uintptr_t{1}, std::uintptr_t{0}}) {
        Camera_SetRenderState(RenderStateZWriteEnable, static_cast<u32>(on));
        // 99 is neither tested value, so a getter that left it untouched would be noticed.
        std::uintptr_t value = 99;
        ASSERT_TRUE(RenderStateGet(RenderStateZWriteEnable, &value));
        EXPECT_EQ(value, on);
    }
    EndFrame();
}

}  // namespace

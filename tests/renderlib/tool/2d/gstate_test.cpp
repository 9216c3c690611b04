#include <cmath>

#include "toolkitfixture.h"

namespace {

using GState2dTest = Toolkit2dTest;

// The pixel (x right, y down from the top) where a 2D point lands, through
// the combined matrix and the camera's perspective view.
Xy Project(Camera* camera, f32 x, f32 y) {
    Vector3 point = {x, y, Device2dGetLayerDepth()};
    VectorTransformPoints(&point, &point, 1, GState2dGetMatrix());
    const f32 u = 0.5f - 0.5f * point.x / (camera->viewWindow.x * point.z);
    const f32 v = 0.5f - 0.5f * point.y / (camera->viewWindow.y * point.z);
    return {u * 320.0f, v * 240.0f};
}

TEST_F(GState2dTest, TheMetricSpansTheViewWithYUpwards) {
    struct Case {
        f32 x, y;
        Xy pixel;
    };
    // 640 x 480 units on 320 x 240 pixels: two units a pixel.
    Device2dSetMetric(0, 0, 640, 480);
    const Case cases[] = {{0, 0, {0, 240}}, {640, 480, {320, 0}}, {320, 240, {160, 120}}, {64, 48, {32, 216}}};
    for (const Case& c : cases) {
        const Xy pixel = Project(camera, c.x, c.y);
        EXPECT_NEAR(pixel.x, c.pixel.x, 1e-3f) << c.x << ", " << c.y;
        EXPECT_NEAR(pixel.y, c.pixel.y, 1e-3f) << c.x << ", " << c.y;
    }
    // A metric that starts elsewhere puts its start on the corner.
    Device2dSetMetric(100, 50, 320, 240);
    const Xy corner = Project(camera, 100, 50);
    EXPECT_NEAR(corner.x, 0.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 240.0f, 1e-3f);
}

TEST_F(GState2dTest, TransformsApplyBeforeTheCurrentOneAndStackThirtyTwoDeep) {
    CTM2dTranslate(100, 10);
    CTM2dScale(2, 3);
    // (5, 5) is scaled, then moved.
    Xy pixel = Project(camera, 5, 5);
    EXPECT_NEAR(pixel.x, 110.0f, 1e-3f);
    EXPECT_NEAR(pixel.y, 240.0f - 25.0f, 1e-3f);
    CTM2dPush();
    CTM2dIdentity();
    pixel = Project(camera, 5, 5);
    EXPECT_NEAR(pixel.x, 5.0f, 1e-3f);
    CTM2dPop();
    pixel = Project(camera, 5, 5);
    EXPECT_NEAR(pixel.x, 110.0f, 1e-3f);

    for (int i = 0; i < 40; ++i) CTM2dPush();
    EXPECT_EQ(CTM2dGetLevel(), CTM2dStackSize - 1);
    for (int i = 0; i < 40; ++i) CTM2dPop();
    EXPECT_EQ(CTM2dGetLevel(), 0);
}

TEST_F(GState2dTest, FlatnessAndPixelHeightFollowTheDevicePixel) {
    // One unit a pixel: half a pixel squared.
    EXPECT_NEAR(Device2dGetFlatness(), 0.25f, 1e-5f);
    EXPECT_NEAR(Device2dGetPixelStep(), 1.0f, 1e-5f);
    Device2dSetMetric(0, 0, 640, 480);
    EXPECT_NEAR(Device2dGetFlatness(), 1.0f, 1e-5f);
    EXPECT_NEAR(Device2dGetPixelStep(), 2.0f, 1e-5f);
    CTM2dScale(4, 4);
    EXPECT_NEAR(Device2dGetFlatness(), 1.0f / 16.0f, 1e-6f);
    EXPECT_NEAR(Device2dGetPixelStep(), 0.5f, 1e-5f);
}

TEST_F(GState2dTest, TheCameraKeepsDrawingThroughTheToolkitsHook) {
    const CameraBeginUpdateFunction hook = camera->beginUpdate;
    // Setting the same camera again keeps one hook in the chain.
    EXPECT_EQ(Device2dSetCamera(camera), 1);
    EXPECT_EQ(camera->beginUpdate, hook);
    Begin();
    End();
    EXPECT_EQ(Device2dGetCamera(), camera);

    // No camera clears the target; a camera without a raster changes nothing.
    Camera* bare = MakeCamera(nullptr, nullptr);
    EXPECT_EQ(Device2dSetCamera(bare), 0);
    EXPECT_EQ(Device2dGetCamera(), camera);
    EXPECT_EQ(Device2dSetCamera(nullptr), 0);
    EXPECT_EQ(Device2dGetCamera(), nullptr);
}

}  // namespace

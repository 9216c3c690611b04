// The driver's tests of a sphere or a box lying wholly inside a camera's
// view: what passes them is drawn without clipping.
#include <gtest/gtest.h>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/camerafrustum.h"

namespace {

// A parallel camera at the origin looking along z: its view is the box
// x, y in [-1, 1], z in [1, 10].
Camera ParallelCamera() {
    Camera camera{};
    camera.projectionType = CameraParallel;
    camera.viewWindow = {1.0f, 1.0f};
    camera.nearPlane = 1.0f;
    camera.farPlane = 10.0f;
    Matrix world{};
    world.right = {1.0f, 0.0f, 0.0f};
    world.up = {0.0f, 1.0f, 0.0f};
    world.at = {0.0f, 0.0f, 1.0f};
    CameraUpdateFrustum(&camera, &world);
    return camera;
}

TEST(FullyInsideFrustum, ASphereInsideEveryPlane) {
    const Camera camera = ParallelCamera();
    struct Case {
        Sphere sphere;
        i32 inside;
    } cases[] = {
        {{{0.0f, 0.0f, 5.0f}, 0.5f}, 1},
        {{{0.0f, 0.0f, 5.0f}, 0.99f}, 1},
        {{{0.0f, 0.0f, 5.0f}, 1.01f}, 0},   // over the sides
        {{{0.6f, 0.0f, 5.0f}, 0.5f}, 0},    // over the right
        {{{0.0f, -0.6f, 5.0f}, 0.5f}, 0},   // under the bottom
        {{{0.0f, 0.0f, 1.3f}, 0.5f}, 0},    // before the near plane
        {{{0.0f, 0.0f, 9.7f}, 0.5f}, 0},    // beyond the far plane
        {{{0.0f, 0.0f, 20.0f}, 0.5f}, 0},   // wholly outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3D8CameraIsSphereFullyInsideFrustum(&camera, &c.sphere), c.inside)
            << c.sphere.center.x << " " << c.sphere.center.y << " " << c.sphere.center.z << " r " << c.sphere.radius;
}

TEST(FullyInsideFrustum, ABoxWhoseEveryCornerIsInside) {
    const Camera camera = ParallelCamera();
    struct Case {
        BBox box;  // sup, inf
        i32 inside;
    } cases[] = {
        {{{0.5f, 0.5f, 3.0f}, {-0.5f, -0.5f, 2.0f}}, 1},
        {{{0.9f, 0.9f, 9.9f}, {-0.9f, -0.9f, 1.1f}}, 1},
        {{{1.5f, 0.5f, 3.0f}, {0.5f, -0.5f, 2.0f}}, 0},    // over the right
        {{{0.5f, 0.5f, 3.0f}, {-1.5f, -0.5f, 2.0f}}, 0},   // over the left
        {{{0.5f, 1.2f, 3.0f}, {-0.5f, 0.5f, 2.0f}}, 0},    // over the top
        {{{0.5f, 0.5f, 3.0f}, {-0.5f, -1.2f, 2.0f}}, 0},   // under the bottom
        {{{0.5f, 0.5f, 3.0f}, {-0.5f, -0.5f, 0.5f}}, 0},   // before the near plane
        {{{0.5f, 0.5f, 11.0f}, {-0.5f, -0.5f, 9.0f}}, 0},  // beyond the far plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(D3D8CameraIsBBoxFullyInsideFrustum(&camera, &c.box), c.inside)
            << c.box.inf.x << ".." << c.box.sup.x << " " << c.box.inf.y << ".." << c.box.sup.y << " "
            << c.box.inf.z << ".." << c.box.sup.z;
}

}  // namespace

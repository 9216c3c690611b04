/*
 * Runs cameras on a started engine whose begin-update, end-update and clear slots are replaced by
 * recorders. The engine calls those recorders as plain function pointers, so the tests talk to
 * them through one shared record: they set the result the device will return and then read back
 * the slots, camera, colour and mode it was given. The fixture renews that record for each test
 * and owns the cameras and frames it makes. The remaining tests need no device answer and compare
 * depth mapping, frustum planes and view matrix with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "renderlib/src/camera.h"
#include "startedengine.h"

namespace {

// What the replaced slots saw, plus the result they are to give back. The slots vector keeps the
// order of the calls, while camera, colour and mode hold just the latest one.
struct DeviceCalls {
    std::vector<i32> slots;
    Camera* camera = nullptr;
    RGBA colour{};
    i32 mode = 0;
    i32 result = 1;
};

DeviceCalls device;

i32 BeginUpdate(void*, void* inOut, i32) {
    device.slots.push_back(StdFuncCameraBeginUpdate);
    device.camera = static_cast<Camera*>(inOut);
    return device.result;
}

i32 EndUpdate(void*, void* inOut, i32) {
    device.slots.push_back(StdFuncCameraEndUpdate);
    device.camera = static_cast<Camera*>(inOut);
    return device.result;
}

// Clear gets its arguments differently from the two update slots: the camera arrives in the first
// pointer and the colour in the second, where begin and end update find the camera.
i32 Clear(void* out, void* inOut, i32 mode) {
    device.slots.push_back(StdFuncCameraClear);
    device.camera = static_cast<Camera*>(out);
    device.colour = *static_cast<RGBA*>(inOut);
    device.mode = mode;
    return device.result;
}

// Counters raised by the camera plugin's constructor and destructor, both set back to zero in
// SetUp.
int constructed = 0;
int destroyed = 0;

void* Construct(void* object, i32, i32) {
    ++constructed;
    return object;
}

void* Destruct(void* object, i32, i32) {
    ++destroyed;
    return object;
}

class Cameras : public StartedEngine {
protected:
    void SetUp() override {
        // The base class has to go first, since the slots written below belong to the engine
        // instance it brings up.
        StartedEngine::SetUp();
        device = DeviceCalls{};
        constructed = destroyed = 0;
        DeviceStandardFunction* slots = engineInstance->stdFunc.function;
        slots[StdFuncCameraBeginUpdate] = BeginUpdate;
        slots[StdFuncCameraEndUpdate] = EndUpdate;
        slots[StdFuncCameraClear] = Clear;
    }
    void TearDown() override {
        // Cameras go before the frames they hang on, and both before the engine is taken down.
        for (Camera* camera : cameras_) CameraDestroy(camera);
        for (Frame* frame : frames_) FrameDestroy(frame);
        StartedEngine::TearDown();
    }
    void RegisterPlugins() override { CameraRegisterPlugin(8, 0x7123, Construct, Destruct, nullptr); }

    Camera* Make() {
        Camera* camera = CameraCreate();
        EXPECT_NE(camera, nullptr);
        // From here the fixture destroys the camera. A test that destroys it itself must also
        // clear cameras_, or TearDown would destroy it a second time.
        cameras_.push_back(camera);
        return camera;
    }
    // A camera on a frame at the origin looking along +z, clip range 1 to 10.
    Camera* MakeOnFrame() {
        Camera* camera = Make();
        Frame* frame = FrameCreate();
        frames_.push_back(frame);
        ObjectHasFrameSetFrame(&camera->object, frame);
        CameraSetNearClipPlane(camera, 1.0f);
        CameraSetFarClipPlane(camera, 10.0f);
        // Setting the frame and the clip planes does not by itself guarantee current frustum
        // planes; the sync brings them up to date, so tests can read them as soon as this returns.
        FrameSyncDirty();
        return camera;
    }

    std::vector<Camera*> cameras_;
    std::vector<Frame*> frames_;
};

// The plane normals point out of the frustum, so a point is inside while its dot product with each
// normal stays below that plane's distance; a point exactly on a plane counts as outside. For the
// right plane {s, 0, -s} at distance 0, the point (4, 0, 5) gives -s and is inside, while (6, 0,
// 5) gives +s and is outside.
bool Inside(const Camera* camera, Vector3 p) {
    for (const FrustumPlane& plane : camera->frustumPlanes)
        if (plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z >= plane.distance) return false;
    return true;
}

void ExpectPlane(const FrustumPlane& plane, Vector3 normal, f32 distance, const char* name) {
    EXPECT_NEAR(plane.normal.x, normal.x, 2e-3f) << name;
    EXPECT_NEAR(plane.normal.y, normal.y, 2e-3f) << name;
    EXPECT_NEAR(plane.normal.z, normal.z, 2e-3f) << name;
    EXPECT_NEAR(plane.distance, distance, 2e-3f) << name;
}

TEST_F(Cameras, ANewCameraHasTheDefaults) {
    Camera* camera = Make();
    EXPECT_EQ(camera->object.type, CameraObjectType);
    EXPECT_EQ(camera->projectionType, CameraPerspective);
    EXPECT_EQ(camera->nearPlane, 0.05f);
    EXPECT_EQ(camera->farPlane, 10.0f);
    EXPECT_EQ(camera->fogPlane, 5.0f);
    EXPECT_EQ(camera->viewWindow.x, 1.0f);
    EXPECT_EQ(camera->viewWindow.y, 1.0f);
    EXPECT_EQ(camera->recipViewWindow.x, 1.0f);
    EXPECT_EQ(camera->viewOffset.x, 0.0f);
    EXPECT_EQ(camera->frameBuffer, nullptr);
    EXPECT_EQ(camera->zBuffer, nullptr);
    EXPECT_EQ(camera->viewMatrix.flags, 0u);
    EXPECT_EQ(camera->object.frame, nullptr);
    EXPECT_EQ(constructed, 1);
    CameraDestroy(camera);
    cameras_.clear();
    // The destructor count can be checked only because the test destroys the camera itself instead
    // of leaving it to TearDown.
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Cameras, OnlyPerspectiveAndParallelProjections) {
    Camera* camera = Make();
    // A refused value returns null, records an error and leaves the earlier projection in place.
    // TakeError is called on each pass, so the final check for no error sees only what the valid
    // call left.
    for (i32 bad : {0, 3}) {
        EXPECT_EQ(CameraSetProjection(camera, bad), nullptr);
        EXPECT_EQ(TakeError(), CoreError(ErrInvalidEnum));
        EXPECT_EQ(camera->projectionType, CameraPerspective);
    }
    EXPECT_EQ(CameraSetProjection(camera, CameraParallel), camera);
    EXPECT_EQ(camera->projectionType, CameraParallel);
    EXPECT_EQ(TakeError(), NoError);
}

TEST_F(Cameras, DepthMappingOfTheClipRange) {
    Camera* camera = Make();
    CameraSetNearClipPlane(camera, 1.0f);
    CameraSetFarClipPlane(camera, 10.0f);
    // The device's z range 0 to 1, inset by 0.0001 at each end.
    const f32 perspective = 0.9998f / (0.1f - 1.0f);
    // Perspective depth is zShift + zScale / z. Here the scale is about -1.11089 and the shift
    // about 1.11099, so z = 1 maps to 0.0001 and z = 10 to 0.9999.
    EXPECT_NEAR(camera->zScale, perspective, 1e-5f);
    EXPECT_NEAR(camera->zShift, (1.0f - 1.1f * perspective) * 0.5f, 1e-5f);
    CameraSetProjection(camera, CameraParallel);
    const f32 parallel = 0.9998f / 9.0f;
    // Parallel depth is linear, zShift + zScale * z. With a scale of about 0.11109 and a shift of
    // about -0.11099, z = 1 again maps to 0.0001 and z = 10 to 0.9999.
    EXPECT_NEAR(camera->zScale, parallel, 1e-6f);
    EXPECT_NEAR(camera->zShift, (1.0f - 11.0f * parallel) * 0.5f, 1e-6f);
    // Equal planes have no mapping: the last one stays.
    CameraSetNearClipPlane(camera, 10.0f);
    // The near plane itself is stored even though it now equals the far one; only the mapping,
    // which would divide by zero, is left as it was.
    EXPECT_EQ(camera->nearPlane, 10.0f);
    EXPECT_NEAR(camera->zScale, parallel, 1e-6f);
    EXPECT_TRUE(std::isfinite(camera->zShift));
}

TEST_F(Cameras, PerspectiveFrustumFromTheFrame) {
    Camera* camera = MakeOnFrame();
    // With a view window of 1 the frustum is as wide to each side as it is deep, so its side
    // planes lie at 45 degrees and their normals have two components of 1/sqrt(2).
    const f32 s = 1.0f / std::sqrt(2.0f);
    ExpectPlane(camera->frustumPlanes[FrustumFar], {0, 0, 1}, 10.0f, "far");
    ExpectPlane(camera->frustumPlanes[FrustumNear], {0, 0, -1}, -1.0f, "near");
    ExpectPlane(camera->frustumPlanes[FrustumLeft], {-s, 0, -s}, 0.0f, "left");
    ExpectPlane(camera->frustumPlanes[FrustumTop], {0, s, -s}, 0.0f, "top");
    ExpectPlane(camera->frustumPlanes[FrustumRight], {s, 0, -s}, 0.0f, "right");
    ExpectPlane(camera->frustumPlanes[FrustumBottom], {0, -s, -s}, 0.0f, "bottom");
    const FrustumPlane& left = camera->frustumPlanes[FrustumLeft];
    // The closest flags follow the sign of the normal's components: 0 for the negative x and z of
    // the left plane, 1 for the positive y of the top plane.
    EXPECT_EQ(left.closestX, 0);
    EXPECT_EQ(left.closestZ, 0);
    EXPECT_EQ(camera->frustumPlanes[FrustumTop].closestY, 1);
    // The box is set by the far end, where the half width at depth 10 is 10; its lowest z is the
    // near plane.
    EXPECT_NEAR(camera->frustumBoundBox.sup.x, 10.0f, 1e-4f);
    EXPECT_NEAR(camera->frustumBoundBox.inf.y, -10.0f, 1e-4f);
    EXPECT_NEAR(camera->frustumBoundBox.inf.z, 1.0f, 1e-4f);

    struct Point {
        Vector3 p;
        bool inside;
    };
    const Point points[] = {{{0, 0, 5}, true},   {{0, 0, 0.5f}, false}, {{0, 0, 11}, false}, {{4, 0, 5}, true},
                            {{6, 0, 5}, false},  {{-6, 0, 5}, false},   {{0, 5.5f, 5}, false}, {{0, -4, 5}, true}};
    for (const Point& point : points)
        EXPECT_EQ(Inside(camera, point.p), point.inside) << point.p.x << "," << point.p.y << "," << point.p.z;

    // The camera's view matrix takes its position to depth 0.
    const Matrix& view = camera->viewMatrix;
    EXPECT_NEAR(view.pos.z, 0.0f, 1e-6f);
    EXPECT_NEAR(view.at.z, 1.0f, 1e-6f);
}

TEST_F(Cameras, AMovedFrameMovesTheFrustumAtTheNextUpdate) {
    Camera* camera = MakeOnFrame();
    const Vector3 forward = {0, 0, 5};
    MatrixTranslate(&camera->object.frame->modelling, &forward, CombinePostConcat);
    // This marks the frame as changed but computes nothing for the camera; beginning an update is
    // what rebuilds the planes. The far distance then goes from 10 to 10 + 5 = 15.
    FrameUpdateObjects(camera->object.frame);
    EXPECT_NEAR(camera->frustumPlanes[FrustumFar].distance, 10.0f, 1e-4f) << "not before the update";
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    EXPECT_NEAR(camera->frustumPlanes[FrustumFar].distance, 15.0f, 1e-4f);
    EXPECT_NEAR(camera->viewMatrix.pos.z, -5.0f, 1e-5f);
    CameraEndUpdate(camera);
}

TEST_F(Cameras, ParallelFrustumIsABox) {
    Camera* camera = MakeOnFrame();
    CameraSetProjection(camera, CameraParallel);
    const Vector2 window = {2.0f, 1.0f};
    CameraSetViewWindow(camera, &window);
    EXPECT_EQ(camera->recipViewWindow.x, 0.5f);
    // No update is begun in this test, so the sync has to carry the new projection and window into
    // the planes.
    FrameSyncDirty();
    ExpectPlane(camera->frustumPlanes[FrustumLeft], {-1, 0, 0}, 2.0f, "left");
    ExpectPlane(camera->frustumPlanes[FrustumRight], {1, 0, 0}, 2.0f, "right");
    ExpectPlane(camera->frustumPlanes[FrustumTop], {0, 1, 0}, 1.0f, "top");
    ExpectPlane(camera->frustumPlanes[FrustumBottom], {0, -1, 0}, 1.0f, "bottom");
    ExpectPlane(camera->frustumPlanes[FrustumFar], {0, 0, 1}, 10.0f, "far");
    // In a parallel view the window gives the half extents directly, 2 by 1 at any depth, so x =
    // 1.9 is inside even at z = 9 and x = 2.1 is outside.
    EXPECT_TRUE(Inside(camera, {1.9f, 0.9f, 9.0f}));
    EXPECT_FALSE(Inside(camera, {2.1f, 0.0f, 5.0f}));
}

TEST_F(Cameras, UpdatesGoThroughTheDevice) {
    Camera* camera = Make();
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    EXPECT_EQ(engineInstance->curCamera, camera);
    EXPECT_EQ(device.camera, camera);
    ASSERT_EQ(CameraEndUpdate(camera), camera);
    EXPECT_EQ(engineInstance->curCamera, nullptr);
    EXPECT_EQ(device.slots, (std::vector<i32>{StdFuncCameraBeginUpdate, StdFuncCameraEndUpdate}));

    device.result = 0;
    EXPECT_EQ(CameraBeginUpdate(camera), nullptr);
    EXPECT_EQ(engineInstance->curCamera, nullptr) << "a failed begin leaves no update open";
    device.result = 1;
    CameraBeginUpdate(camera);
    device.result = 0;
    EXPECT_EQ(CameraEndUpdate(camera), nullptr);
    EXPECT_EQ(engineInstance->curCamera, camera) << "a failed end keeps the camera";
    device.result = 1;
    // The failed end left the update open, so it is closed properly before the fixture destroys
    // the camera.
    CameraEndUpdate(camera);
}

TEST_F(Cameras, ClearHandsColourAndModeToTheDevice) {
    Camera* camera = Make();
    const RGBA colour = {10, 20, 30, 40};
    ASSERT_EQ(CameraClear(camera, &colour, CameraClearImage | CameraClearZ), camera);
    EXPECT_EQ(device.camera, camera);
    EXPECT_EQ(device.colour.green, 20);
    EXPECT_EQ(device.colour.alpha, 40);
    // The two clear flags reach the device combined, with their bits unchanged.
    EXPECT_EQ(device.mode, 3);
    device.result = 0;
    EXPECT_EQ(CameraClear(camera, &colour, CameraClearImage), nullptr);
}

TEST_F(Cameras, ACameraLeavesItsFrameWhenDestroyed) {
    Camera* camera = MakeOnFrame();
    Frame* frame = camera->object.frame;
    CameraDestroy(camera);
    cameras_.clear();
    // Destroying the camera must unlink it from the frame's object list, as the frame lives on
    // until TearDown and would otherwise hold a link to freed memory.
    EXPECT_TRUE(LLLinkIsEmpty(&frame->objectList));
}

}  // namespace

#pragma once
// Cameras: frame-attached objects that render into a frame-buffer raster.
// A camera keeps its projection, view window and offset, clip distances, the
// view matrix and the frustum (planes, corners, bounding box), brought up to
// date whenever its frame moves. Begin- and end-update bracket the drawing
// of a frame through the device.
#include "base/types.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/bbox.h"
#include "renderlib/src/plcore/color.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/plugin.h"
#include "renderlib/src/plcore/vector.h"

struct Raster;
struct Camera;

constexpr u8 CameraObjectType = 4;

enum CameraProjection : i32 {
    CameraPerspective = 1,
    CameraParallel = 2,
};

// Clear modes; further bits are the device's.
enum : i32 {
    CameraClearImage = 0x1,
    CameraClearZ = 0x2,
    CameraClearStencil = 0x4,
};

using CameraBeginUpdateFunction = Camera* (*)(Camera* camera);
using CameraEndUpdateFunction = Camera* (*)(Camera* camera);

// A point p is inside the plane when normal . p < distance. The selectors are
// 1 where the normal's component is not negative: they pick the box corner
// that lies furthest along the normal.
struct FrustumPlane {
    Vector3 normal;
    f32 distance;
    u8 closestX;
    u8 closestY;
    u8 closestZ;
    u8 pad;
};

enum : i32 {
    FrustumFar = 0,
    FrustumNear = 1,
    FrustumLeft = 2,    // towards -right
    FrustumTop = 3,     // towards +up
    FrustumRight = 4,   // towards +right
    FrustumBottom = 5,  // towards -up
    FrustumPlaneCount = 6,
};

struct Camera {
    ObjectHasFrame object;
    i32 projectionType;
    CameraBeginUpdateFunction beginUpdate;
    CameraEndUpdateFunction endUpdate;
    Matrix viewMatrix;
    Raster* frameBuffer;
    Raster* zBuffer;
    Vector2 viewWindow;       // half sizes at distance 1
    Vector2 recipViewWindow;
    Vector2 viewOffset;
    f32 nearPlane;
    f32 farPlane;
    f32 fogPlane;
    f32 zScale;  // device depth mapping
    f32 zShift;
    FrustumPlane frustumPlanes[FrustumPlaneCount];
    BBox frustumBoundBox;
    Vector3 frustumCorners[8];  // 0-3 on the near plane, 4-7 on the far plane
};

struct CameraGlobals {
    FreeList* cameraFreeList;
};

Camera* CameraCreate();
i32 CameraDestroy(Camera* camera);

Camera* CameraBeginUpdate(Camera* camera);
Camera* CameraEndUpdate(Camera* camera);
// Mode: CameraClearImage with the colour, CameraClearZ, or both.
Camera* CameraClear(Camera* camera, const RGBA* colour, i32 clearMode);

Camera* CameraSetNearClipPlane(Camera* camera, f32 distance);
Camera* CameraSetFarClipPlane(Camera* camera, f32 distance);
// Null for a type other than perspective or parallel (0x80000003).
// The game does not call it; part of the library's interface.
Camera* CameraSetProjection(Camera* camera, i32 projection);
Camera* CameraSetViewWindow(Camera* camera, const Vector2* viewWindow);

i32 CameraRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                         PluginObjectDestructor destructCB, PluginObjectCopy copyCB);

void* CameraModuleOpen(void* instance, i32 offset, i32 size);
void* CameraModuleClose(void* instance, i32 offset, i32 size);

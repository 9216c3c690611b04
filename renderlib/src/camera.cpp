/*
 * Creates cameras from a free list held in the engine instance, keeps their projection settings
 * and passes begin, end and clear on to the device's standard functions. The setters store a value
 * and mark the camera's frame as changed; the view matrix and frustum follow later, when syncing
 * the frame reaches CameraSync. The depth mapping needs no frame, so it is recomputed at once.
 * Cameras can be created only while the module is open.
 */
#include "renderlib/src/camera.h"

#include <cmath>
#include <cstring>

#include "renderlib/src/camerafrustum.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr i32 CameraAlignment = 16;

PluginRegistry cameraRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Camera)));
FreeListCreateParams cameraFreeListParams = {4, 1};
FreeList cameraFreeListDescriptor;

i32 cameraModuleOffset = -1;
i32 cameraModuleOpenCount = 0;

FreeList* Cameras() { return EngineModuleGlobals<CameraGlobals>(cameraModuleOffset)->cameraFreeList; }

// The depth mapping of the device's screen z range onto the clip range. A
// range with no finite mapping (equal planes, a perspective plane at 0)
// keeps the last one.
void UpdateZScaleAndShift(Camera* camera) {
    // Solves zScale * b + zShift = n at the near plane and zScale * a + zShift = f at the far
    // plane. Perspective works on 1/z, which is linear across the screen. With a device range of 0
    // to 1 and planes at 0.05 and 10, b = 20 and a = 0.1, giving a scale of about -0.05024 and a
    // shift of about 1.00492.
    const f32 nearZ = engineInstance->device.zBufferNear;
    const f32 farZ = engineInstance->device.zBufferFar;
    const f32 inset = (farZ - nearZ) * 0.0001f;
    const f32 n = nearZ + inset;
    const f32 f = farZ - inset;
    f32 a, b;
    if (camera->projectionType == CameraPerspective) {
        a = 1.0f / camera->farPlane;
        b = 1.0f / camera->nearPlane;
    } else {
        a = camera->farPlane;
        b = camera->nearPlane;
    }
    const f32 zScale = (f - n) / (a - b);
    const f32 zShift = (f + n - (b + a) * zScale) * 0.5f;
    // Both values need the test: a perspective near plane at 0 makes b infinite, which gives a
    // finite zScale of -0 but a NaN zShift.
    if (!std::isfinite(zScale) || !std::isfinite(zShift)) return;
    camera->zScale = zScale;
    camera->zShift = zShift;
}

void MarkFrameChanged(Camera* camera) {
    if (camera->object.frame) FrameUpdateObjects(camera->object.frame);
}

ObjectHasFrame* CameraSync(ObjectHasFrame* object) {
    auto* camera = reinterpret_cast<Camera*>(object);
    // Without a frame there is no world matrix, so the view matrix and frustum keep their old
    // contents.
    if (camera->object.frame) CameraUpdateFrustum(camera, FrameGetLTM(camera->object.frame));
    return object;
}

Camera* DefaultBeginUpdate(Camera* camera) {
    // Set before the device call, so that the camera is already current when drawing begins. Dirty
    // frames are synced first so that the device gets an up-to-date view matrix.
    engineInstance->curCamera = camera;
    FrameSyncDirty();
    if (!engineInstance->stdFunc.function[StdFuncCameraBeginUpdate](nullptr, camera, 0)) {
        // A failed begin leaves no update in progress.
        engineInstance->curCamera = nullptr;
        return nullptr;
    }
    return camera;
}

Camera* DefaultEndUpdate(Camera* camera) {
    if (!engineInstance->stdFunc.function[StdFuncCameraEndUpdate](nullptr, camera, 0)) return nullptr;
    engineInstance->curCamera = nullptr;
    return camera;
}

}  // namespace

Camera* CameraCreate() {
    // Until the module is opened the offset is -1 and Cameras() would read outside the module's
    // globals.
    if (cameraModuleOpenCount == 0) return nullptr;
    auto* camera = static_cast<Camera*>(engineInstance->freeListAlloc(Cameras()));
    if (!camera) return nullptr;
    // Clears the fixed part only; plug-in data behind it is left to the plug-in constructors.
    std::memset(camera, 0, sizeof(Camera));
    camera->object.type = CameraObjectType;
    LLLinkInitialize(&camera->object.lFrame);
    camera->object.sync = CameraSync;
    camera->projectionType = CameraPerspective;
    camera->beginUpdate = DefaultBeginUpdate;
    camera->endUpdate = DefaultEndUpdate;
    camera->viewWindow = {1.0f, 1.0f};
    camera->recipViewWindow = {1.0f, 1.0f};
    camera->nearPlane = 0.05f;
    camera->farPlane = 10.0f;
    camera->fogPlane = 5.0f;
    UpdateZScaleAndShift(camera);
    // Comes last, so that plug-in constructors see a camera with all its defaults set.
    if (!PluginRegistryInitObject(&cameraRegistry, camera)) {
        engineInstance->freeListFree(Cameras(), camera);
        return nullptr;
    }
    return camera;
}

i32 CameraDestroy(Camera* camera) {
    // Plug-in destructors run while the camera still has its frame and memory. The rasters are not
    // destroyed here, so they remain the caller's.
    PluginRegistryDeInitObject(&cameraRegistry, camera);
    ObjectHasFrameReleaseFrame(&camera->object);
    engineInstance->freeListFree(Cameras(), camera);
    return 1;
}

Camera* CameraBeginUpdate(Camera* camera) { return camera->beginUpdate(camera); }

Camera* CameraEndUpdate(Camera* camera) { return camera->endUpdate(camera); }

Camera* CameraClear(Camera* camera, const RGBA* colour, i32 clearMode) {
    // Only a positive result counts as success here, whereas begin and end accept any non-zero
    // one.
    return engineInstance->stdFunc.function[StdFuncCameraClear](camera, const_cast<RGBA*>(colour), clearMode) > 0
               ? camera
               : nullptr;
}

Camera* CameraSetNearClipPlane(Camera* camera, f32 distance) {
    camera->nearPlane = distance;
    UpdateZScaleAndShift(camera);
    MarkFrameChanged(camera);
    return camera;
}

Camera* CameraSetFarClipPlane(Camera* camera, f32 distance) {
    camera->farPlane = distance;
    UpdateZScaleAndShift(camera);
    MarkFrameChanged(camera);
    return camera;
}

Camera* CameraSetProjection(Camera* camera, i32 projection) {
    if (projection != CameraPerspective && projection != CameraParallel) {
        ErrorReport(CoreModuleId, ErrInvalidEnum, "Invalid projection type specified");
        return nullptr;
    }
    camera->projectionType = projection;
    UpdateZScaleAndShift(camera);
    MarkFrameChanged(camera);
    return camera;
}

Camera* CameraSetViewWindow(Camera* camera, const Vector2* viewWindow) {
    camera->viewWindow = *viewWindow;
    // The view matrix multiplies by these reciprocals, so they must change together with the
    // window: {0.5, 0.25} gives {2, 4}. Neither size may be zero.
    camera->recipViewWindow = {1.0f / viewWindow->x, 1.0f / viewWindow->y};
    MarkFrameChanged(camera);
    return camera;
}

i32 CameraRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                         PluginObjectDestructor destructCB, PluginObjectCopy copyCB) {
    return PluginRegistryAddPlugin(&cameraRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

void* CameraModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    cameraModuleOffset = offset;
    CameraGlobals* globals = EngineModuleGlobals<CameraGlobals>(offset);
    // The entry size is taken from the registry now, so camera plug-ins have to be registered
    // before the engine starts.
    globals->cameraFreeList = FreeListCreateFromParams(cameraRegistry.sizeOfStruct, CameraAlignment,
                                                       &cameraFreeListParams, &cameraFreeListDescriptor);
    if (!globals->cameraFreeList) return nullptr;
    ++cameraModuleOpenCount;
    return instance;
}

void* CameraModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    FreeListDestroy(Cameras());
    EngineModuleGlobals<CameraGlobals>(cameraModuleOffset)->cameraFreeList = nullptr;
    --cameraModuleOpenCount;
    return instance;
}

#include "engine/draw/camera.h"

#include "app/appframe.h"
#include "base/format.h"
#include "os/win32/message.h"
#include "os/win32/msgbox.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/raster.h"

// PLACEHOLDER: the main camera only: a rendering camera on a frame with a
// back-buffer raster and a depth raster, cleared with one colour. The world,
// the camera pool, viewports and effects come with the camera module itself.
struct ViewCamera {
    Camera* camera;
    RGBA clearColour;
};

namespace {

ViewCamera g_main = {nullptr, {0, 96, 144, 255}};

bool Started() { return engineInstance && engineInstance->engineStatus == EngineStateStarted; }

// A camera with a back-buffer raster and a depth raster of that size.
bool MakeMainCamera(u32 width, u32 height) {
    Camera* camera = CameraCreate();
    Frame* frame = FrameCreate();
    Raster* target = RasterCreate(static_cast<i32>(width), static_cast<i32>(height), 0, RasterTypeCamera);
    Raster* depth = RasterCreate(static_cast<i32>(width), static_cast<i32>(height), 0, RasterTypeZBuffer);
    if (!camera || !frame || !target || !depth) {
        if (camera) CameraDestroy(camera);
        if (frame) FrameDestroy(frame);
        if (target) RasterDestroy(target);
        if (depth) RasterDestroy(depth);
        return false;
    }
    ObjectHasFrameSetFrame(&camera->object, frame);
    camera->frameBuffer = target;
    camera->zBuffer = depth;
    g_main.camera = camera;
    return true;
}

}  // namespace

// PLACEHOLDER (issue 38)
// The viewport effects ask for a square camera that a back-buffer camera
// cannot have; the picture then keeps the screen's size and says so. A
// program without any camera could show nothing at all, so it ends.
void Camera_Init(u32 width, u32 height) {
    if (!Started() || g_main.camera) return;
    if (MakeMainCamera(width, height)) return;
    const u32 screenWidth = App_GetScreenWidth(), screenHeight = App_GetScreenHeight();
    char text[192];
    if ((width != screenWidth || height != screenHeight) && MakeMainCamera(screenWidth, screenHeight)) {
        Fmt_Print(text, sizeof(text), "No %u x %u camera for the viewport effects: they are off, the picture is %u x %u.",
                  width, height, screenWidth, screenHeight);
        MessageBoxA(App_GetWindow(), text, "Cameras", MB_ICONWARNING);
        return;
    }
    Fmt_Print(text, sizeof(text), "No %u x %u camera can be made: there is nothing to show, the program ends.",
              screenWidth, screenHeight);
    MessageBoxA(App_GetWindow(), text, "Cameras", MB_ICONERROR);
    PostMessageA(App_GetWindow(), WM_CLOSE, 0, 0);
}

// PLACEHOLDER
void Camera_Shutdown() {
    Camera* camera = g_main.camera;
    if (!camera) return;
    g_main.camera = nullptr;
    Frame* frame = camera->object.frame;
    Raster* target = camera->frameBuffer;
    Raster* depth = camera->zBuffer;
    ObjectHasFrameSetFrame(&camera->object, nullptr);
    camera->frameBuffer = camera->zBuffer = nullptr;
    CameraDestroy(camera);
    if (frame) FrameDestroy(frame);
    if (target) RasterDestroy(target);
    if (depth) RasterDestroy(depth);
}

// PLACEHOLDER
void Camera_InitDeviceInfo() {}

// PLACEHOLDER
ViewCamera* Camera_GetMainCamera() { return &g_main; }

// PLACEHOLDER
void Camera_Clear(ViewCamera* camera, u32 clearColour, u32 clearDepth) {
    if (!camera || !camera->camera || !Started()) return;
    const i32 flags = (clearColour == 1 ? CameraClearImage : 0) | (clearDepth == 1 ? CameraClearZ : 0);
    CameraClear(camera->camera, &camera->clearColour, flags);
}

// PLACEHOLDER
void Camera_BeginMain(u32 on) {
    if (!g_main.camera || !Started()) return;
    if (on)
        CameraBeginUpdate(g_main.camera);
    else
        CameraEndUpdate(g_main.camera);
}

// PLACEHOLDER
void Camera_ShowMain() {
    if (g_main.camera && Started()) RasterShowRaster(g_main.camera->frameBuffer, App_GetWindow(), 1);
}

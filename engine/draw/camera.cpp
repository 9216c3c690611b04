/*
 * Keeps the rendering world, a main camera with its rasters and a pool of viewport cameras that
 * draw into rectangles of those rasters, all held in g_cameras. Camera_Init needs a started
 * engine, and Camera_Create needs the pool and main camera it leaves behind. Camera_RenderWorld
 * places a viewport's camera at a node, opens its update, draws the tree and the queued lists, and
 * closes it again. Camera_ShowMain then presents the main colour raster, either directly or
 * stretched over a screen raster. Fog settings wait in the camera until its next render.
 */
#include "engine/draw/camera.h"

#include <cmath>

#include "base/format.h"
#include "engine/assets/mesh.h"
#include "engine/core/blockpool.h"
#include "engine/core/engineflags.h"
#include "engine/core/host.h"
#include "engine/draw/light.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "os/win32/message.h"
#include "os/win32/msgbox.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/device.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/raster.h"
#include "renderlib/tool/2d/toolkit2d.h"
#include "renderlib/world/worldobj.h"

namespace {

// Half the side of the world's box, which runs from -200 to 200 on each axis.
constexpr f32 kWorldExtent = 200.0f;
constexpr RGBA kClearColour = {0, 96, 144, 255};
// The main camera draws only 2D: a plain view one unit in front of it.
constexpr f32 kMainNear = 0.1f;
constexpr f32 kMainFar = 100.0f;

struct CameraModule {
    World* world;
    BlockPool* pool;
    u32 screenWidth;
    u32 screenHeight;
    ViewCamera main;
    Raster* screenRaster;  // viewport effects: the raster shown, the main raster drawn on it
    f32 scaleX;            // main raster size against the screen size
    f32 scaleY;
    // Follows SetUpdating only; the short update that Camera_GetPixelRay opens for itself does not
    // show here.
    u32 updating;
    i32 deviceInfo;
};

CameraModule g_cameras = {nullptr, nullptr, 0, 0, {}, nullptr, 1.0f, 1.0f, 0, -1};

bool Started() { return engineInstance && engineInstance->engineStatus == EngineStateStarted; }

void DestroyRasters(Raster* a, Raster* b) {
    if (a) RasterDestroy(a);
    if (b) RasterDestroy(b);
}

// The main camera on its frame with a colour raster of the type and a depth
// raster of the size.
bool MakeMainCamera(u32 width, u32 height, i32 colourType) {
    const i32 w = static_cast<i32>(width), h = static_cast<i32>(height);
    Camera* camera = CameraCreate();
    Frame* frame = FrameCreate();
    Raster* colour = RasterCreate(w, h, 0, colourType);
    Raster* depth = RasterCreate(w, h, 0, RasterTypeZBuffer);
    // All four parts are tried before the test, so a failure can release whichever were made.
    // g_cameras.main is still untouched then, which lets MakeCameras try again with another size
    // or raster type.
    if (!camera || !frame || !colour || !depth) {
        if (camera) CameraDestroy(camera);
        if (frame) FrameDestroy(frame);
        DestroyRasters(colour, depth);
        return false;
    }
    ObjectHasFrameSetFrame(&camera->object, frame);
    camera->frameBuffer = colour;
    camera->zBuffer = depth;
    // At 640 x 480 this is 0.5 by 0.375. Both axes then get the same number of pixels per unit, so
    // 2D shapes keep their proportions.
    const Vector2 window = {0.5f, 0.5f * static_cast<f32>(h) / static_cast<f32>(w)};
    CameraSetViewWindow(camera, &window);
    CameraSetNearClipPlane(camera, kMainNear);
    CameraSetFarClipPlane(camera, kMainFar);
    ViewCamera& main = g_cameras.main;
    main = ViewCamera{};
    main.frame = frame;
    main.camera = camera;
    main.colourRaster = colour;
    main.depthRaster = depth;
    main.width = static_cast<u16>(width);
    main.height = static_cast<u16>(height);
    main.aspect = 0.75f;
    main.fieldOfView = 0.5f;
    main.clearColour = kClearColour;
    main.nearPlane = kMainNear;
    main.farPlane = kMainFar;
    return true;
}

void DestroyMainCamera() {
    ViewCamera& main = g_cameras.main;
    if (!main.camera) return;
    // The links are cut first, so the camera is destroyed while it refers to neither frame nor
    // rasters; those are released separately afterwards.
    ObjectHasFrameSetFrame(&main.camera->object, nullptr);
    main.camera->frameBuffer = main.camera->zBuffer = nullptr;
    CameraDestroy(main.camera);
    if (main.frame) FrameDestroy(main.frame);
    DestroyRasters(main.colourRaster, main.depthRaster);
    // The cleared camera pointer makes a second call return at once and lets Camera_Init run
    // again.
    main = ViewCamera{};
}

// With viewport effects the picture is drawn into a texture of the asked
// size and shown on a screen raster; a device without that texture keeps
// the screen's size and says so. A program without any camera could show
// nothing at all, so it ends.
bool MakeCameras(u32 width, u32 height) {
    const u32 screenWidth = g_cameras.screenWidth, screenHeight = g_cameras.screenHeight;
    if (EngineFlags_Test(ENGINEFLAG_VIEWPORTEFFECTS)) {
        g_cameras.screenRaster =
            RasterCreate(static_cast<i32>(screenWidth), static_cast<i32>(screenHeight), 0, RasterTypeCamera);
        if (g_cameras.screenRaster && MakeMainCamera(width, height, RasterTypeCameraTexture)) return true;
        if (g_cameras.screenRaster) RasterDestroy(g_cameras.screenRaster);
        // Must go back to null: Camera_ShowMain takes a screen raster as the sign that the main
        // raster is a texture to be stretched over it.
        g_cameras.screenRaster = nullptr;
    } else if (MakeMainCamera(width, height, RasterTypeCamera)) {
        return true;
    }
    char text[192];
    if ((width != screenWidth || height != screenHeight) &&
        MakeMainCamera(screenWidth, screenHeight, RasterTypeCamera)) {
        Fmt_Print(text, sizeof(text),
                  "No %u x %u camera for the viewport effects: they are off, the picture is %u x %u.", width, height,
                  screenWidth, screenHeight);
        MessageBoxA(Host_Window(), text, "Cameras", MB_ICONWARNING);
        return true;
    }
    Fmt_Print(text, sizeof(text), "No %u x %u camera can be made: there is nothing to show, the program ends.",
              screenWidth, screenHeight);
    MessageBoxA(Host_Window(), text, "Cameras", MB_ICONERROR);
    // The close message is only queued, so control still returns to Camera_Init, which stops
    // early. Without a main camera, Camera_Create then returns null.
    PostMessageA(Host_Window(), WM_CLOSE, 0, 0);
    return false;
}

void UpdateViewWindow(ViewCamera* camera) {
    // Height and aspect are divisors below; while either is zero the camera keeps its previous
    // window.
    if (!camera->camera || camera->height == 0 || camera->aspect == 0.0f) return;
    const f32 t = std::tan(camera->fieldOfView);
    // Multiplying by scaleY / scaleX turns the raster's proportions back into the screen's: a main
    // raster twice as wide as the screen doubles width / height, and the factor 1/2 undoes it.
    // With equal scales, 640 x 480, aspect 0.75 and field of view 0.5, t is 0.546 and the window
    // -0.486 by 0.273. A positive aspect thus gives a negative x, which Camera_RenderWorld allows
    // for in its cull mode.
    const Vector2 window = {static_cast<f32>(camera->width) / static_cast<f32>(camera->height) * t / camera->aspect *
                                (g_cameras.scaleY / g_cameras.scaleX) * -0.5f,
                            t * 0.5f};
    CameraSetViewWindow(camera->camera, &window);
}

void PlaceAt(ViewCamera* camera, FrameNode* node) {
    // Without a node the camera stays where its last placement put it.
    if (!node) return;
    // The frame of a viewport camera is a child of the main camera's frame, so this matrix is a
    // true world placement as long as the main frame stays at identity.
    FrameNode_GetWorldRenderMatrix(node, &camera->frame->modelling);
    FrameUpdateObjects(camera->frame);
}

void SetUpdating(Camera* camera, u32 on) {
    if (on) {
        CameraBeginUpdate(camera);
    } else {
        CameraEndUpdate(camera);
    }
    g_cameras.updating = on ? 1 : 0;
}

void ApplyPendingFog(ViewCamera* camera) {
    if (!camera->fogPending) return;
    RenderStateSet(RenderStateFogType, camera->fogType);
    RenderStateSet(RenderStateFogColour, camera->fogColour);
    // The density is handed over as the address of the float, whereas type and colour go by value.
    RenderStateSet(RenderStateFogDensity, reinterpret_cast<std::uintptr_t>(&camera->fogDensity));
    camera->fogPending = 0;
}

}  // namespace

void Camera_Init(u32 width, u32 height) {
    // A second call while a main camera exists changes nothing; Camera_Shutdown has to come first.
    if (!Started() || g_cameras.main.camera) return;
    g_cameras.screenWidth = Host_ScreenWidth();
    g_cameras.screenHeight = Host_ScreenHeight();
    BBox box;
    box.inf = {-kWorldExtent, -kWorldExtent, -kWorldExtent};
    box.sup = {kWorldExtent, kWorldExtent, kWorldExtent};
    g_cameras.world = WorldCreate(&box);
    g_cameras.pool = BlockPool_Create(sizeof(ViewCamera), 0);
    if (!MakeCameras(width, height)) return;
    // Taken from the camera that was really made, not from the size asked for: after the fallback
    // to the screen's size both scales are 1. A 1280-wide main raster on a 640-wide screen gives
    // 2.
    g_cameras.scaleX = static_cast<f32>(g_cameras.main.width) / static_cast<f32>(g_cameras.screenWidth);
    g_cameras.scaleY = static_cast<f32>(g_cameras.main.height) / static_cast<f32>(g_cameras.screenHeight);
    Toolkit2dOpen(g_cameras.main.camera);
}

void Camera_Shutdown() {
    // Viewport cameras go first, since their rasters are cut from the main rasters, their frames
    // hang under the main frame and they are still members of the world.
    if (g_cameras.pool) {
        BlockPool_Iterate(
            g_cameras.pool,
            [](void* block, void*) -> u32 {
                // This frees the block being visited, so the pool's walk has to tolerate losing
                // its current block.
                Camera_Destroy(static_cast<ViewCamera*>(block));
                return 0;
            },
            nullptr);
        BlockPool_Release(g_cameras.pool);
        g_cameras.pool = nullptr;
    }
    // The 2D device may still hold the main camera, so it lets go before that camera is destroyed.
    if (Device2dGetCamera() == g_cameras.main.camera) Device2dSetCamera(nullptr);
    DestroyMainCamera();
    if (g_cameras.screenRaster) RasterDestroy(g_cameras.screenRaster);
    g_cameras.screenRaster = nullptr;
    // Lights have to leave while the world still exists.
    Light_LeaveWorld();
    if (g_cameras.world) WorldDestroy(g_cameras.world);
    g_cameras.world = nullptr;
    g_cameras.updating = 0;
}

void Camera_InitDeviceInfo() { g_cameras.deviceInfo = Started() ? EngineQueryDeviceRequest12() : -1; }
BlockPool* Camera_GetPool() { return g_cameras.pool; }
World* Camera_GetWorld() { return g_cameras.world; }
ViewCamera* Camera_GetMainCamera() { return &g_cameras.main; }
u32 Camera_IsUpdating() { return g_cameras.updating; }

ViewCamera* Camera_CreateScaled(f32 x, f32 y, f32 w, f32 h, f32 nearPlane, f32 farPlane) {
    // Fractions become the nearest whole screen pixel: a width of 0.5 on a 640-pixel screen is
    // 320. Camera_Create then converts to raster pixels.
    const f32 sw = static_cast<f32>(g_cameras.screenWidth), sh = static_cast<f32>(g_cameras.screenHeight);
    return Camera_Create(static_cast<i32>(std::lround(x * sw)), static_cast<i32>(std::lround(y * sh)),
                         static_cast<i32>(std::lround(w * sw)), static_cast<i32>(std::lround(h * sh)), nearPlane,
                         farPlane);
}

ViewCamera* Camera_Create(i32 x, i32 y, i32 w, i32 h, f32 nearPlane, f32 farPlane) {
    ViewCamera& main = g_cameras.main;
    if (!g_cameras.pool || !main.camera) return nullptr;
    // Converts screen pixels to main raster pixels. With scaleX 2, x = 100 and w = 320 become 200
    // and 640.
    const RasterRect rect = {static_cast<i32>(std::lround(static_cast<f32>(x) * g_cameras.scaleX)),
                             static_cast<i32>(std::lround(static_cast<f32>(y) * g_cameras.scaleY)),
                             static_cast<i32>(std::lround(static_cast<f32>(w) * g_cameras.scaleX)),
                             static_cast<i32>(std::lround(static_cast<f32>(h) * g_cameras.scaleY))};
    // A viewport must lie within the main rasters it is cut from.
    if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 || rect.x + rect.w > main.colourRaster->width ||
        rect.y + rect.h > main.colourRaster->height)
        return nullptr;
    auto* camera = static_cast<ViewCamera*>(BlockPool_Alloc(g_cameras.pool));
    if (!camera) return nullptr;
    camera->camera = CameraCreate();
    camera->frame = FrameCreate();
    // Made without pixels of their own; RasterSubRaster turns them into windows on the main
    // rasters. Drawing in a viewport therefore lands in the main picture, and the main rasters
    // must outlive the camera.
    camera->colourRaster = RasterCreate(0, 0, 0, RasterTypeCamera | RasterDontAllocate);
    camera->depthRaster = RasterCreate(0, 0, 0, RasterTypeZBuffer | RasterDontAllocate);
    if (!camera->camera || !camera->frame || !camera->colourRaster || !camera->depthRaster ||
        !RasterSubRaster(camera->colourRaster, main.colourRaster, &rect) ||
        !RasterSubRaster(camera->depthRaster, main.depthRaster, &rect)) {
        // All four pointers have been assigned by now, so Camera_Destroy can release a half-built
        // camera by testing each one.
        Camera_Destroy(camera);
        return nullptr;
    }
    FrameAddChild(main.frame, camera->frame);
    ObjectHasFrameSetFrame(&camera->camera->object, camera->frame);
    camera->camera->frameBuffer = camera->colourRaster;
    camera->camera->zBuffer = camera->depthRaster;
    camera->width = static_cast<u16>(rect.w);
    camera->height = static_cast<u16>(rect.h);
    camera->aspect = 0.75f;
    camera->fieldOfView = 0.5f;
    camera->clearColour = kClearColour;
    // Also computes the view window, so size, aspect and field of view must be set before this
    // call.
    Camera_SetClipPlanes(camera, nearPlane, farPlane);
    Camera_SetFog(camera, 1, 0xFFFFFFFF, 5.0f, 0.0f);
    if (g_cameras.world) WorldAddCamera(g_cameras.world, camera->camera);
    return camera;
}

void Camera_Destroy(ViewCamera* camera) {
    if (!camera) return;
    if (camera->camera) {
        // The world must drop the camera before it is destroyed, or it would keep a dead pointer.
        if (CameraGetWorld(camera->camera)) WorldRemoveCamera(CameraGetWorld(camera->camera), camera->camera);
        ObjectHasFrameSetFrame(&camera->camera->object, nullptr);
        camera->camera->frameBuffer = camera->camera->zBuffer = nullptr;
        CameraDestroy(camera->camera);
    }
    DestroyRasters(camera->colourRaster, camera->depthRaster);
    if (camera->frame) FrameDestroy(camera->frame);
    // The block returns to the pool here, so the caller's pointer is dead; Camera_DestroyAndClear
    // nulls it as well.
    BlockPool_Free(g_cameras.pool, camera);
}

void Camera_DestroyAndClear(ViewCamera** slot) {
    if (!slot) return;
    Camera_Destroy(*slot);
    *slot = nullptr;
}

void Camera_SetAspect(ViewCamera* camera, f32 w, f32 h) {
    if (!camera || w == 0.0f) return;
    // 4 by 3 gives 0.75, and a negative w or h mirrors the picture. With h = 0 the aspect is
    // stored, but the view window stays as it was.
    camera->aspect = h / w;
    UpdateViewWindow(camera);
}

void Camera_SetFov(ViewCamera* camera, f32 fov) {
    if (!camera) return;
    // In radians. Its tangent is the full height of the view one unit away, not half of it: 0.5
    // shows 0.546 units.
    camera->fieldOfView = fov;
    UpdateViewWindow(camera);
}

f32 Camera_GetFov(const ViewCamera* camera) { return camera ? camera->fieldOfView : 0.0f; }

void Camera_SetClipPlanes(ViewCamera* camera, f32 nearPlane, f32 farPlane) {
    if (!camera || !camera->camera) return;
    camera->nearPlane = nearPlane;
    camera->farPlane = farPlane;
    CameraSetNearClipPlane(camera->camera, nearPlane);
    CameraSetFarClipPlane(camera->camera, farPlane);
    UpdateViewWindow(camera);
}

void Camera_SetPreRenderCallback(ViewCamera* camera, ViewCameraCallback callback, void* user) {
    if (!camera) return;
    camera->preRender = callback;
    camera->preUser = user;
}

void Camera_SetPostRenderCallback(ViewCamera* camera, ViewCameraCallback callback, void* user) {
    if (!camera) return;
    camera->postRender = callback;
    camera->postUser = user;
}

void Camera_SetFog(ViewCamera* camera, u32 type, u32 colour, f32 distance, f32 density) {
    if (!camera || !camera->camera) return;
    camera->camera->fogPlane = distance;
    camera->fogType = type;
    // Swaps red and blue and leaves alpha and green in place: 0x80FF4020 becomes 0x802040FF.
    camera->fogColour = (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
    camera->fogDensity = density;
    camera->fogPending = 1;
}

void Camera_Clear(ViewCamera* camera, u32 clearColour, u32 clearDepth) {
    if (!camera || !camera->camera || !Started()) return;
    // Only the value 1 asks for a clear; other non-zero values count as no.
    const i32 flags = (clearColour == 1 ? CameraClearImage : 0) | (clearDepth == 1 ? CameraClearZ : 0);
    if (flags) CameraClear(camera->camera, &camera->clearColour, flags);
}

void Camera_RenderWorld(ViewCamera* camera, World*, FrameNode* root, u32 mode) {
    if (!camera || !camera->camera || !Started()) return;
    Camera* main = g_cameras.main.camera;
    // The main camera's update has to end before another camera begins its own.
    if (mode == 1 && main) SetUpdating(main, 0);
    Light_UpdateAll();
    // Placement comes before the update opens, because the view is taken from the camera's frame.
    PlaceAt(camera, root);
    SetUpdating(camera->camera, 1);
    Mesh_SetCullCamera(camera->camera);
    ApplyPendingFog(camera);
    // Mirroring reverses the winding of triangles on the screen, so the culled side changes with
    // the sign of the aspect.
    RenderStateSet(RenderStateCullMode, camera->aspect > 0.0f ? 3 : 2);
    RenderStateSet(RenderStateTextureFilter, 6);
    RenderStateSet(RenderStateTexturePerspective, 1);
    // The list is opened before preRender, so meshes queued by that callback are flushed together
    // with the tree's. postRender runs after the flush but still inside the update, ahead of the
    // sprites and quads.
    Mesh_BeginRenderList();
    if (camera->preRender) camera->preRender(camera, root, camera->preUser);
    if (root) FrameNode_DrawTree(nullptr, camera->camera, root);
    Mesh_FlushRenderList();
    if (camera->postRender) camera->postRender(camera, root, camera->postUser);
    Sprite3d_DrawLists(camera);
    QuadBatch_Draw(camera);
    RenderStateSet(RenderStateCullMode, 2);
    SetUpdating(camera->camera, 0);
    // Reopens the main update whether or not it was open on entry, so mode 1 suits callers that
    // are between Camera_BeginMain(1) and Camera_BeginMain(0).
    if (mode == 1 && main) SetUpdating(main, 1);
}

void Camera_Render(ViewCamera* camera, World* world, FrameNode* root) { Camera_RenderWorld(camera, world, root, 1); }

void Camera_BeginMain(u32 on) {
    if (!g_cameras.main.camera || !Started()) return;
    SetUpdating(g_cameras.main.camera, on);
}

void Camera_ShowMain() {
    ViewCamera& main = g_cameras.main;
    if (!main.camera || !Started()) return;
    if (!g_cameras.screenRaster) {
        RasterShowRaster(main.colourRaster, Host_Window(), 1);
        return;
    }
    const RasterRect whole = {0, 0, static_cast<i32>(g_cameras.screenWidth), static_cast<i32>(g_cameras.screenHeight)};
    RasterPushContext(g_cameras.screenRaster);
    // The context pushed above makes the screen raster the target; the main texture is stretched
    // over all of it, whatever its own size.
    RasterRenderScaled(main.colourRaster, &whole);
    RasterPopContext();
    RasterShowRaster(g_cameras.screenRaster, Host_Window(), 1);
}

u32 Camera_ProjectPoint(ViewCamera* camera, FrameNode* node, FrameNode* placement, f32 out[3], const f32 offset[3]) {
    if (!camera || !camera->camera || !out) return 0;
    PlaceAt(camera, placement);
    // offset must not be null. A z of exactly 0 is replaced by 0.1. With a node, the offset is
    // measured along that node's axes, since the node's matrix is applied to the whole point.
    Vector3 point = {offset[0], offset[1], offset[2] == 0.0f ? 0.1f : offset[2]};
    if (node) {
        Matrix nodeMatrix{};
        FrameNode_GetWorldRenderMatrix(node, &nodeMatrix);
        VectorTransformPoints(&point, &point, 1, &nodeMatrix);
    }
    // The view matrix of the camera's last placement maps a point to
    // (x z, y z, z) with x and y the fractions across the viewport.
    FrameGetLTM(camera->frame);
    // Brings the view matrix up to date with the placement just made; without it the point would
    // be projected from the camera's earlier position.
    FrameSyncDirty();
    Vector3 view;
    VectorTransformPoints(&view, &point, 1, &camera->camera->viewMatrix);
    if (view.z == 0.0f) return 0;
    // A view point of (2, 1, 4) gives x = 0.5 * 640 = 320, y = 0.25 * 480 = 120 and depth 4.
    // Points behind the camera are projected too, and show by a negative depth.
    out[0] = view.x / view.z * 640.0f;
    out[1] = view.y / view.z * 480.0f;
    out[2] = view.z;
    return 1;
}

void Camera_GetPixelRay(ViewCamera* camera, FrameNode* node, f32 start[3], f32 end[3], const f32 pixel[2]) {
    // On this return start and end keep their old contents. Pixels count from the viewport's
    // corner in main raster pixels, because width and height were scaled when the camera was made.
    if (!camera || !camera->camera || camera->width == 0 || camera->height == 0) return;
    PlaceAt(camera, node);
    // Opens an update only when none is running and closes only what it opened, so a call in the
    // middle of a render leaves that render's update alone.
    const u32 began = !g_cameras.updating;
    if (began) CameraBeginUpdate(camera->camera);
    const Matrix* ltm = FrameGetLTM(camera->frame);
    const Vector2& window = camera->camera->viewWindow;
    // Camera space has x to the left of the view and y upwards.
    const f32 x = (0.5f - pixel[0] / static_cast<f32>(camera->width)) * 2.0f * window.x;
    // The top row gives window.y, the middle 0 and the bottom edge -window.y; in a 480-high
    // viewport, row 120 gives half of window.y.
    const f32 y = (0.5f - pixel[1] / static_cast<f32>(camera->height)) * 2.0f * window.y;
    for (int i = 0; i < 3; ++i) {
        // Reads x, y and z of each matrix row by index, which relies on the three floats lying
        // next to each other.
        const f32 r = (&ltm->right.x)[i], u = (&ltm->up.x)[i], a = (&ltm->at.x)[i], p = (&ltm->pos.x)[i];
        // The at axis has weight 1, so the direction advances one unit in depth and is not
        // normalised. Multiplied by nearPlane or farPlane it ends on that plane, also for pixels
        // at the edge.
        const f32 direction = r * x + u * y + a;
        start[i] = p + direction * camera->nearPlane;
        end[i] = p + direction * camera->farPlane;
    }
    if (began) CameraEndUpdate(camera->camera);
}

void Camera_SetRenderState(i32 state, u32 value) { RenderStateSet(state, value); }

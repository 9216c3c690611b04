#pragma once
// Cameras and viewports: the rendering world, the main camera that draws
// into the back buffer and the pool of view cameras, each drawing one
// rectangle of the screen through sub-rasters of the main rasters.
#include "base/types.h"
#include "renderlib/src/plcore/color.h"

struct BlockPool;
struct Camera;
struct Frame;
struct FrameNode;
struct Raster;
struct ViewCamera;
struct World;

using ViewCameraCallback = void (*)(ViewCamera* camera, FrameNode* root, void* user);

struct ViewCamera {
    Frame* frame;
    Camera* camera;
    Raster* colourRaster;  // sub-rasters of the main rasters over the viewport
    Raster* depthRaster;
    u16 width;  // viewport size in pixels
    u16 height;
    f32 aspect;  // negative: mirrored picture
    f32 fieldOfView;
    ViewCameraCallback preRender;
    void* preUser;
    ViewCameraCallback postRender;
    void* postUser;
    RGBA clearColour;
    u32 fogPending;  // fog states go to the renderer at the next render
    u32 fogType;
    u32 fogColour;  // 0xAABBGGRR, as the renderer takes it
    f32 fogDensity;
    f32 nearPlane;
    f32 farPlane;
};

// The world, the camera pool and the main camera with rasters of the size
// (with viewport effects the main raster is a texture shown scaled on a
// screen raster); the 2D toolkit draws on the main camera.
void Camera_Init(u32 width, u32 height);
void Camera_Shutdown();
// Keeps the device's answer to request 12 (-1 when unanswered).
void Camera_InitDeviceInfo();
BlockPool* Camera_GetPool();
World* Camera_GetWorld();
// No step of the game uses it (the game makes its own views); tests and the bench draw with it.
ViewCamera* Camera_GetMainCamera();
// 1 while a camera update is open: 2D drawing happens only then.
u32 Camera_IsUpdating();

// x, y, w, h as fractions of the screen.
ViewCamera* Camera_CreateScaled(f32 x, f32 y, f32 w, f32 h, f32 nearPlane, f32 farPlane);
// x, y, w, h in screen pixels; null for a rectangle that is empty or leaves
// the screen, or when a part cannot be made.
ViewCamera* Camera_Create(i32 x, i32 y, i32 w, i32 h, f32 nearPlane, f32 farPlane);
void Camera_Destroy(ViewCamera* camera);
void Camera_DestroyAndClear(ViewCamera** slot);

// aspect = h / w.
void Camera_SetAspect(ViewCamera* camera, f32 w, f32 h);
void Camera_SetFov(ViewCamera* camera, f32 fov);
f32 Camera_GetFov(const ViewCamera* camera);
void Camera_SetClipPlanes(ViewCamera* camera, f32 nearPlane, f32 farPlane);
void Camera_SetPreRenderCallback(ViewCamera* camera, ViewCameraCallback callback, void* user);
void Camera_SetPostRenderCallback(ViewCamera* camera, ViewCameraCallback callback, void* user);
// colour 0xAARRGGBB. The distance applies at once, the rest at the next
// render.
void Camera_SetFog(ViewCamera* camera, u32 type, u32 colour, f32 distance, f32 density);

// Clears the camera's rasters with its clear colour: colour and depth by the
// two flags (1 = yes).
void Camera_Clear(ViewCamera* camera, u32 clearColour, u32 clearDepth);
// The 3D pass of one viewport: the camera placed at the root node, the node
// tree under it, the transparent meshes, the 3D sprites and the quad batch.
// With mode 1 the main camera's update is closed around it.
void Camera_RenderWorld(ViewCamera* camera, World* world, FrameNode* root, u32 mode);
void Camera_Render(ViewCamera* camera, World* world, FrameNode* root);
// Begins (non-zero) or ends (0) the main camera's update.
void Camera_BeginMain(u32 on);
// Shows the frame.
void Camera_ShowMain();

// The camera placed at the placement node; the position of node (or the
// origin) plus offset projected: x and y on a 640 x 480 screen, then the
// depth. 0 when the point cannot be projected.
// No step of the game projects a point with it; kept as the module's projection, which tests check.
u32 Camera_ProjectPoint(ViewCamera* camera, FrameNode* node, FrameNode* placement, f32 out[3], const f32 offset[3]);
// The world ray through a pixel of the viewport, the camera placed at node.
void Camera_GetPixelRay(ViewCamera* camera, FrameNode* node, f32 start[3], f32 end[3], const f32 pixel[2]);
// No step of the game uses it; kept as the module's way to the renderer's states, which tests check.
void Camera_SetRenderState(i32 state, u32 value);

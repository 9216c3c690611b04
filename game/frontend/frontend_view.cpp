/*
 * Draws a node tree through a camera with one-shot callbacks, and carries a scene's own lights and
 * camera over to the front end. FrontEnd_RenderView lends the camera a stack record; DrawRoot and
 * RunHook read it while Camera_Render runs. The other functions keep no state here and work on the
 * nodes, lights and scenes passed in, or on the shared game context.
 */
#include "game/frontend/frontend_view.h"

#include "engine/draw/camera.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamecontext.h"

namespace {

constexpr f32 kDegreesToRadians = 3.14159265f / 180.0f;

// Lives on FrontEnd_RenderView's stack, so the callbacks may use it only until that function
// clears them.
struct ViewDraw {
    FrameNode* root;
    FrontEndViewHook hook;
    void* user;
};

void DrawRoot(ViewCamera* camera, FrameNode*, void* user) {
    const ViewDraw* draw = static_cast<ViewDraw*>(user);
    if (draw->root) FrameNode_DrawTree(nullptr, camera->camera, draw->root);
}

void RunHook(ViewCamera* camera, FrameNode*, void* user) {
    const ViewDraw* draw = static_cast<ViewDraw*>(user);
    if (draw->hook) draw->hook(camera, draw->root, draw->user);
}

// Picks one byte out of a packed colour: 0xFF8040 gives 255 at shift 16, 128 at shift 8 and 64 at
// shift 0.
u8 Channel(u32 colour, u32 shift) { return static_cast<u8>((colour >> shift) & 0xFF); }

}  // namespace

void FrontEnd_RenderView(ViewCamera* camera, FrameNode* eye, FrameNode* root, FrontEndViewHook hook, void* user) {
    if (!camera) return;
    // The camera draws the tree of the node it stands on; the set's root is
    // drawn before that, through the camera's pre-render call.
    ViewDraw draw = {root, hook, user};
    Camera_SetPreRenderCallback(camera, DrawRoot, &draw);
    Camera_SetPostRenderCallback(camera, RunHook, &draw);
    Camera_Render(camera, Camera_GetWorld(), eye ? eye : root);
    // Both callbacks must go before returning, or a later render of this camera would follow a
    // pointer to the dead stack record.
    Camera_SetPreRenderCallback(camera, nullptr, nullptr);
    Camera_SetPostRenderCallback(camera, nullptr, nullptr);
}

Light* FrontEnd_CreateAmbient(const LwsScene* scene, FrameNode* parent) {
    if (!scene) return nullptr;
    Light* light = Light_Create(parent, LIGHT_AMBIENT);
    if (!light) return nullptr;
    const u32 colour = scene->ambientColour;
    Light_SetColour(light, Channel(colour, 16), Channel(colour, 8), Channel(colour, 0));
    Light_SetIntensity(light, scene->ambientIntensity);
    Light_SetOn(light, 1);
    return light;
}

void FrontEnd_SetSceneLights(LwsScene* scene, Light* ambient, u32 on) {
    Scene_EnableLights(scene, on);
    if (ambient) Light_SetOn(ambient, on);
}

void FrontEnd_ShowModelLights(AnimInstance* anim, u32 on) {
    LwsScene* scene = AnimInstance_GetTrackScene(anim, 0);
    // Lights are created only on the way to switching them on; switching off never makes any.
    if (on) Scene_CreateLights(scene);
    Scene_EnableLights(scene, on);
}

u32 FrontEnd_FollowSceneCamera(LwsScene* scene) {
    GameContext* context = Game_GetContext();
    f32 fov = 0.0f;
    FrameNode* camera = Scene_GetCamera(scene, 0, &fov);
    // All checks come before the first write, so a 0 return leaves the child node and the main
    // camera as they were.
    if (!context || !camera || !context->cameraChild) return 0;
    Matrix4 world;
    FrameNode_GetWorldMatrix(camera, &world);
    FrameNode_SetMatrix(context->cameraChild, &world);
    Camera_SetFov(context->mainCamera, fov);
    return 1;
}

void FrontEnd_SetHeading(FrameNode* node, f32 degrees) {
    if (!node) return;
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    FrameNode_SetRotation(node, &up, degrees * kDegreesToRadians);
}

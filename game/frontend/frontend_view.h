#pragma once
// Drawing a 3D set of the front end: a camera placed at an eye node draws
// the node tree under a root, and an ambient light from a scene's own
// ambient colour.
#include "base/types.h"

struct AnimInstance;
struct FrameNode;
struct Light;
struct LwsScene;
struct ViewCamera;

using FrontEndViewHook = void (*)(ViewCamera* camera, FrameNode* root, void* user);

// hook (or null) runs after the tree is drawn, with the camera's update open.
void FrontEnd_RenderView(ViewCamera* camera, FrameNode* eye, FrameNode* root, FrontEndViewHook hook, void* user);
// An ambient light under parent with the scene's ambient colour and
// intensity, switched on; null without a scene or when it cannot be made.
Light* FrontEnd_CreateAmbient(const LwsScene* scene, FrameNode* parent);
// The scene's lights (and the ambient light, when given) on or off.
void FrontEnd_SetSceneLights(LwsScene* scene, Light* ambient, u32 on);
// The lights of a screen model's scene (its animation's first track), made
// when first asked for, on only while the screen shows the model.
void FrontEnd_ShowModelLights(AnimInstance* anim, u32 on);
// The front end's camera node takes the place of the scene's camera 0 and
// the main camera its field of view; 0 when the scene has no camera.
u32 FrontEnd_FollowSceneCamera(LwsScene* scene);
// A node's axis-angle turn about the vertical, the position kept.
void FrontEnd_SetHeading(FrameNode* node, f32 degrees);

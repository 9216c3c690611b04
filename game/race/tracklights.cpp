/*
 * Loads the track's scene for its lights and hangs them, with the ambient light, from one root
 * frame. gLights holds all of it until TrackLights_Free, which each creation calls first.
 */
#include "game/race/tracklights.h"

#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"

namespace {

// The scene is loaded for its lights alone: the level's objects come from
// the same scene through the object descriptions.
struct TrackLights {
    FrameNode* root;
    LwsScene* scene;
    Light* ambient;
};

TrackLights gLights;

u8 Channel(u32 colour, u32 shift, f32 intensity) {
    // For colour 0x804020, shift 16 picks 128; intensity 0.5 makes it 64, and intensity 3 is held
    // at 255.
    const f32 v = static_cast<f32>((colour >> shift) & 0xFF) * intensity;
    return static_cast<u8>(v >= 255.0f ? 255.0f : (v > 0.0f ? v : 0.0f));
}

}  // namespace

u32 TrackLights_Create(const char* sceneName) {
    TrackLights_Free();
    gLights.root = FrameNode_Create(nullptr);
    if (gLights.root == nullptr) return 0;
    gLights.scene = Scene_Load(sceneName, gLights.root, SCENE_LOAD_FRAMES_ONLY);
    if (gLights.scene == nullptr) return 0;
    Scene_CreateLights(gLights.scene);
    u32 lit = 0;
    for (i32 i = 0; gLights.scene->lights && i < gLights.scene->lightCount; ++i) lit |= gLights.scene->lights[i] != nullptr;
    const f32 intensity = gLights.scene->ambientIntensity;
    // Without ambient light the answer rests on the scene's own lights; with it, the level counts
    // as lit.
    if (intensity <= 0.0f) return lit;
    gLights.ambient = Light_Create(gLights.root, LIGHT_AMBIENT);
    const u32 colour = gLights.scene->ambientColour;
    Light_SetColour(gLights.ambient, Channel(colour, 16, intensity), Channel(colour, 8, intensity),
                    Channel(colour, 0, intensity));
    Light_SetOn(gLights.ambient, 1);
    return 1;
}

void TrackLights_Free() {
    // The ambient light hangs from the root frame, so it goes before it.
    Light_Destroy(gLights.ambient);
    Scene_Free(gLights.scene);
    FrameNode_Destroy(gLights.root);
    gLights = {};
}

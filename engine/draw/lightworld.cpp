/*
 * Forwards the engine's light calls to the rendering library, casting the opaque handle to the
 * library's light pointer in each call. No wrapper object or state is kept here: a handle is the
 * library's own light under another type. Only handles from the create call may be passed to the
 * others.
 */
#include "engine/draw/lightworld.h"

#include "renderlib/world/light.h"
#include "renderlib/world/worldobj.h"

namespace {

Light* Of(LightHandle* handle) { return reinterpret_cast<Light*>(handle); }
const Light* Of(const LightHandle* handle) { return reinterpret_cast<const Light*>(handle); }

}  // namespace

LightHandle* LightWorld_Create(u32 kind) { return reinterpret_cast<LightHandle*>(LightCreate(static_cast<i32>(kind))); }

void LightWorld_Destroy(LightHandle* light) {
    if (light) LightDestroy(Of(light));
}

void LightWorld_SetFrame(LightHandle* light, Frame* frame) { LightSetFrame(Of(light), frame); }

void LightWorld_SetColour(LightHandle* light, f32 r, f32 g, f32 b, f32 a) {
    const RGBAReal colour = {r, g, b, a};
    LightSetColor(Of(light), &colour);
}

void LightWorld_GetColour(const LightHandle* light, f32 rgba[4]) {
    const RGBAReal* colour = LightGetColor(Of(light));
    rgba[0] = colour->red;
    rgba[1] = colour->green;
    rgba[2] = colour->blue;
    rgba[3] = colour->alpha;
}

void LightWorld_SetRadius(LightHandle* light, f32 radius) { LightSetRadius(Of(light), radius); }
f32 LightWorld_GetRadius(const LightHandle* light) { return LightGetRadius(Of(light)); }
void LightWorld_SetConeAngle(LightHandle* light, f32 radians) { LightSetConeAngle(Of(light), radians); }
f32 LightWorld_GetConeAngle(const LightHandle* light) { return LightGetConeAngle(Of(light)); }
void LightWorld_SetFlags(LightHandle* light, u8 flags) { LightSetFlags(Of(light), flags); }

// Switching off ignores the world argument and asks the light which world holds it, so null will
// do there; a light in no world is left alone. Switching on with a null world does nothing.
void LightWorld_SetInWorld(LightHandle* light, World* world, u32 on) {
    if (on) {
        if (world) WorldAddLight(world, Of(light));
    } else if (World* current = LightGetWorld(Of(light))) {
        WorldRemoveLight(current, Of(light));
    }
}

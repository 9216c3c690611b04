#pragma once
// The rendering lights behind the engine's lights. The rendering library's
// light record has the engine light's name, so the light module sees it only
// through this handle and these calls.
#include "base/types.h"

struct Frame;
struct World;
struct LightHandle;

// kind: the rendering library's light type. Null when it cannot be made.
LightHandle* LightWorld_Create(u32 kind);
void LightWorld_Destroy(LightHandle* light);
void LightWorld_SetFrame(LightHandle* light, Frame* frame);
void LightWorld_SetColour(LightHandle* light, f32 r, f32 g, f32 b, f32 a);
void LightWorld_GetColour(const LightHandle* light, f32 rgba[4]);
void LightWorld_SetRadius(LightHandle* light, f32 radius);
f32 LightWorld_GetRadius(const LightHandle* light);
void LightWorld_SetConeAngle(LightHandle* light, f32 radians);
f32 LightWorld_GetConeAngle(const LightHandle* light);
void LightWorld_SetFlags(LightHandle* light, u8 flags);
// Adds the light to the world (on) or takes it out of its world.
void LightWorld_SetInWorld(LightHandle* light, World* world, u32 on);

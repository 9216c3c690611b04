#pragma once
// Lights: a rendering light on its own rendering frame, placed by an engine
// node that scenes animate. A light lights atomics only while it is on,
// which puts it in the rendering world. The record is the module's own: the
// rendering library's light has the same name.
#include "base/types.h"

struct BlockPool;
struct FrameNode;
struct Light;
struct LightHandle;

enum : u32 {
    LIGHT_AMBIENT = 0,
    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
    LIGHT_SOFT_SPOT = 3,
    LIGHT_DIRECTIONAL = 4,
};

void Light_Init();
void Light_Shutdown();
// No step of the game reads the pool, the count or the rendering light below; tests look into the lights with them.
BlockPool* Light_GetPool();
// Lights made since start-up.
u32 Light_GetCount();
// The rendering light behind the light.
LightHandle* Light_GetRenderLight(const Light* light);

// The light gets its own node under parentNode. Null for a type of 5 or more
// or when the rendering light cannot be made.
Light* Light_Create(FrameNode* parentNode, u32 type);
// A light of the source's type with its colour, intensity, multiplier, on
// state, radius and cone angle.
Light* Light_Clone(Light* source, FrameNode* parentNode);
void Light_Destroy(Light* light);
// Only a change counts: on puts the light in the world, off takes it out.
void Light_SetOn(Light* light, u32 on);
// The base colour; the rendering light shows it without the intensity
// until the next intensity or multiplier change.
void Light_SetColour(Light* light, u8 r, u8 g, u8 b);
// The rendering light's colour becomes base colour x intensity x multiplier.
void Light_SetIntensity(Light* light, f32 intensity);
void Light_SetMultiplier(Light* light, f32 multiplier);
void Light_SetRadius(Light* light, f32 radius);
f32 Light_GetRadius(Light* light);
void Light_SetConeAngle(Light* light, f32 radians);
f32 Light_GetConeAngle(Light* light);
// Takes every light out of the rendering world before the world goes; the
// lights keep their state.
void Light_LeaveWorld();
// Every light's rendering frame takes its node's world matrix.
void Light_UpdateAll();

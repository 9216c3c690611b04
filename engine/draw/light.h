#pragma once
// Lights: a rendering light placed by an engine node.
#include "base/types.h"

struct FrameNode;
struct Light;

void Light_Init();
void Light_Shutdown();

// type: 0 ambient, 1 point, 2 spot, 3 soft spot, 4 directional. The light
// gets its own node under parentNode. Null for a type of 5 or more or when
// the rendering light cannot be made.
Light* Light_Create(FrameNode* parentNode, u32 type);
Light* Light_Clone(Light* source, FrameNode* parentNode);
void Light_Destroy(Light* light);
void Light_SetOn(Light* light, u32 on);
void Light_SetColour(Light* light, u8 r, u8 g, u8 b);
void Light_SetIntensity(Light* light, f32 intensity);
void Light_SetMultiplier(Light* light, f32 multiplier);
void Light_SetRadius(Light* light, f32 radius);
void Light_SetConeAngle(Light* light, f32 radians);

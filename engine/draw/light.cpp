#include "engine/draw/light.h"

// PLACEHOLDER
void Light_Init() {}

// PLACEHOLDER
void Light_Shutdown() {}

// PLACEHOLDER: no light can be made yet.
Light* Light_Create(FrameNode*, u32) { return nullptr; }

// PLACEHOLDER
Light* Light_Clone(Light*, FrameNode*) { return nullptr; }

// PLACEHOLDER
void Light_Destroy(Light*) {}

// PLACEHOLDER
void Light_SetOn(Light*, u32) {}

// PLACEHOLDER
void Light_SetColour(Light*, u8, u8, u8) {}

// PLACEHOLDER
void Light_SetIntensity(Light*, f32) {}

// PLACEHOLDER
void Light_SetMultiplier(Light*, f32) {}

// PLACEHOLDER
void Light_SetRadius(Light*, f32) {}

// PLACEHOLDER
void Light_SetConeAngle(Light*, f32) {}

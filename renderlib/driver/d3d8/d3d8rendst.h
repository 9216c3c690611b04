#pragma once
// The render-state cache: every render state and texture-stage state the
// driver gives the device goes through it. A set records the wanted value and
// queues the state once; the flush, run before every draw, sends the queued
// states whose wanted value differs from what the device was last given.
// Above it: the engine's render states, and the texture stages.
#include <cstdint>

#include "base/types.h"

struct Raster;
struct Texture;

constexpr u32 D3D8RenderStateCount = 180;
constexpr u32 D3D8StageCount = 8;
constexpr u32 D3D8StageStateCount = 32;

// 0 for a state outside the cache.
i32 D3D8SetRenderState(u32 state, u32 value);
i32 D3D8GetRenderState(u32 state, u32* value);
i32 D3D8SetTextureStageState(u32 stage, u32 type, u32 value);
void D3D8RenderStateFlush();

// The engine's render states (codes 1 to 28); 0 for an unknown code. Code 1
// takes a raster, code 17 a pointer to the float density.
i32 D3D8RenderStateSetEngine(i32 state, std::uintptr_t value);
i32 D3D8RenderStateGetEngine(i32 state, std::uintptr_t* value);

i32 D3D8SetSrcBlend(i32 blend);
i32 D3D8SetDestBlend(i32 blend);
// The vertex alpha switch.
i32 D3D8SetAlphaBlendEnable(i32 enable);
i32 D3D8GetAlphaBlendEnable();

// The raster (or none) on the stage, with the stage's colour and alpha
// operations.
i32 D3D8SetStageRaster(Raster* raster, u32 stage);
// The texture's raster, addressing, filter and anisotropy on the stage.
i32 D3D8SetTexture(const Texture* texture, u32 stage);
Raster* D3D8GetStageTexture(u32 stage);
// Where the anisotropy plug-in keeps a texture's maximum anisotropy (one
// byte); 0 or below: none.
void D3D8SetTextureAnisotropyOffset(i32 offset);

// Device start: the cache and the device's states from scratch.
void D3D8RenderStateOpen();
// After a device reset: the device's states again from the engine's shadows.
void D3D8RenderStateRestore();

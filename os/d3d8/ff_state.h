#pragma once
// Everything the fixed-function pipeline reads for a draw: render-state and
// texture-stage-state values (indexed by the device's state numbers),
// transforms, material, active lights, stage textures, viewport and targets.
#include "base/types.h"
#include "os/d3d8/ff_math.h"
#include "os/d3d8/state.h"

namespace ff {

constexpr u32 kBlendStages = 2;  // stages the combiner runs
constexpr u32 kMaxActiveLights = 8;

// A block of pixels in one of the device's formats.
struct Surface {
    u8* bits;
    i32 pitch;
    u32 width, height;
    u32 format;  // a D3DFORMAT value
};

// A texture: its levels from the largest down, and for D3DFMT_P8 levels the
// palette as 256 A8R8G8B8 words.
struct Texture {
    const Surface* level;
    u32 levelCount;
    const u32* palette;
};

struct State {
    u32 rs[d3dref::kRenderStateCount];
    u32 tss[d3dref::kStageCount][d3dref::kStageStateCount];
    D3DMATRIX world, view, projection;
    D3DMATRIX textureTransform[d3dref::kStageCount];
    D3DMATERIAL8 material;
    D3DLIGHT8 light[kMaxActiveLights];  // the enabled lights
    u32 lightCount;
    const Texture* texture[d3dref::kStageCount];
    D3DVIEWPORT8 viewport;
    Surface target;
    Surface depth;  // bits null when there is no depth buffer
};

inline f32 RsFloat(const State& s, u32 rs) { return FloatFromBits(s.rs[rs]); }

}  // namespace ff

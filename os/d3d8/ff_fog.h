#pragma once
// Fog factors: 1 leaves a colour as it is, 0 gives the fog colour.
#include <cmath>

#include "base/types.h"
#include "os/d3d8/ff_state.h"

namespace ff {

struct FogParams {
    u32 mode;  // D3DFOG_LINEAR, D3DFOG_EXP or D3DFOG_EXP2
    f32 start, end, density;
};

inline f32 FogFactor(const FogParams& p, f32 d) {
    f32 f;
    switch (p.mode) {
        case D3DFOG_LINEAR:
            if (p.end == p.start) return d < p.end ? 1.0f : 0.0f;
            f = (p.end - d) / (p.end - p.start);
            break;
        case D3DFOG_EXP:
            f = std::exp(-p.density * d);
            break;
        case D3DFOG_EXP2: {
            f32 x = p.density * d;
            f = std::exp(-x * x);
            break;
        }
        default:
            return 1.0f;
    }
    return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
}

}  // namespace ff

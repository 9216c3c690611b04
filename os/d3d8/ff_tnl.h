#pragma once
// Vertex processing: transform into homogeneous screen space, lighting,
// vertex fog and texture coordinates for the two blend stages.
#include "os/d3d8/ff_fog.h"
#include "os/d3d8/ff_fvf.h"
#include "os/d3d8/ff_state.h"

namespace ff {

// A processed vertex. pos is (x * w, y * w, z * w, w) with x, y in pixels of
// the target and z the depth before the viewport's depth range is applied.
struct alignas(16) Vtx {
    v4f pos;
    v4f col;   // diffuse (b, g, r, a)
    v4f tex;   // stage 0 (u, v), stage 1 (u, v)
    v4f misc;  // fog factor, 0, 0, 0
};

struct CameraLight {
    u32 type;
    v4f diffuse, ambient;
    D3DVECTOR position;
    D3DVECTOR direction;  // towards the light for directional lights, the cone axis for spots
    f32 range, att0, att1, att2;
    f32 cosTheta, cosPhi, falloff;
};

struct TexGen {
    u32 set;
    u32 gen;
    bool transform;
    D3DMATRIX matrix;
};

struct TnlSetup {
    FvfLayout fvf;
    D3DMATRIX toCamera;  // world * view
    D3DMATRIX toScreen;  // world * view * projection * viewport
    f32 normalMatrix[3][3];
    bool normalize;
    bool lighting;
    u32 lightCount;
    CameraLight light[kMaxActiveLights];
    v4f globalAmbient;
    v4f material[3];  // diffuse, ambient, emissive
    i32 source[3];    // per material colour: -1 material, else the vertex colour's offset
    bool fog;         // a per-vertex fog factor is produced
    bool fogFromSpecular;
    FogParams fogParams;
    TexGen tex[kBlendStages];
};

void PrepareTnl(const State& s, const FvfLayout& fvf, TnlSetup& out);

// Processes count vertices starting at src, stride bytes apart.
void ProcessVertices(const TnlSetup& t, const u8* src, u32 stride, u32 count, Vtx* out);

}  // namespace ff

#pragma once
// Clipping in homogeneous screen space against w > 0, the depth range
// 0 <= z <= w and a guard band far outside any target; the viewport and the
// target's edges are scissored by the rasterizer. Screen-space vertices keep
// whatever depth they carry (it is clamped per pixel), so they skip the depth
// planes.
#include "os/d3d8/ff_tnl.h"

namespace ff {

constexpr f32 kGuardBand = 16384.0f;  // pixels either side of the origin
constexpr u32 kClipPlanes = 7;
// A triangle gains at most one vertex per plane; the rest is headroom for
// rounding, beyond which vertices are dropped.
constexpr u32 kMaxClipVertices = 16;

constexpr u32 kAllPlanes = (1u << kClipPlanes) - 1;
// Outcode bit of a vertex inside every plane that still has no screen
// position (not a number).
constexpr u32 kNoScreen = 0x80;
constexpr u32 kDepthPlanes = 0x6;

// Bit i set: the vertex is outside plane i of those in planes.
u32 Outcode(const Vtx& v, u32 planes);

// Clips the convex polygon in[0..n) against the planes in mask. Writes at
// most kMaxClipVertices vertices to out and returns their count.
u32 ClipPolygon(const Vtx* in, u32 n, u32 mask, Vtx* out);

// Clips the segment a-b in place; false when nothing is left.
bool ClipSegment(Vtx& a, Vtx& b, u32 mask);

}  // namespace ff

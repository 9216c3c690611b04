#pragma once
// Turning a build mesh into a mesh header: triangles ordered by render state
// (opaque first, then raster, pipeline, texture, material), then one mesh per
// material, either as a triangle list or as one joined triangle strip.
#include "base/types.h"
#include "renderlib/world/mesh.h"

using MeshBuildCallBack = MeshHeader* (*)(BuildMesh* mesh, void* data);

// With no triangles the shared empty header. On success the build mesh is
// destroyed; on failure it is left to the caller.
MeshHeader* MeshBuildConvert(BuildMesh* mesh, i32 strips);
// The default strip callback: greedy strips that keep the winding.
MeshHeader* MeshBuildTriStrip(BuildMesh* mesh, void* data);
MeshHeader* MeshBuildTriList(BuildMesh* mesh);
// Mode 0 grows each strip from one start; other modes try all three starts.
MeshHeader* MeshBuildStrips(BuildMesh* mesh, i32 mode, i32 keepWinding);

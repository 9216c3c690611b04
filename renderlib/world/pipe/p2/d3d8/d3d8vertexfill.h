#pragma once
// What the atomic, sector and skin nodes share when they fill vertex
// buffers: the vertex layout of a format, prelight colours in the device's
// form, and the vertex space of an instanced mesh.
#include "base/types.h"
#include "os/d3d8/d3d8.h"
#include "renderlib/src/plcore/color.h"

struct InstancedMesh;

struct D3D8VertexLayout {
    u32 stride;
    DWORD fvf;
    u32 normalOffset;  // 0 without normals
    u32 colourOffset;  // 0 without colours
    u32 texOffset;     // of the first coordinate set
    i32 numTexSets;
};

// Position, then a normal and a colour when the format flags have them,
// then the coordinate sets.
D3D8VertexLayout D3D8MakeVertexLayout(u32 formatFlags, i32 numTexSets);

// A prelight colour as the device's 0xAARRGGBB, modulated by the material
// colour when it is given and not opaque white.
u32 D3D8PrelightColour(const RGBA& colour, const RGBA* material);

// Gives back the mesh's old space, then takes stride x vertices bytes:
// from the vertex-buffer pool, or a dynamic buffer of its own.
i32 D3D8MeshTakeVertexSpace(InstancedMesh* mesh, const D3D8VertexLayout& layout, bool ownBuffer);
// The mesh's vertices for writing; null when the lock fails. Discarding
// applies only to a buffer of its own.
u8* D3D8MeshLockVertices(InstancedMesh* mesh, bool discard);

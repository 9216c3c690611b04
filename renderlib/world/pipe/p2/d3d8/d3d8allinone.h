#pragma once
// The one-node pipelines that draw atomics and world sectors on Direct3D 8:
// the node instances the object's mesh header into buffers (again only when
// something changed), lights it, sets its transform and draws each mesh
// with its material. Its four callbacks can be replaced, so plug-ins reuse
// the node with their own instancing or drawing.
#include "base/types.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"

struct Atomic;
struct Matrix;
struct MeshHeader;
struct WorldSector;

// Object kinds the render callback is told.
enum : i32 {
    D3D8ObjectAtomic = 1,
    D3D8ObjectWorldSector = 255,
};

using D3D8AllInOneReinstanceCallBack = i32 (*)(void* object, InstancedMeshHeader* instanced,
                                               const MeshHeader* meshHeader, D3D8InstanceMeshCallBack perMesh);
using D3D8AllInOneLightingCallBack = void (*)(void* object);
using D3D8AllInOneRenderCallBack = void (*)(InstancedMeshHeader* instanced, void* object, i32 objectKind,
                                            u32 formatFlags);

struct AllInOneNodeData {
    D3D8InstanceMeshCallBack instanceMesh;
    D3D8AllInOneReinstanceCallBack reinstance;  // none for sectors
    D3D8AllInOneLightingCallBack lighting;
    D3D8AllInOneRenderCallBack render;
};

NodeDefinition* NodeD3D8AtomicAllInOneGetDefinition();
NodeDefinition* NodeD3D8WorldSectorAllInOneGetDefinition();
PipelineNode* D3D8AllInOneSetRenderCallback(PipelineNode* node, D3D8AllInOneRenderCallBack callBack);

// The atomic node's defaults.
i32 D3D8AtomicInstanceMesh(void* atomic, InstancedMesh* mesh, i32 reinstance);
i32 D3D8AtomicReinstance(void* atomic, InstancedMeshHeader* instanced, const MeshHeader* meshHeader,
                         D3D8InstanceMeshCallBack perMesh);
void D3D8AtomicLighting(void* atomic);
// The sector node's defaults.
i32 D3D8WorldSectorInstanceMesh(void* sector, InstancedMesh* mesh, i32 reinstance);
void D3D8WorldSectorLighting(void* sector);

// Draws every mesh of the instanced data with its material under the
// current lighting.
void D3D8DefaultRenderCallback(InstancedMeshHeader* instanced, void* object, i32 objectKind, u32 formatFlags);

// Whether the atomic's bounding sphere or the sector's box lies wholly inside
// the current camera's frustum, so that drawing it needs no clipping.
bool D3D8AllInOneInsideFrustum(void* object, i32 objectKind);

// Render state 143 (normalise normals) for a world matrix: needed only when
// lighting is on and the matrix may scale.
void D3D8SetNormalizeNormals(const Matrix* ltm);

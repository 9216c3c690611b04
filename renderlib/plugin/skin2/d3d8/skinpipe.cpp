// The skin pipeline: one node that instances a skinned atomic's geometry,
// blends its vertices by the bone matrices every frame, then lights and
// draws it with the world's atomic callbacks.
#include <cstring>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8vbpool.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/skin2/d3d8/skinblend.h"
#include "renderlib/plugin/skin2/skinplugin.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8allinone.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8vertexfill.h"
#include "renderlib/world/worldobj.h"

namespace {

// The geometry's vertices, shared by its meshes: a range of the pool kept
// for the instance, or a run of the dynamic buffer refilled each frame.
struct SkinVertices {
    // Null when hardwareTnL is set, because Instance reserves a pool range only without it.
    // LockVertices takes the null as the sign to use the dynamic buffer.
    IDirect3DVertexBuffer8* reserved;
    // Counted in vertices, not bytes: LockVertices multiplies it by the stride for the lock offset
    // and passes it on unchanged as the base vertex.
    u32 reservedBase;
    D3D8VertexLayout layout;
    u32 numVertices;
    u8 filled;  // the reserved range has its colours and coordinates
};

// The node's private data: SkinNodeInit fills it once, and SkinNodeBody calls lighting before
// render.
struct SkinNodeData {
    D3D8AllInOneLightingCallBack lighting;
    D3D8AllInOneRenderCallBack render;
};

// Names the hierarchy and render frame the one shared palette was last built for; FillMoving
// compares both before it builds again.
struct PaletteCache {
    const HAnimHierarchy* hierarchy;
    u16 frame;
};

PaletteCache paletteCache;
// Asked of the driver when SkinPipelineCreate runs. Instance uses it to decide where vertices
// live, and SkinNodeBody to decide how normals are renormalised.
bool hardwareTnL = false;

// The record sits in the extra bytes Instance asks for with the header, so it lives as long as the
// resource entry.
SkinVertices* VerticesOf(InstancedMeshHeader* instanced) { return static_cast<SkinVertices*>(InstancedExtra(instanced)); }

// Gives the pool range back with the same format and byte size it was created with, before the
// entry that holds those values is destroyed.
void DestroySkinInstance(ResourceEntry* entry) {
    InstancedMeshHeader* instanced = InstancedData(entry);
    SkinVertices* vertices = VerticesOf(instanced);
    if (vertices->reserved)
        D3D8VertexBufferPoolDestroy(vertices->layout.fvf, vertices->layout.stride * vertices->numVertices,
                                    vertices->reserved, vertices->reservedBase);
    vertices->reserved = nullptr;
    // The meshes only borrow the shared vertices.
    InstancedMesh* meshes = InstancedMeshes(instanced);
    for (u16 i = 0; i < instanced->numMeshes; ++i) meshes[i].vertexBuffer = nullptr;
    D3D8InstancedDataDestroy(entry);
}

// Meshes take the layout here; their vertices are the geometry's, so only
// the index buffers are their own.
i32 PrepareMesh(void* object, InstancedMesh* mesh, i32) {
    const Geometry* geometry = static_cast<Atomic*>(object)->geometry;
    const D3D8VertexLayout layout = D3D8MakeVertexLayout(geometry->flags, geometry->numTexCoordSets);
    mesh->stride = layout.stride;
    mesh->vertexFormat = layout.fvf;
    mesh->sharedPool = 1;
    // A mesh reaching past the geometry's vertices is refused, since FillStill indexes the range
    // without another test. The sum is taken in 64 bits: in 32 bits a first vertex of 0xFFFFFFF0
    // plus 32 vertices would wrap to 16 and pass.
    return u64{mesh->minVertexIndex} + mesh->numVertices <= static_cast<u64>(geometry->numVertices) ? 1 : 0;
}

InstancedMeshHeader* Instance(Atomic* atomic, Geometry* geometry) {
    const bool shared = geometry->numMorphTargets == 1;
    // With a single morph target the instance hangs on the geometry and its atomics share it. That
    // works because positions and normals are written again at each draw. Otherwise each atomic
    // keeps an instance of its own.
    ResourceEntry** slot = shared ? &geometry->repEntry : &atomic->repEntry;
    if (*slot) {
        InstancedMeshHeader* instanced = InstancedData(*slot);
        // A different serial number means the mesh data has changed since instancing, so the old
        // entry is freed and a new one built; a match only marks the entry as used.
        if (instanced->serialNum == geometry->mesh->serialNum) {
            ResourcesUseResEntry(*slot);
            return instanced;
        }
        ResourceEntryFree(*slot);
    }
    void* owner = shared ? static_cast<void*>(geometry) : static_cast<void*>(atomic);
    InstancedMeshHeader* instanced = D3D8InstanceMeshHeaderWith(atomic, owner, slot, geometry->mesh, PrepareMesh, 0,
                                                                sizeof(SkinVertices), DestroySkinInstance);
    if (!instanced) return nullptr;
    SkinVertices* vertices = VerticesOf(instanced);
    vertices->layout = D3D8MakeVertexLayout(geometry->flags, geometry->numTexCoordSets);
    vertices->numVertices = static_cast<u32>(geometry->numVertices);
    // With hardware transform and lighting nothing is reserved here and the vertices go through
    // the dynamic buffer each frame.
    if (!hardwareTnL && !D3D8VertexBufferPoolCreate(vertices->layout.fvf, vertices->layout.stride * vertices->numVertices,
                                                    &vertices->reserved, &vertices->reservedBase)) {
        // Without its vertices the fresh instance is no use, so it is freed rather than left in
        // the slot, where the next draw would find it with a matching serial number.
        ResourceEntryFree(*slot);
        return nullptr;
    }
    return instanced;
}

// The vertices to fill this frame, with the base the meshes draw from.
u8* LockVertices(SkinVertices* vertices, IDirect3DVertexBuffer8** buffer, u32* base) {
    const u32 stride = vertices->layout.stride;
    // Either way the result points at the geometry's vertex 0, and the caller must unlock the
    // buffer handed back. With a base of 100 and a stride of 32 the reserved lock starts at byte
    // 3200.
    if (vertices->reserved) {
        BYTE* data = nullptr;
        if (D3D8Failed(vertices->reserved->Lock(vertices->reservedBase * stride, stride * vertices->numVertices, &data,
                                                D3DLOCK_NOSYSLOCK)))
            return nullptr;
        *buffer = vertices->reserved;
        *base = vertices->reservedBase;
        return data;
    }
    void* data = nullptr;
    UINT dynamicBase = 0;
    if (!D3D8DynamicVertexBufferLock(stride, vertices->numVertices, buffer, &data, &dynamicBase)) return nullptr;
    *base = dynamicBase;
    return static_cast<u8*>(data);
}

// Colours and coordinates, which the bones do not move.
void FillStill(const Geometry* geometry, const SkinVertices& vertices, u8* data, InstancedMeshHeader* instanced) {
    const D3D8VertexLayout& layout = vertices.layout;
    const bool prelit = (geometry->flags & GeometryPrelit) != 0;
    InstancedMesh* meshes = InstancedMeshes(instanced);
    for (u16 m = 0; m < instanced->numMeshes; ++m) {
        InstancedMesh& mesh = meshes[m];
        const RGBA* modulate = (geometry->flags & GeometryModulateMaterialColor) ? &mesh.material->color : nullptr;
        // Stays 0xFF only if each prelit alpha in the mesh is 0xFF, since the values are ANDed:
        // one vertex at 0x80 brings it to 0x80 and marks the mesh as having vertex alpha.
        u8 alphas = 0xFF;
        for (u32 i = mesh.minVertexIndex; i < mesh.minVertexIndex + mesh.numVertices; ++i) {
            u8* vertex = data + i * layout.stride;
            if (prelit) {
                const u32 colour = D3D8PrelightColour(geometry->preLitLum[i], modulate);
                std::memcpy(vertex + layout.colourOffset, &colour, 4);
                alphas &= geometry->preLitLum[i].alpha;
            }
            for (i32 set = 0; set < layout.numTexSets; ++set)
                std::memcpy(vertex + layout.texOffset + 8 * set, &geometry->texCoords[set][i], 8);
        }
        mesh.vertexAlpha = prelit && alphas != 0xFF ? 1 : 0;
    }
}

// Positions and normals: blended through the bones, or as they are when
// the atomic has no skin or no hierarchy.
void FillMoving(Atomic* atomic, const Geometry* geometry, const D3D8VertexLayout& layout, u8* data) {
    const MorphTarget& target = geometry->morphTarget[0];
    const Vector3* normals = (geometry->flags & GeometryNormals) ? target.normals : nullptr;
    const Skin* skin = SkinGeometryGetSkin(geometry);
    HAnimHierarchy* hierarchy = SkinAtomicGetHAnimHierarchy(atomic);
    // The vertex counts must agree because the blend runs over the skin's vertices while the
    // buffer is sized for the geometry's. A skin read from native data has no vertices and so
    // falls through to the plain copy below.
    if (skin && hierarchy && skin->numVertices == geometry->numVertices) {
        Matrix* palette = SkinGetMatrixPalette();
        const u16 frame = WorldGetRenderFrame();
        if (paletteCache.hierarchy != hierarchy || paletteCache.frame != frame) {
            SkinMatrixPalette(atomic, skin, hierarchy, palette);
            paletteCache = PaletteCache{hierarchy, frame};
        }
        SkinBlendVertices(skin, palette, target.verts, normals, data, layout.stride, layout.normalOffset);
        return;
    }
    for (i32 v = 0; v < geometry->numVertices; ++v) {
        u8* vertex = data + static_cast<std::size_t>(v) * layout.stride;
        std::memcpy(vertex, &target.verts[v], 12);
        if (normals) std::memcpy(vertex + layout.normalOffset, &normals[v], 12);
    }
}

// Returns 1 when the atomic is drawn or has nothing to draw, and 0 when the device, the instance
// or the vertex lock is missing.
i32 SkinNodeBody(PipelineNode* node, const PipelineNodeParam* params) {
    auto* atomic = static_cast<Atomic*>(params->data);
    Geometry* geometry = atomic->geometry;
    if (!geometry || geometry->numVertices == 0 || !geometry->mesh || geometry->mesh->numMeshes == 0) return 1;
    // Nothing can be drawn without a Direct3D 8 device.
    if (!d3d8Driver.device) return 0;
    // Failed buffers fail the node, as the world's atomic node does.
    InstancedMeshHeader* instanced = Instance(atomic, geometry);
    if (!instanced) return 0;
    SkinVertices* vertices = VerticesOf(instanced);
    IDirect3DVertexBuffer8* buffer = nullptr;
    u32 base = 0;
    u8* data = LockVertices(vertices, &buffer, &base);
    if (!data) return 0;
    FillMoving(atomic, geometry, vertices->layout, data);
    const bool still = (geometry->flags & GeometryPrelit) || vertices->layout.numTexSets > 0;
    // A reserved range keeps its colours and coordinates, so they go in once. The dynamic run is
    // new memory at each draw and needs them again, whatever the filled mark says.
    if (still && !(vertices->reserved && vertices->filled)) FillStill(geometry, *vertices, data, instanced);
    vertices->filled = 1;
    buffer->Unlock();
    atomic->interpolator.flags &= ~AtomicInterpolatorDirtyInstance;
    InstancedMesh* meshes = InstancedMeshes(instanced);
    for (u16 m = 0; m < instanced->numMeshes; ++m) {
        // Set again at each draw, since the dynamic buffer and its base can differ from one lock
        // to the next.
        meshes[m].vertexBuffer = buffer;
        // Vertices were written at their geometry index counted from base, so with base 100 and a
        // first vertex of 40 the mesh starts at 140.
        meshes[m].baseVertex = base + meshes[m].minVertexIndex;
    }

    const auto& callbacks = *static_cast<const SkinNodeData*>(node->privateData);
    callbacks.lighting(atomic);
    Frame* frame = AtomicGetFrame(atomic);
    const Matrix* ltm = frame ? FrameGetLTM(frame) : nullptr;
    D3D8SetTransformWorld(ltm);
    u32 lighting = 0;
    // Read after the lighting callback has run, so the choice below follows the state this atomic
    // is drawn with.
    D3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    // Lit vertices on hardware are always renormalised. Otherwise the world matrix decides, and
    // without a frame there is no matrix and renormalising is switched off.
    if (lighting && hardwareTnL) D3D8SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    else if (ltm) D3D8SetNormalizeNormals(ltm);
    else D3D8SetRenderState(D3DRS_NORMALIZENORMALS, 0);
    callbacks.render(instanced, atomic, D3D8ObjectAtomic, geometry->flags);
    return 1;
}

i32 SkinNodeInit(PipelineNode* node) {
    *static_cast<SkinNodeData*>(node->privateData) = SkinNodeData{D3D8AtomicLighting, D3D8DefaultRenderCallback};
    return 1;
}

NodeDefinition MakeDefinition() {
    NodeDefinition definition{};
    definition.name = "nodeD3D8SkinAtomicAllInOne.csl";
    definition.body = SkinNodeBody;
    definition.pipelineNodeInit = SkinNodeInit;
    definition.privateDataSize = sizeof(SkinNodeData);
    return definition;
}

NodeDefinition skinNode = MakeDefinition();

}  // namespace

Pipeline* SkinPipelineCreate() {
    hardwareTnL = D3D8HasHardwareTnL();
    // A null hierarchy matches no atomic that reaches the cache test, so the first skinned draw
    // builds the palette. This matters after a reopen, when the palette is fresh zeroed memory.
    paletteCache = PaletteCache{};
    Pipeline* pipeline = PipelineCreate();
    if (!pipeline) return nullptr;
    pipeline->pluginId = SkinPluginId;
    pipeline->pluginData = 1;
    // Nodes are added between lock and unlock; if any of the three steps fails, the half-made
    // pipeline is destroyed and the caller gets null.
    if (!PipelineLock(pipeline) || !PipelineAddNodes(pipeline, nullptr, &skinNode) || !PipelineUnlock(pipeline)) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    return pipeline;
}

void SkinPipelineDestroy(Pipeline* pipeline) { PipelineDestroy(pipeline); }

/*
 * Works out how a mesh's vertices are laid out, packs their colours and finds buffer space for
 * them. The layout's stride and format are copied into the mesh when space is taken, and the lock
 * then maps just that mesh's range from those fields. So the order is layout, space, lock, and the
 * caller unlocks the buffer after writing.
 */
#include "renderlib/world/pipe/p2/d3d8/d3d8vertexfill.h"

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8vbpool.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"

D3D8VertexLayout D3D8MakeVertexLayout(u32 formatFlags, i32 numTexSets) {
    D3D8VertexLayout layout{12, D3DFVF_XYZ, 0, 0, 0, numTexSets};
    if (formatFlags & GeometryNormals) {
        // Each part starts where the stride stands so far. With normals, prelight and one
        // coordinate set, the offsets are 12, 24 and 28 and the stride ends at 36.
        layout.normalOffset = layout.stride;
        layout.stride += 12;
        layout.fvf |= D3DFVF_NORMAL;
    }
    if (formatFlags & GeometryPrelit) {
        layout.colourOffset = layout.stride;
        layout.stride += 4;
        layout.fvf |= D3DFVF_DIFFUSE;
    }
    layout.texOffset = layout.stride;
    layout.stride += 8 * static_cast<u32>(numTexSets);
    layout.fvf |= static_cast<DWORD>(numTexSets) << D3DFVF_TEXCOUNT_SHIFT;
    return layout;
}

u32 D3D8PrelightColour(const RGBA& colour, const RGBA* material) {
    u32 r = colour.red, g = colour.green, b = colour.blue, a = colour.alpha;
    if (material && !(material->red == 255 && material->green == 255 && material->blue == 255 && material->alpha == 255)) {
        // Adding 1 lets a shift replace division by 255: material 255 keeps 200 as 256 * 200 >> 8
        // = 200, 127 gives 100, and 0 gives 0.
        r = ((material->red + 1u) * r) >> 8;
        g = ((material->green + 1u) * g) >> 8;
        b = ((material->blue + 1u) * b) >> 8;
        a = ((material->alpha + 1u) * a) >> 8;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

i32 D3D8MeshTakeVertexSpace(InstancedMesh* mesh, const D3D8VertexLayout& layout, bool ownBuffer) {
    D3D8InstancedMeshReleaseVertices(mesh);
    mesh->stride = layout.stride;
    mesh->vertexFormat = layout.fvf;
    mesh->baseVertex = 0;
    // Multiplied in 64 bits so that a size beyond 32 bits is refused rather than wrapped to a
    // small allocation.
    const u64 bytes = u64{layout.stride} * mesh->numVertices;
    if (bytes > 0xFFFFFFFFu) return 0;
    mesh->sharedPool = ownBuffer ? 0 : 1;
    if (ownBuffer) return D3D8DynamicVertexBufferCreate(layout.fvf, static_cast<UINT>(bytes), &mesh->vertexBuffer);
    return D3D8VertexBufferPoolCreate(layout.fvf, static_cast<UINT>(bytes), &mesh->vertexBuffer, &mesh->baseVertex);
}

u8* D3D8MeshLockVertices(InstancedMesh* mesh, bool discard) {
    if (!mesh->vertexBuffer) return nullptr;
    // A pool buffer also holds other meshes' vertices, which a discard would throw away, so the
    // request is dropped for it.
    const DWORD flags = D3DLOCK_NOSYSLOCK | (discard && !mesh->sharedPool ? D3DLOCK_DISCARD : 0);
    BYTE* data = nullptr;
    if (D3D8Failed(mesh->vertexBuffer->Lock(mesh->baseVertex * mesh->stride, mesh->stride * mesh->numVertices, &data,
                                            flags)))
        return nullptr;
    return data;
}

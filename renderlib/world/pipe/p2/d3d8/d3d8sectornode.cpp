// The world-sector node's instancing and lighting: static geometry of a
// sector, in world space, always in the vertex-buffer pool.
#include <cstring>

#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/world/light.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8allinone.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8lights.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8vertexfill.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldobj.h"

namespace {

// Brings packed components to about unit range: 64 becomes 0.5 and -128 becomes -1.
constexpr f32 PackedNormalScale = 1.0f / 128.0f;

// Carried through the walk over a sector's lights: the stamp that marks a light as handled for
// this sector, and whether any light has been used so far.
struct SectorLighting {
    u16 stamp;
    bool any;
};

Light* LightLocal(Light* light, void* data) {
    auto* lighting = static_cast<SectorLighting*>(data);
    // A light already carrying this stamp was handled earlier in the same walk, so a light met
    // twice is set once. Lights without the world flag are passed over unstamped.
    if (light->lightFrame == lighting->stamp || !(LightGetFlags(light) & LightLightWorld)) return light;
    light->lightFrame = lighting->stamp;
    if (D3D8SetLocalLight(light)) lighting->any = true;
    return light;
}

}  // namespace

i32 D3D8WorldSectorInstanceMesh(void* object, InstancedMesh* mesh, i32) {
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = WorldGetCurrent();
    // The sum is made in 64 bits: a minimum index of 0xFFFFFFFF plus 2 vertices would wrap to 1 in
    // 32 bits and pass.
    if (!world || u64{mesh->minVertexIndex} + mesh->numVertices > sector->numVertices) return 0;
    const u32 flags = world->formatFlags;
    const D3D8VertexLayout layout = D3D8MakeVertexLayout(flags, GeometryTexCoordSetCount(flags));
    // Must come before the lock, which works out its offset and length from the stride and base
    // vertex stored here.
    if (!D3D8MeshTakeVertexSpace(mesh, layout, false)) return 0;
    u8* vertices = D3D8MeshLockVertices(mesh, false);
    if (!vertices) return 0;
    const RGBA* modulate = (flags & GeometryModulateMaterialColor) ? &mesh->material->color : nullptr;
    u8 alphas = 0xFF;
    for (u32 j = 0; j < mesh->numVertices; ++j) {
        const u32 i = mesh->minVertexIndex + j;
        u8* vertex = vertices + j * layout.stride;
        std::memcpy(vertex, &sector->vertices[i], 12);
        if (flags & GeometryNormals) {
            const PackedNormal& packed = sector->normals[i];
            const Vector3 normal{packed.x * PackedNormalScale, packed.y * PackedNormalScale, packed.z * PackedNormalScale};
            std::memcpy(vertex + layout.normalOffset, &normal, 12);
        }
        if (flags & GeometryPrelit) {
            const u32 colour = D3D8PrelightColour(sector->preLitLum[i], modulate);
            std::memcpy(vertex + layout.colourOffset, &colour, 4);
            // The AND stays 0xFF only if every alpha is 255; a single 0x80 clears bits for good.
            // It reads the alpha before modulation, since the render callback tests the material's
            // alpha separately.
            alphas &= sector->preLitLum[i].alpha;
        }
        for (i32 set = 0; set < layout.numTexSets; ++set)
            std::memcpy(vertex + layout.texOffset + 8 * set, &sector->texCoords[set][i], 8);
    }
    mesh->vertexBuffer->Unlock();
    mesh->vertexAlpha = (flags & GeometryPrelit) && alphas != 0xFF ? 1 : 0;
    return 1;
}

void D3D8WorldSectorLighting(void* object) {
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = WorldGetCurrent();
    // With no current world or an unlit format, finishing with 0 switches lighting off, so the
    // sector does not keep the previous object's lights.
    if (!world || !(world->formatFlags & GeometryLight)) {
        D3D8LightsFinish(0, D3D8ObjectWorldSector);
        return;
    }
    // Has to precede the global lights, which add to this sum.
    D3D8LightsResetAmbient();
    // The new stamp makes the marks left by earlier objects stale. Global lights are set before
    // the sector's local ones, and either kind is enough to keep lighting on.
    SectorLighting lighting{++WorldObjectModuleGlobals()->lightFrame, D3D8SetGlobalLights(LightLightWorld) != 0};
    WorldSectorForAllLights(sector, LightLocal, &lighting);
    D3D8LightsFinish(lighting.any ? 1 : 0, D3D8ObjectWorldSector);
}

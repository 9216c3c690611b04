// The mesh module: its pools, cache, settings and shared frames.
#include "engine/assets/mesh.h"

#include <cstring>

#include "base/format.h"
#include "engine/assets/matanim.h"
#include "engine/assets/meshads.h"
#include "engine/assets/meshload.h"
#include "engine/assets/mesh_internal.h"
#include "engine/assets/rescache.h"
#include "engine/core/blockpool.h"
#include "engine/core/engineflags.h"
#include "engine/core/host.h"
#include "engine/core/util.h"
#include "engine/objects/meshline.h"
#include "engine/objects/framenode.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "renderlib/src/frame.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"

namespace {

// The single state record of the module. A non-null pool marks it as started; Mesh_Init,
// Mesh_Shutdown and Mesh_FreeAll all test that first.
MeshModule module{};

}  // namespace

MeshModule& Mesh_Module() { return module; }

Util_Function* Mesh_GetLineTest() { return module.lineSlot; }

// A second call while the module runs returns at once, so pools, cache and frames are created once
// per start-up.
void Mesh_Init() {
    if (module.pool) return;
    // The reset also wipes any setting made before start-up, so the non-zero defaults have to be
    // assigned after it.
    module = MeshModule{};
    MeshAds_Install();
    module.pool = BlockPool_Create(sizeof(Mesh), 8);
    module.cache = ResCache_Create();
    // The line test is handed on through a callback slot, taken once for
    // every start-up of the module: the table's slots are never given back.
    static Util_Function* const lineSlot =
        Util_AddCallbackSlot(reinterpret_cast<Util_Function>(&Mesh_ForAllLineIntersections));
    // The reset cleared this pointer, so each start-up puts the one kept slot back.
    module.lineSlot = lineSlot;
    module.drawFrame = FrameCreate();
    module.envFrame = FrameCreate();
    // Without a root frame both frames still exist, but hang under no parent.
    if (Frame* root = Host_RootFrame()) {
        if (module.drawFrame) FrameAddChild(root, module.drawFrame);
        if (module.envFrame) FrameAddChild(root, module.envFrame);
    }
    module.envCoefficient = -1.0f;
    module.sequences = 1;
    module.texDictionaries = 1;
    MatAnim_Init();
}

// Meshes go first, while the pools, the cache and the shared frames still exist. The final reset
// clears the pool pointer, so a repeated call does nothing and Mesh_Init can start afresh.
void Mesh_Shutdown() {
    if (!module.pool) return;
    Mesh_FreeAll();
    MatAnim_Shutdown();
    BlockPool_Release(module.pool);
    ResCache_Destroy(static_cast<ResourceCache*>(module.cache));
    if (module.drawFrame) FrameDestroy(module.drawFrame);
    if (module.envFrame) FrameDestroy(module.envFrame);
    module = MeshModule{};
}

void Mesh_FreeAll() {
    if (!module.pool) return;
    // Instances first, so each loaded mesh goes with the last of its group.
    for (u32 pass = 0; pass < 2; ++pass) {
        BlockPool_Iterate(
            module.pool,
            [](void* block, void* arg) -> u32 {
                auto* mesh = static_cast<Mesh*>(block);
                // Pass 0 makes the right side true, so records with a source are destroyed; pass 1
                // makes it false and takes the loaded meshes still in the pool.
                if ((mesh->source != nullptr) == (*static_cast<u32*>(arg) == 0)) Mesh_Destroy(mesh);
                return 0;
            },
            &pass);
    }
    // Runs after the meshes, because destroying a mesh releases the animations of its materials.
    MatAnim_FreeAll();
}

BlockPool* Mesh_GetInstancePool() { return module.pool; }
void* Mesh_GetCache() { return module.cache; }

void Mesh_SetFlags(Mesh* mesh, u16 bits, u32 on) {
    if (!mesh) return;
    // The operands widen to int, so ~bits has high bits set that the cast drops. Clearing 0x40
    // from 0x48 leaves 0x08.
    mesh->renderFlags = static_cast<u16>(on ? mesh->renderFlags | bits : mesh->renderFlags & ~bits);
}

// Either output may be null when the caller does not want it. On a 0 result neither is written.
u32 Mesh_GetBounds(const Mesh* mesh, Vector3d* centre, f32* radius) {
    if (!mesh || !mesh->atomic) return 0;
    const Sphere* sphere = AtomicGetBoundingSphere(mesh->atomic);
    if (centre) *centre = Vector3d{sphere->center.x, sphere->center.y, sphere->center.z};
    if (radius) *radius = sphere->radius;
    return 1;
}

void Mesh_SetLoadFlag(u32 on) { module.loadFlag = on; }
u32 Mesh_GetLoadFlag() { return module.loadFlag; }
void Mesh_SetEnvMapCoefficient(f32 coefficient) { module.envCoefficient = coefficient; }
f32 Mesh_GetEnvMapCoefficient() { return module.envCoefficient; }
void Mesh_SetSequenceSwitch(u32 on) { module.sequences = on; }
u32 Mesh_GetSequenceSwitch() { return module.sequences; }
void Mesh_SetTexDictionarySwitch(u32 on) { module.texDictionaries = on; }
u32 Mesh_GetTexDictionarySwitch() { return module.texDictionaries; }
Frame* Mesh_GetDrawFrame() { return module.drawFrame; }
Frame* Mesh_GetEnvMapFrame() { return module.envFrame; }
void Mesh_SetEnvMapNode(FrameNode* node) { module.envNode = node; }

// The texture is set on the materials of the geometry, and instances share the loaded mesh's
// atomic, so the change shows on the others of the group too. Materials with another effect are
// left alone.
void Mesh_SetEnvMapTexture(Mesh* instance, Texture* texture) {
    if (!instance || !instance->atomic || !EngineFlags_Test(ENGINEFLAG_MATERIALEFFECTS)) return;
    GeometryForAllMaterials(
        AtomicGetGeometry(instance->atomic),
        [](Material* material, void* data) -> Material* {
            if (MatFXMaterialGetEffects(material) == MatFXEffectEnvMap) {
                MatFXMaterialSetEnvMapTexture(material, static_cast<Texture*>(data));
            }
            return material;
        },
        texture);
}

// Each separator moves the start just past it, so the last one wins: "a\b/c.lwo" gives "c.lwo". A
// path without separators is copied from its start, and one ending in a separator, or a null path,
// gives an empty name.
void Path_GetFileName(char* out, u32 capacity, const char* path) {
    if (!out || capacity == 0) return;
    const char* name = path ? path : "";
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/') name = c + 1;
    Fmt_Copy(out, capacity, name);
}

// Loading, instancing and destroying meshes.
#include "engine/assets/meshload.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "adclient/admanager.h"
#include "base/format.h"
#include "engine/assets/lwobject.h"
#include "engine/assets/matanim.h"
#include "engine/assets/mesh_internal.h"
#include "engine/assets/meshtexture.h"
#include "engine/assets/skinweights.h"
#include "engine/assets/rescache.h"
#include "engine/core/blockpool.h"
#include "engine/core/filesys.h"
#include "engine/core/memory.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/worldobj.h"

namespace {

constexpr u32 kNameCapacity = 260;

ResourceCache* Cache() { return static_cast<ResourceCache*>(Mesh_Module().cache); }


// The folder of a logical name ("" when it has none).
void FolderOf(const char* name, char (&out)[kNameCapacity]) {
    Fmt_Copy(out, name);
    char* last = std::strrchr(out, '\\');
    if (last) *last = '\0';
    else out[0] = '\0';
}

// Render flags and transparency from the file name: "A_" additive, "S_"
// multiplicative, "T_" alpha blended; "_ZT" no depth test, "_ZW" no depth
// write.
void ApplyNameFlags(Mesh* mesh, const char* name) {
    // The test works on an upper-case copy of the bare file name, so "fx\a_glow_zw" counts as
    // "A_GLOW_ZW": additive, without depth writes and marked transparent.
    char file[kNameCapacity];
    Path_GetFileName(file, sizeof file, name);
    for (char* c = file; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    u16 flags = mesh->renderFlags;
    if (std::strncmp(file, "A_", 2) == 0) flags = static_cast<u16>((flags | MESH_ADDITIVE) & ~MESH_FOG);
    else if (std::strncmp(file, "S_", 2) == 0) flags = static_cast<u16>((flags | MESH_MULTIPLICATIVE) & ~MESH_FOG);
    else if (std::strncmp(file, "T_", 2) == 0) flags |= MESH_ALPHA_BLEND;
    if (std::strstr(file, "_ZT")) flags |= MESH_NO_DEPTH_TEST;
    if (std::strstr(file, "_ZW")) flags |= MESH_NO_DEPTH_WRITE;
    // Repeats the fog removal for meshes whose additive or multiplicative flag came from the "&"
    // prefix, which the "A_" and "S_" tests do not see.
    if (flags & (MESH_ADDITIVE | MESH_MULTIPLICATIVE)) flags &= static_cast<u16>(~MESH_FOG);
    mesh->renderFlags = flags;
    if (flags & (MESH_ADDITIVE | MESH_MULTIPLICATIVE | MESH_ALPHA_BLEND)) mesh->state |= MESH_TRANSPARENT;
}

void SetMaterialAlpha(Mesh* mesh, u8 alpha) {
    // The materials belong to the shared geometry, so the change shows on each record using the
    // same atomic.
    GeometryForAllMaterials(
        AtomicGetGeometry(mesh->atomic),
        [](Material* material, void* data) -> Material* {
            material->color.alpha = *static_cast<u8*>(data);
            return material;
        },
        &alpha);
}

void SetUpMaterialAnimation(Mesh* mesh) {
    Geometry* geometry = AtomicGetGeometry(mesh->atomic);
    const i32 count = GeometryGetNumMaterials(geometry);
    for (i32 i = 0; i < count && mesh->matAnim && static_cast<u32>(i) < mesh->matAnim->surfaceTextCount; ++i) {
        // Surface texts run parallel to the geometry's materials, so index i must mean the same
        // material in both. The text passed on is null for a material without effects.
        MatAnim_SetupMaterial(mesh, GeometryGetMaterial(geometry, i), mesh->matAnim->surfaceTexts[i]);
    }
}

// Every other record sharing the mesh's atomic.
template <typename Each>
void ForOtherMembers(Mesh* mesh, Each each) {
    // The pool callback takes a plain function and one pointer, so the mesh and the caller's
    // functor travel together in this struct.
    struct Walk {
        Mesh* mesh;
        Each* each;
    } walk{mesh, &each};
    BlockPool_Iterate(
        Mesh_Module().pool,
        [](void* block, void* arg) -> u32 {
            auto* walk = static_cast<Walk*>(arg);
            auto* other = static_cast<Mesh*>(block);
            // Sharing an atomic is what defines a group, so the mesh must still hold its atomic
            // while this walk runs.
            if (other != walk->mesh && other->atomic == walk->mesh->atomic) (*walk->each)(other);
            return 0;
        },
        &walk);
}

}  // namespace

// Releases the record with its environment textures and texts. The record is shared by a whole
// group of instances, so only the last member may call this for a loaded mesh.
void Mesh_FreeMaterialRecord(MeshMaterialRecord* record) {
    if (!record) return;
    for (u32 i = 0; i < record->envTextureCount; ++i) TextureDestroy(record->envTextures[i]);
    for (u32 i = 0; i < record->surfaceTextCount; ++i) Mem_FreeAligned(record->surfaceTexts[i]);
    Mem_FreeAligned(record->surfaceTexts);
    Mem_FreeAligned(record);
}

namespace {

// The last member of a group takes the atomic and everything that hangs on
// it with it.
void DestroyGroupData(Mesh* mesh) {
    // The order matters: material effects are released while the geometry still exists, the atomic
    // leaves its world and frame before it is destroyed, and the frame goes only after the atomic
    // has let go of it.
    Geometry* geometry = AtomicGetGeometry(mesh->atomic);
    GeometryForAllMaterials(
        geometry,
        [](Material* material, void*) -> Material* {
            MatAnim_Release(material);
            return material;
        },
        nullptr);
    if (World* world = AtomicGetWorld(mesh->atomic)) WorldRemoveAtomic(world, mesh->atomic);
    AtomicSetFrame(mesh->atomic, nullptr);
    AtomicDestroy(mesh->atomic);
    // Without this flag the atomic sits on the module's shared drawFrame, which other meshes still
    // need.
    if (mesh->state & MESH_OWN_FRAME) FrameDestroy(mesh->frame);
    Mesh_FreeMaterialRecord(mesh->matAnim);
    if (mesh->texDictionary) TexDictionaryDestroy(mesh->texDictionary);
}

// Tries the cache first and converts the object only when that yields nothing. A new conversion is
// saved for the next run, and a failed save does not matter to the mesh returned.
Mesh* LoadOrConvert(const char* key, u16 renderFlags) {
    char objectPath[kNameCapacity], folder[kNameCapacity];
    Fmt_Print(objectPath, sizeof objectPath, "%s.lwo", key);
    FolderOf(key, folder);
    MeshTexture_Begin(nullptr, renderFlags);
    Mesh* mesh = Mesh_LoadDFF(key, objectPath);
    MeshTexture_End();
    if (mesh) return mesh;
    LwoObject* object = LwoObject_Load(objectPath, -1);
    if (!object) {
        // A missing object file is passed over silently; the message is only for one that exists
        // but cannot be read.
        if (Fs_FileExists(objectPath))
            std::fprintf(stderr, "mesh: \"%s\" is damaged or not an object file; it is left out\n", objectPath);
        return nullptr;
    }
    // The object's folder is where its textures are read from
    // (Mesh_SetTexturePath's work), only while it is converted.
    MeshTexture_Begin(folder, renderFlags);
    mesh = Mesh_ConvertLwo(object, key);
    MeshTexture_End();
    LwoObject_Free(object);
    if (mesh) Mesh_SaveDFF(mesh, key);
    return mesh;
}

}  // namespace

// Reads the letters between "&" and the first "_", capitals only. "&AM_rock" gives additive,
// mipmaps and anisotropic filtering. Without an underscore the whole rest of the name counts as
// letters, and a name without "&" gives 0.
u16 Mesh_PrefixFlags(const char* name) {
    char file[kNameCapacity];
    Path_GetFileName(file, sizeof file, name);
    if (file[0] != '&') return 0;
    const char* end = std::strchr(file, '_');
    const std::string_view letters(file + 1, end ? static_cast<std::size_t>(end - file - 1) : std::strlen(file + 1));
    const auto has = [&](char c) { return letters.find(c) != std::string_view::npos; };
    u16 flags = 0;
    // Only one blend mode can win: A goes before S, and S before T.
    if (has('A')) flags |= MESH_ADDITIVE;
    else if (has('S')) flags |= MESH_MULTIPLICATIVE;
    else if (has('T')) flags |= MESH_ALPHA_BLEND;
    if (has('R') && has('W')) flags |= MESH_NO_DEPTH_TEST | MESH_NO_DEPTH_WRITE;
    else if (has('R')) flags |= MESH_NO_DEPTH_WRITE;
    else if (has('W')) flags |= MESH_NO_DEPTH_TEST;
    if (has('M')) flags |= MESH_MIPMAPS | MESH_ANISOTROPIC;
    if (has('F')) flags |= MESH_ANISOTROPIC;
    return flags;
}

// Sets only the name and the two opacity factors; the other fields stay as the pool delivers them.
// Mesh_Load later ORs bits into renderFlags and state, so it counts on both starting at zero.
Mesh* Mesh_NewRecord(const char* name) {
    auto* mesh = static_cast<Mesh*>(BlockPool_Alloc(Mesh_Module().pool));
    if (!mesh) return nullptr;
    mesh->name = Mem_StrDup(name);
    mesh->fade = 1.0f;
    mesh->alpha = 1.0f;
    return mesh;
}

MeshMaterialRecord* Mesh_NewMaterialRecord(u32 materialCount) {
    auto* record = static_cast<MeshMaterialRecord*>(Mem_AllocAligned(sizeof(MeshMaterialRecord), 16));
    if (!record) return nullptr;
    std::memset(record, 0, sizeof *record);
    // No real alpha is negative, so the first AlphaStep always sees a change and writes the
    // materials.
    record->lastAlpha = -1.0f;
    if (materialCount > 0) {
        record->surfaceTexts = static_cast<char**>(Mem_AllocAligned(materialCount * sizeof(char*), 16));
        if (!record->surfaceTexts) {
            Mem_FreeAligned(record);
            return nullptr;
        }
        std::memset(record->surfaceTexts, 0, materialCount * sizeof(char*));
        record->surfaceTextCount = materialCount;
    }
    return record;
}

// An empty text is ignored rather than stored, so a call with "" cannot clear an entry and a null
// entry keeps meaning "no effects".
void Mesh_SetSurfaceText(MeshMaterialRecord* record, u32 material, const char* text) {
    if (!record || material >= record->surfaceTextCount || !text || !*text) return;
    Mem_FreeAligned(record->surfaceTexts[material]);
    record->surfaceTexts[material] = Mem_StrDup(text);
}

// Returns an instance of a cached mesh when there is one; otherwise loads the mesh, sets up its
// effects and flags and adds it to the cache. The name works with or without ".lwo", as
// "cars\van.LWO" and "cars\van" give the same key.
Mesh* Mesh_Load(const char* name, u32 flags) {
    if (!name || !Mesh_Module().pool) return nullptr;
    char key[kNameCapacity];
    Fmt_Copy(key, name);
    if (char* extension = strcasestr(key, ".lwo")) *extension = '\0';
    if (!(flags & MESH_LOAD_UNCACHED)) {
        if (Mesh* found = static_cast<Mesh*>(ResCache_Find(Cache(), key, nullptr))) {
            // The reference is given back at once because instances are not counted in the cache;
            // Mesh_Destroy finds out who still shares the atomic by walking the pool.
            ResCache_Release(Cache(), found);
            return Mesh_CreateInstance(found);
        }
    }
    // The current dictionary is global state, so it is remembered here and restored before either
    // outcome is handled. Later texture reads would otherwise land in this mesh's dictionary.
    TexDictionary* previous = TexDictionaryGetCurrent();
    const u16 prefixFlags = Mesh_PrefixFlags(key);
    // The documented load makes the mesh a new, empty dictionary; here it is
    // filled from the texture dictionary file beside the object when there
    // is one, so that textures kept in the device's own (DXT) form are found
    // before any picture is read.
    TexDictionary* dictionary = Mesh_GetTexDictionarySwitch() ? MeshTexture_CreateDictionary(key) : nullptr;
    if (dictionary) TexDictionarySetCurrent(dictionary);
    Mesh* mesh = LoadOrConvert(key, prefixFlags);
    if (mesh) {
        // The textures of the material effects (sequence frames, environment
        // maps) come from the object's folder like those of its surfaces;
        // with the plain image path they would not be found.
        char folder[kNameCapacity];
        FolderOf(key, folder);
        MeshTexture_Begin(folder, prefixFlags);
        SetUpMaterialAnimation(mesh);
        MeshTexture_End();
    }
    TexDictionarySetCurrent(previous);
    if (!Ads_CheckNonNull(mesh)) {
        // No mesh took the dictionary over, so it has to be destroyed here. It is no longer the
        // current one by then.
        if (dictionary) TexDictionaryDestroy(dictionary);
        return nullptr;
    }
    mesh->renderFlags |= prefixFlags;
    mesh->texDictionary = dictionary;
    Ads_BindSurface(mesh, key);
    if (flags & MESH_LOAD_OWN_FRAME) {
        mesh->frame = FrameCreate();
        mesh->state |= MESH_OWN_FRAME;
        AtomicSetFrame(mesh->atomic, mesh->frame);
    }
    if (flags & MESH_LOAD_SKINNED) mesh->state |= MESH_SKINNED;
    // Fog must be set before ApplyNameFlags, which takes it away again from additive and
    // multiplicative meshes.
    if (Mesh_GetLoadFlag()) mesh->renderFlags |= MESH_FOG;
    ApplyNameFlags(mesh, key);
    // 254 is also the ceiling that AlphaStep keeps to. The cache file was written earlier, so it
    // still holds the materials' own alpha.
    if (mesh->state & MESH_TRANSPARENT) SetMaterialAlpha(mesh, 254);
    if (!(flags & MESH_LOAD_UNCACHED)) ResCache_Add(Cache(), key, mesh, 0);
    return mesh;
}

// The new record shares atomic, materials, frame and dictionary with the head and owns only its
// name and bone set. An instance of an instance is attached to the head, so a group is never more
// than one level deep.
Mesh* Mesh_CreateInstance(Mesh* mesh) {
    if (!mesh || !Mesh_Module().pool) return nullptr;
    Mesh* head = mesh->source ? mesh->source : mesh;
    auto* instance = static_cast<Mesh*>(BlockPool_Alloc(Mesh_Module().pool));
    if (!instance) return nullptr;
    *instance = *head;
    instance->name = head->name ? Mem_StrDup(head->name) : nullptr;
    // The struct copy above also copied the head's name and boneSet pointers; both are replaced,
    // because Mesh_Destroy frees them for each record.
    instance->boneSet = SkinWeights_Clone(head->boneSet);
    instance->source = head;
    // Instances form a chain from the newest to the oldest: the head's lastInstance is the newest,
    // and previousInstance leads back from there.
    instance->previousInstance = head->lastInstance;
    instance->lastInstance = nullptr;
    head->lastInstance = instance;
    Ads_CopyBinding(head, instance);
    return instance;
}

// Destroys one record. The shared data goes with it only when no other record uses the same
// atomic; otherwise a remaining member takes over the links and, if the head is leaving, the
// head's place.
void Mesh_Destroy(Mesh* mesh) {
    if (!mesh || !Mesh_Module().pool) return;
    Ads_ReleaseMesh(mesh);
    Mem_FreeAligned(mesh->name);
    mesh->name = nullptr;
    if (mesh->atomic) {
        SkinWeights_Free(mesh);
        Mesh* heir = nullptr;
        ForOtherMembers(mesh, [&](Mesh* other) {
            if (!heir) heir = other;
        });
        if (!heir) {
            DestroyGroupData(mesh);
            ResCache_Release(Cache(), mesh);
        } else {
            // The group lives on: the cache and the instances point at a
            // remaining member.
            Mesh* newHead = mesh->source ? mesh->source : heir;
            ForOtherMembers(mesh, [&](Mesh* other) {
                // The new head must end with a null source, because that is how
                // Mesh_CreateInstance and this function recognise a head.
                if (other->source == mesh) other->source = other == newHead ? nullptr : newHead;
                if (other->previousInstance == mesh) other->previousInstance = mesh->previousInstance;
                if (other->lastInstance == mesh) other->lastInstance = mesh->previousInstance;
            });
            if (!mesh->source) {
                // A new head that was itself the newest instance must not point at itself. With A
                // older and B newer, promoting B sets its lastInstance to A, while promoting A
                // sets it to B.
                newHead->lastInstance = mesh->lastInstance == newHead ? newHead->previousInstance : mesh->lastInstance;
                ResCache_Replace(Cache(), mesh, newHead);
            }
        }
    }
    BlockPool_Free(Mesh_Module().pool, mesh);
}

void Mesh_DestroyAndClear(Mesh** slot) {
    if (!slot) return;
    Mesh_Destroy(*slot);
    *slot = nullptr;
}

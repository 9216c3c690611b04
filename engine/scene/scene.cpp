// The scene module: the scene pool, the loaded-scene cache and loading.
#include "engine/scene/scene.h"

#include <cstring>

#include "base/format.h"
#include "engine/assets/meshload.h"
#include "engine/assets/rescache.h"
#include "engine/core/blockpool.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "engine/core/hash.h"
#include "engine/core/strparse.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene_internal.h"
#include "os/win32/file.h"

namespace {

constexpr u32 kPathCapacity = 512;
constexpr u32 kNameCapacity = 1100;  // names come from lines of at most 1,023 characters

// Holds every scene record, loaded or instanced. While it is null, before Scene_Init or after
// Scene_Shutdown, Scene_Load returns null.
BlockPool* g_pool;
ResourceCache* g_cache;
bool g_cacheDisabled;

// "%s.lws" unless the name already ends in the extension (any case).
void SceneFileName(const char* name, char* out, u32 capacity) {
    // "house" becomes "house.lws" while "house.LWS" is kept as written. The length test keeps the
    // pointer from moving before the start of a short name.
    const size_t length = std::strlen(name);
    if (length >= 4 && Str_EqualNoCase(name + length - 4, ".lws"))
        Fmt_Copy(out, capacity, name);
    else
        Fmt_Print(out, capacity, "%s.lws", name);
}

// The name up to its last '\'.
char* DirectoryOf(const char* fileName) {
    // "maps\house.lws" gives "maps"; a name without a backslash gives an empty string, which
    // ObjectPath treats as no folder. The caller frees the result.
    const char* slash = std::strrchr(fileName, '\\');
    const size_t length = slash ? static_cast<size_t>(slash - fileName) : 0;
    char* directory = static_cast<char*>(Mem_AllocAligned(static_cast<u32>(length + 1), 4));
    if (directory) {
        std::memcpy(directory, fileName, length);
        directory[length] = '\0';
    }
    return directory;
}

// A record as the load starts it.
void ResetRecord(LwsScene* scene, u32 flags) {
    // The directory is carried across the clearing because ReadCache resets the record in
    // mid-load, and the text load that follows still needs the folder to find meshes.
    char* directory = scene->directory;
    *scene = LwsScene{};
    scene->directory = directory;
    // Zero is a valid index, so "none" has to be set to -1 explicitly.
    scene->firstCamera = scene->firstLight = -1;
    scene->rootLinks = -1;
    if (flags & SCENE_LOAD_LOOP) scene->flags |= SCENE_LOOPS;
}

void DeleteCacheFile(const char* cachePath) {
    if (const char* path = Fs_ResolvePath(cachePath, 0)) DeleteFileA(path);
}

// Reads the cache; a file that cannot be read whole is deleted.
bool ReadCache(LwsScene* scene, const char* cachePath, u32 flags, u32** boneParents) {
    if (Scene_ReadCache(scene, cachePath, boneParents)) {
        // Looping is decided by this call's flags, so the bit stored in the cache file is
        // overridden either way.
        scene->flags = (flags & SCENE_LOAD_LOOP) ? scene->flags | SCENE_LOOPS : scene->flags & ~SCENE_LOOPS;
        return true;
    }
    Scene_FreeShared(scene);
    ResetRecord(scene, flags);
    DeleteCacheFile(cachePath);
    return false;
}

u32 FreeBlock(void* block, void*) {
    Scene_Free(static_cast<LwsScene*>(block));
    return 0;
}

}  // namespace

void Scene_Init() {
    if (!g_pool) g_pool = BlockPool_Create(sizeof(LwsScene), alignof(LwsScene));
    if (!g_cache) g_cache = ResCache_Create();
}

void Scene_Shutdown() {
    // The scenes go first, because Scene_Free still uses both the pool and the cache.
    Scene_FreeAll();
    if (g_pool) BlockPool_Release(g_pool);
    ResCache_Destroy(g_cache);
    g_pool = nullptr;
    g_cache = nullptr;
}

BlockPool* Scene_GetPool() { return g_pool; }
ResourceCache* Scene_GetCache() { return g_cache; }

// Affects only the sharing of scenes already in memory; the compiled "lsf" file is still read and
// written.
void Scene_DisableCache() { g_cacheDisabled = true; }
void Scene_EnableCache() { g_cacheDisabled = false; }

LwsScene* Scene_Load(const char* name, FrameNode* parentFrame, u32 flags) {
    if (!name || !g_pool) return nullptr;
    char fileName[kPathCapacity];
    SceneFileName(name, fileName, sizeof(fileName));
    const bool useCache = !(flags & SCENE_LOAD_NO_CACHE) && !g_cacheDisabled;
    if (useCache) {
        // The key includes the extension, so "house" and "house.lws" find the same entry. A hit
        // yields an instance, never the loaded record itself.
        if (auto* found = static_cast<LwsScene*>(ResCache_Find(g_cache, fileName, nullptr))) {
            ResCache_Release(g_cache, found);
            return Scene_CreateInstance(found, parentFrame);
        }
    }
    char cachePath[kPathCapacity];
    if (!Cache_MakePath(cachePath, sizeof(cachePath), fileName, 0, "lsf")) return nullptr;
    // text stays null both when the compiled cache is current and when the source cannot be
    // opened, so a stale cache is still tried if the source is missing.
    void* text = Cache_IsStale(fileName, cachePath) ? Fs_Open(fileName, "r") : nullptr;

    auto* scene = static_cast<LwsScene*>(BlockPool_Alloc(g_pool));
    if (!scene) {
        Fs_Close(text);
        return nullptr;
    }
    ResetRecord(scene, flags);
    scene->directory = DirectoryOf(fileName);
    u32* boneParents = nullptr;
    bool ok = true;
    if (!text && !ReadCache(scene, cachePath, flags, &boneParents)) {
        text = Fs_Open(fileName, "r");  // rebuilt from the text
        ok = text != nullptr;
    }
    if (text) {
        ok = Scene_ParseText(scene, text, &boneParents) != 0;
        // A failed write only costs the cache file, which is deleted so that no partial one
        // remains; the load itself goes on.
        if (ok && !Scene_WriteCache(scene, cachePath, boneParents)) DeleteCacheFile(cachePath);
    }
    ok = ok && Scene_Build(scene, parentFrame, flags, boneParents);
    Mem_FreeAligned(boneParents);
    if (ok) {
        Scene_SetTime(scene, 0.0f);
        if (useCache) ResCache_Add(g_cache, fileName, scene, 0);
    }
    // These serve only the load and are dropped on success and failure alike. Clearing the
    // pointers matters because instances copy the record whole.
    Mem_FreeAligned(scene->directory);
    scene->directory = nullptr;
    Fs_Close(text);
    Mem_FreeAligned(scene->links);
    scene->links = nullptr;
    SceneNames_Free(&scene->itemNames);
    if (!ok) {
        Scene_Free(scene);
        return nullptr;
    }
    return scene;
}

void Scene_Free(LwsScene* scene) {
    if (!scene) return;
    if (scene->lights) {
        for (i32 i = 0; i < scene->lightCount; ++i) Light_Destroy(scene->lights[i]);
        Mem_FreeAligned(scene->lights);
        scene->lights = nullptr;
    }
    if (scene->frames) {
        const u32 total = u32{scene->itemCount} + scene->boneCount;
        for (u32 i = 0; i < total; ++i) {
            if (!scene->frames[i]) continue;
            if (Mesh* mesh = FrameNode_GetMesh(scene->frames[i])) Mesh_Destroy(mesh);
            FrameNode_Destroy(scene->frames[i]);
        }
        Mem_FreeAligned(scene->frames);
        scene->frames = nullptr;
    }
    // Neighbours are checked before unlinking. With A and B in a group, freeing A leaves the
    // shared data and clears B's link; freeing B then finds no neighbour and frees the data.
    if (!scene->previousInGroup && !scene->nextInGroup) Scene_FreeShared(scene);
    if (scene->previousInGroup) scene->previousInGroup->nextInGroup = scene->nextInGroup;
    if (scene->nextInGroup) scene->nextInGroup->previousInGroup = scene->previousInGroup;
    ResCache_Release(g_cache, scene);
    BlockPool_Free(g_pool, scene);
}

void Scene_Release(LwsScene** slot) {
    if (!slot) return;
    Scene_Free(*slot);
    *slot = nullptr;
}

void Scene_FreeAll() {
    if (!g_pool) return;
    // This includes instances, so pointers to scenes held elsewhere are dangling afterwards.
    BlockPool_Iterate(g_pool, FreeBlock, nullptr);
    BlockPool_Trim(g_pool, 1);
}

FrameNode* Scene_FindNumberedItem(LwsScene* scene, const char* name, i32 n) {
    if (!scene || !scene->frames || !name) return nullptr;
    char text[kNameCapacity];
    // "door" and 3 give "door_03", the form NameItemNode gives to nodes. Instances count from 0,
    // so the first item is "door_00". Only hashes are compared, and the first match in item order
    // wins.
    Fmt_Print(text, sizeof(text), "%s_%.2d", name, n);
    const u32 hash = Hash_String(text, 0, 1);
    for (u32 i = 0; i < scene->itemCount; ++i) {
        FrameNode* node = scene->frames[scene->items[i].frameIndex];
        if (node && FrameNode_GetNameHash(node) == hash) return node;
    }
    return nullptr;
}

// Returns the length field; startTime is not read. A null scene gives 0.
f32 Scene_GetStartTime(const LwsScene* scene) { return scene ? scene->length : 0.0f; }

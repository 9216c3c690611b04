#pragma once
// What the scene modules share among themselves.
#include <cstring>

#include "base/types.h"
#include "engine/core/memory.h"
#include "engine/scene/scene.h"

struct Mesh;

// Counts are stored in 16 bits; one key is kept free for the end key.
constexpr u32 SCENE_MAX_ITEMS = 0xFFFF;
constexpr u32 SCENE_MAX_BONES = 0xFFFF;
constexpr u32 SCENE_MAX_KEYS = 0xFFFE;
// A light's intensity is its envelope's value times this.
constexpr f32 SCENE_INTENSITY_SCALE = 5.0f;

// Grows (or shrinks) an array of T from oldCount to newCount entries; new
// entries are zeroed. Null on failure, the old array untouched.
template <typename T>
T* Scene_Resize(T* array, u32 oldCount, u32 newCount) {
    const u64 bytes = u64{newCount} * sizeof(T);
    if (bytes > 0x7FFFFFFFu) return nullptr;
    T* grown = static_cast<T*>(Mem_ReallocAligned(array, 16, static_cast<u32>(bytes ? bytes : sizeof(T))));
    if (grown && newCount > oldCount) std::memset(static_cast<void*>(grown + oldCount), 0, (newCount - oldCount) * sizeof(T));
    return grown;
}

// Appends a name (with its terminator), growing in 256-byte steps or by what
// the name needs; new space is zeroed. The name's offset, or -1 on failure.
i32 SceneNames_Append(SceneNames* names, const char* text, u32 length);
void SceneNames_Free(SceneNames* names);
const char* SceneNames_Get(const SceneNames* names, u32 offset);

// Parses ".lws" text from an open file into a zeroed record (its directory,
// firstCamera, firstLight and flags set). boneParents receives the bone
// parent table (null without bones). 0 when memory ran out.
u32 Scene_ParseText(LwsScene* scene, void* file, u32** boneParents);

// Builds the nodes of a parsed (or cache-read) scene under parentFrame.
u32 Scene_Build(LwsScene* scene, FrameNode* parentFrame, u32 flags, const u32* boneParents);
// Frees what a group shares: items with their keys, envelopes and lights,
// bones, names and links; the fields are cleared.
void Scene_FreeShared(LwsScene* scene);

// The local matrix of a pose: point x maps to (x - pivot) x S x R + P, with
// storedPivot the negated pivot.
void Scene_PoseMatrix(Matrix4* out, const f32 value[MOTION_CHANNELS], const Vector3d* pivotRotation,
                      const Vector3d* storedPivot);
// Segment lo of the keys around t (binary search) and the unclamped
// fraction; 0 when the segment has no length. count must be at least 2.
u32 Scene_FindKey(const MotionKey* keys, u32 count, f32 t, f32* fraction);


// The object's skin: weights read from the cache or computed, the bones
// relinked as a tree, bind matrices, and the mesh's skin built; or, when the
// mesh's skin exists, this scene's bone nodes bound to it. objectName is the
// mesh's logical name without ".lwo".
void Scene_BuildSkin(LwsScene* scene, SceneItem* item, FrameNode* parentFrame, const u32* boneParents,
                     const char* objectName);
// An instance's mesh drawn by the instance's own bone nodes.
void Scene_BindInstanceSkin(const LwsScene* loaded, LwsScene* instance, const SceneItem* item, Mesh* mesh);

// Name blocks and the data a scene group shares.
#include <cstring>

#include "engine/scene/scene_internal.h"

namespace {

// Stores strings back to back in one growing block and releases what a scene owns.
// SceneNames_Append hands out offsets, not pointers, because growing can move the block;
// SceneNames_Get turns an offset back into text. Scene_FreeShared also serves scenes that were
// only partly filled.
constexpr u32 kNameStep = 256;

}  // namespace

// Returns the offset of the new string, or -1 with the fields of names unchanged. In an empty
// block a 4-character text needs 5 bytes: capacity becomes 256, the offset is 0 and the next
// string starts at 5.
i32 SceneNames_Append(SceneNames* names, const char* text, u32 length) {
    const u64 needed = u64{static_cast<u32>(names->used)} + length + 1;
    // Leaves room for one more step, so the capacity below still fits an i32.
    if (needed > 0x7FFFFFFFu - kNameStep) return -1;
    if (needed > static_cast<u64>(names->capacity)) {
        u32 capacity = static_cast<u32>(names->capacity) + kNameStep;
        if (capacity < needed) capacity = static_cast<u32>(needed);
        char* grown = Scene_Resize(names->text, static_cast<u32>(names->capacity), capacity);
        if (!grown) return -1;
        names->text = grown;
        names->capacity = static_cast<i32>(capacity);
    }
    const i32 offset = names->used;
    std::memcpy(names->text + offset, text, length);
    names->text[offset + length] = '\0';
    names->used = offset + static_cast<i32>(length) + 1;
    return offset;
}

void SceneNames_Free(SceneNames* names) {
    Mem_FreeAligned(names->text);
    *names = SceneNames{};
}

const char* SceneNames_Get(const SceneNames* names, u32 offset) {
    return names->text && offset < static_cast<u32>(names->used) ? names->text + offset : "";
}

// The arrays inside the records go first, while the tables that point to them still exist.
// Pointers and counts are then cleared, so a second call finds an empty scene.
void Scene_FreeShared(LwsScene* scene) {
    if (scene->items) {
        for (u32 i = 0; i < scene->itemCount; ++i) {
            SceneItem* item = &scene->items[i];
            Mem_FreeAligned(item->keys);
            Mem_FreeAligned(item->dissolveValues);
            Mem_FreeAligned(item->dissolveTimes);
            Mem_FreeAligned(item->intensityValues);
            Mem_FreeAligned(item->intensityTimes);
            Mem_FreeAligned(item->light);
        }
    }
    if (scene->bones) {
        for (u32 b = 0; b < scene->boneCount; ++b) {
            Mem_FreeAligned(scene->bones[b].keys);
            Mem_FreeAligned(scene->bones[b].name);
        }
    }
    Mem_FreeAligned(scene->items);
    Mem_FreeAligned(scene->links);
    Mem_FreeAligned(scene->bones);
    scene->items = nullptr;
    scene->links = nullptr;
    scene->bones = nullptr;
    scene->itemCount = scene->itemCapacity = scene->boneCount = 0;
    SceneNames_Free(&scene->itemNames);
    SceneNames_Free(&scene->weightMapNames);
}

// After the last line of ".lws" text: end keys, the item tree and the bone
// parents. Parents that do not name an item or a bone of the same object,
// and loops of parents, are taken as none.
#include <vector>

#include "engine/scene/scene_internal.h"
#include "engine/scene/sceneparse.h"

namespace {

enum : u32 { kParentObject = 1, kParentLight = 2, kParentCamera = 3, kParentBone = 4 };

// Keys with more than one entry that end before the scene does hold their
// last pose to the end (their arrays have room for one more key).
void AddEndKey(MotionKey* keys, u16* count, f32 length) {
    if (*count > 1 && keys[*count - 1].time < length) {
        keys[*count] = keys[*count - 1];
        keys[*count].time = length;
        ++*count;
    }
}

void AddDissolveEndKey(SceneParser* parser, SceneItem* item, f32 length) {
    const u32 n = item->dissolveCount;
    if (n == 0 || item->dissolveTimes[n - 1] >= length || n >= SCENE_MAX_KEYS) return;
    f32* values = Scene_Resize(item->dissolveValues, n, n + 1);
    if (values) item->dissolveValues = values;
    f32* times = values ? Scene_Resize(item->dissolveTimes, n, n + 1) : nullptr;
    if (!times) {
        parser->failed = true;
        return;
    }
    item->dissolveTimes = times;
    values[n] = values[n - 1];
    times[n] = length;
    item->dissolveCount = static_cast<u16>(n + 1);
}

// The parent item of a parent entry, -1 for none or one out of range.
i32 ParentItemOf(const LwsScene* scene, u32 entry, i32 self, SceneItemLink* link) {
    if (entry == 0) return -1;
    const i32 number = static_cast<i32>(entry & 0xFFFF);
    i32 parent;
    switch (entry >> 28) {
    case kParentObject: parent = number - 1; break;
    case kParentLight: parent = scene->firstLight < 0 ? -1 : scene->firstLight - 1 + number; break;
    case kParentCamera: parent = scene->firstCamera < 0 ? -1 : scene->firstCamera - 1 + number; break;
    case kParentBone: parent = number - 1; break;
    default: return -1;
    }
    if (parent < 0 || parent >= scene->itemCount || parent == self) return -1;
    if (entry >> 28 == kParentBone) {
        link->ownerLink = parent;
        link->parentBone = static_cast<i32>((entry >> 16) & 0xFFF);
    }
    return parent;
}

// Cuts every loop of parents: walking up from each item, the first item met
// twice loses its parent.
void BreakLoops(std::vector<i32>& parentOf) {
    enum : u8 { kUnseen, kOnPath, kDone };
    std::vector<u8> state(parentOf.size(), kUnseen);
    for (size_t start = 0; start < parentOf.size(); ++start) {
        i32 last = -1;
        for (i32 i = static_cast<i32>(start); i >= 0 && state[i] == kUnseen; i = parentOf[i]) {
            state[i] = kOnPath;
            last = i;
        }
        if (last >= 0 && parentOf[last] >= 0 && state[parentOf[last]] == kOnPath) parentOf[last] = -1;
        for (i32 i = static_cast<i32>(start); i >= 0 && state[i] == kOnPath; i = parentOf[i]) state[i] = kDone;
    }
}

void ResolveParents(SceneParser* parser) {
    LwsScene* scene = parser->scene;
    const i32 count = scene->itemCount;
    std::vector<i32> parentOf(count);
    for (i32 i = 0; i < count; ++i) {
        SceneItemLink* link = &scene->links[i];
        link->ownerLink = link->parentBone = link->firstChild = link->nextSibling = -1;
        parentOf[i] = ParentItemOf(scene, parser->parents[i], i, link);
    }
    BreakLoops(parentOf);
    scene->rootLinks = -1;
    for (i32 i = count; i-- > 0;) {
        SceneItemLink* link = &scene->links[i];
        if (parentOf[i] < 0) {
            link->ownerLink = link->parentBone = -1;
            link->nextSibling = scene->rootLinks;
            scene->rootLinks = i;
        } else {
            link->nextSibling = scene->links[parentOf[i]].firstChild;
            scene->links[parentOf[i]].firstChild = i;
        }
    }
}

// Bone parents must be other bones of the same object, without loops.
void CheckBoneParents(SceneParser* parser) {
    LwsScene* scene = parser->scene;
    u32* table = parser->boneParents;
    std::vector<i32> parentOf(scene->boneCount);
    for (u32 b = 0; b < scene->boneCount; ++b) {
        const u32 entry = table[b];
        const bool valid = entry != 0 && entry - 1 < scene->boneCount && entry - 1 != b &&
                           parser->boneOwners[entry - 1] == parser->boneOwners[b];
        parentOf[b] = valid ? static_cast<i32>(entry - 1) : -1;
    }
    BreakLoops(parentOf);
    for (u32 b = 0; b < scene->boneCount; ++b) table[b] = parentOf[b] < 0 ? 0 : static_cast<u32>(parentOf[b]) + 1;
}

}  // namespace

void SceneParse_Finish(SceneParser* parser) {
    LwsScene* scene = parser->scene;
    SceneMotion_Close(parser);
    SceneEnvelope_Close(parser);
    if (parser->itemOpen) {  // the text ended inside the last item
        ++scene->itemCount;
        parser->itemOpen = false;
    }
    if (scene->itemCount < scene->itemCapacity) {
        // Shrinking never fails: the arrays keep their blocks.
        scene->items = Scene_Resize(scene->items, scene->itemCapacity, scene->itemCount);
        scene->links = Scene_Resize(scene->links, scene->itemCapacity, scene->itemCount);
        scene->itemCapacity = scene->itemCount;
    }
    for (u32 b = 0; b < scene->boneCount; ++b) AddEndKey(scene->bones[b].keys, &scene->bones[b].keyCount, scene->length);
    for (u32 i = 0; i < scene->itemCount; ++i) {
        SceneItem* item = &scene->items[i];
        AddEndKey(item->keys, &item->keyCount, scene->length);
        AddDissolveEndKey(parser, item, scene->length);
    }
    ResolveParents(parser);
    CheckBoneParents(parser);
}

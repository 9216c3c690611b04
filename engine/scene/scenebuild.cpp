// What a scene shows: one frame node per item and bone, meshes on objects,
// lights; and instances that share a loaded scene's data.
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/format.h"
#include "engine/assets/meshload.h"
#include "engine/core/blockpool.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene_internal.h"

namespace {

constexpr u32 kNameCapacity = 1100;
constexpr f32 kDegreesToRadians = 2.0f * 3.14159265358979f / 360.0f;

enum : u32 { kMeshUncached = 1, kMeshOwnFrame = 2, kMeshSkinned = 8 };

// Engine light kinds; LightWave distant, point and spot lights become 4, 1 and 3.
enum : u32 { kLightPoint = 1, kLightSpot = 2, kLightSoftSpot = 3, kLightDirectional = 4 };

// An item with keys rests at its first one. One without keys gets no offset or turn and a scale of
// 1, since a scale of zero would collapse it. The pivot applies in both cases.
void SetRestPose(FrameNode* node, const SceneItem* item) {
    static const f32 kRest[MOTION_CHANNELS] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    Matrix4 m;
    Scene_PoseMatrix(&m, item->keyCount ? item->keys[0].value : kRest, &item->pivotRotation, &item->pivot);
    FrameNode_SetMatrix(node, &m);
}

void NameItemNode(FrameNode* node, const char* name, i32 instance) {
    char text[kNameCapacity];
    Fmt_Print(text, sizeof(text), "%s_%.2i", name, instance);
    // Control characters and other bytes that are not letters, digits, punctuation or blanks
    // become underscores; spaces and tabs stay. The cast is needed because the ctype functions are
    // undefined for negative char values.
    for (char* c = text; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (!std::isalnum(u) && !std::ispunct(u) && !std::isblank(u)) *c = '_';
    }
    FrameNode_SetName(node, text);
}

// The logical name of an object item's model: "%s\\%s" (folder, name), or
// the name alone when the scene has no folder.
void ObjectPath(const LwsScene* scene, const char* name, char (&path)[kNameCapacity]) {
    if (scene->directory && scene->directory[0])
        Fmt_Print(path, sizeof(path), "%s\\%s", scene->directory, name);
    else
        Fmt_Copy(path, name);
}

void LoadMesh(const LwsScene* scene, FrameNode* node, const SceneItem* item, const char* name, u32 flags) {
    char path[kNameCapacity];
    ObjectPath(scene, name, path);
    u32 meshFlags = 0;
    if (flags & SCENE_LOAD_MESH_OWN_FRAME) meshFlags |= kMeshOwnFrame;
    // The mesh has to be told at load time that it will be skinned, although the skin itself is
    // built later, in BuildBones.
    if (item->firstBone >= 0) meshFlags |= kMeshSkinned;
    if (flags & SCENE_LOAD_MESH_UNCACHED) meshFlags |= kMeshUncached;
    // A mesh that fails to load leaves the node empty and the scene load continues; BuildBones
    // then skips that item's skin.
    if (Mesh* mesh = Mesh_Load(path, meshFlags)) FrameNode_SetMesh(node, mesh);
}

// Item nodes depth first, parents before children, in list order.
bool BuildItemNodes(LwsScene* scene, FrameNode* parentFrame, u32 flags) {
    struct Pending {
        i32 link;
        FrameNode* parent;
    };
    // An explicit stack replaces recursion, so a deep item tree cannot exhaust the call stack.
    std::vector<Pending> pending{{scene->rootLinks, parentFrame}};
    u32 next = 0;
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        if (at.link < 0) continue;
        const SceneItemLink* link = &scene->links[at.link];
        SceneItem* item = &scene->items[link->item];
        FrameNode* node = FrameNode_Create(at.parent);
        // Nodes made so far are already in scene->frames, so the caller's Scene_Free destroys
        // them.
        if (!node) return false;
        const char* name = SceneNames_Get(&scene->itemNames, link->name);
        NameItemNode(node, name, link->instance);
        scene->frames[next] = node;
        // Frame slots follow the order of the walk, not the order of items, so a node must be
        // looked up through frameIndex and not by item number.
        item->frameIndex = static_cast<u16>(next++);
        SetRestPose(node, item);
        if (!(flags & SCENE_LOAD_FRAMES_ONLY) && item->kind == 0) LoadMesh(scene, node, item, name, flags);
        // The sibling is pushed before the child so that the child is popped first. For A with
        // child B and sibling C the slots are A 0, B 1, C 2.
        pending.push_back({link->nextSibling, at.parent});
        pending.push_back({link->firstChild, node});
    }
    return true;
}

// Creates all bone nodes, hangs items on bones, places the bones, then builds the skins. The skins
// must come last: Scene_BuildSkin relinks the bones as a tree, while the earlier loops rely on
// next running through an object's bones as a flat list.
bool BuildBones(LwsScene* scene, FrameNode* parentFrame, const u32* boneParents) {
    FrameNode** boneNodes = scene->frames + scene->itemCount;
    for (u32 b = 0; b < scene->boneCount; ++b) {
        SceneBone* bone = &scene->bones[b];
        bone->index = b;
        // Bones start without a parent because a bone's parent may come later in the table; all
        // nodes must exist before any is attached.
        boneNodes[b] = FrameNode_Create(nullptr);
        if (!boneNodes[b]) return false;
        if (bone->name) {
            char text[kNameCapacity];
            Fmt_Print(text, sizeof(text), "%s_%.2d", bone->name, static_cast<i32>(b));
            FrameNode_SetName(boneNodes[b], text);
            Mem_FreeAligned(bone->name);
            bone->name = nullptr;
        }
    }
    for (u32 i = 0; i < scene->itemCount; ++i) {
        const SceneItemLink* link = &scene->links[i];
        if (link->ownerLink < 0 || link->parentBone < 0) continue;
        i32 bone = scene->items[scene->links[link->ownerLink].item].firstBone;
        // Walks parentBone steps along the owner's list, so 0 is its first bone and 2 its third.
        // If the list ends early, the item keeps the parent it got in BuildItemNodes.
        for (i32 k = 0; k < link->parentBone && bone >= 0; ++k) bone = scene->bones[bone].next;
        if (bone >= 0) FrameNode_Attach(scene->frames[scene->items[link->item].frameIndex], boneNodes[bone]);
    }
    for (u32 i = 0; i < scene->itemCount; ++i) {
        const SceneItem* item = &scene->items[i];
        FrameNode* itemNode = scene->frames[item->frameIndex];
        u32 number = 0;
        for (i32 b = item->firstBone; b >= 0; b = scene->bones[b].next) {
            SceneBone* bone = &scene->bones[b];
            const u32 entry = boneParents ? boneParents[b] : 0;
            // Entries are shifted by one so that 0 can mean the object itself: an entry of 3
            // attaches to bone 2. Without a table every bone hangs directly on its object.
            FrameNode_Attach(boneNodes[b], entry == 0 ? itemNode : boneNodes[entry - 1]);
            bone->frameIndex = item->frameIndex;
            // boneNumber restarts at 0 for each object, unlike index, which counts through the
            // whole scene.
            bone->boneNumber = number++;
            const f32 rest[MOTION_CHANNELS] = {bone->restPosition.x,  bone->restPosition.y,  bone->restPosition.z,
                                               bone->restDirection.x, bone->restDirection.y, bone->restDirection.z,
                                               1.0f,                  1.0f,                  1.0f};
            Matrix4 m;
            Scene_PoseMatrix(&m, rest, &bone->pivotRotation, &bone->pivot);
            FrameNode_SetMatrix(boneNodes[b], &m);
        }
    }
    for (u32 i = 0; i < scene->itemCount; ++i) {
        const SceneItemLink* link = &scene->links[i];
        SceneItem* item = &scene->items[link->item];
        if (item->firstBone < 0 || !FrameNode_GetMesh(scene->frames[item->frameIndex])) continue;
        char path[kNameCapacity];
        ObjectPath(scene, SceneNames_Get(&scene->itemNames, link->name), path);
        // The skin is identified by the model name without its extension: "maps\man.lwo" is passed
        // as "maps\man". The search ignores case.
        if (char* extension = strcasestr(path, ".lwo")) *extension = '\0';
        Scene_BuildSkin(scene, item, parentFrame, boneParents, path);
    }
    return true;
}

u8 ColourByte(u32 colour, u32 shift) { return static_cast<u8>(colour >> shift); }

// The intensity that decides whether a light is made: its fixed intensity,
// or for a light with an intensity envelope the brightest the envelope makes
// it. The documented test takes the fixed intensity alone, which a light
// with an envelope does not have: it would never be made, and its envelope
// would light nothing.
f32 LightingIntensity(const SceneItem* item) {
    // A single envelope value does not count as an envelope. With values 0.2 and 0.8 the result is
    // 0.8 times 5, or 4. The search starts from 0, so an envelope that never rises above zero
    // gives 0.
    if (item->intensityCount < 2) return item->light->intensity;
    f32 brightest = 0.0f;
    for (u32 k = 0; k < item->intensityCount; ++k)
        if (item->intensityValues[k] > brightest) brightest = item->intensityValues[k];
    return brightest * SCENE_INTENSITY_SCALE;
}

}  // namespace

u32 Scene_Build(LwsScene* scene, FrameNode* parentFrame, u32 flags, const u32* boneParents) {
    // Widened to 32 bits because two 16-bit counts can add up to more than 65,535.
    const u32 total = u32{scene->itemCount} + scene->boneCount;
    // The table is zeroed, so after a failure, or when only frames are wanted, the unused slots
    // are null and Scene_Free passes over them.
    scene->frames = Scene_Resize<FrameNode*>(nullptr, 0, total);
    if (!scene->frames) return 0;
    if (!BuildItemNodes(scene, parentFrame, flags)) return 0;
    // Bones and skins need the item nodes in place. Lights are not made here; that is left to
    // Scene_CreateLights.
    if (!(flags & SCENE_LOAD_FRAMES_ONLY) && !BuildBones(scene, parentFrame, boneParents)) return 0;
    return 1;
}

LwsScene* Scene_CreateInstance(LwsScene* loaded, FrameNode* parentFrame) {
    if (!loaded || !loaded->frames) return nullptr;
    auto* instance = static_cast<LwsScene*>(BlockPool_Alloc(Scene_GetPool()));
    if (!instance) return nullptr;
    *instance = *loaded;
    // The copy still points at the loaded scene's lights and group neighbours. These are cleared
    // because lights are owned per record and the instance is not in the group yet.
    instance->lights = nullptr;
    instance->previousInGroup = instance->nextInGroup = nullptr;
    const u32 total = u32{loaded->itemCount} + loaded->boneCount;
    instance->frames = Scene_Resize<FrameNode*>(nullptr, 0, total);
    if (!instance->frames) {
        // The block goes straight back to the pool. Scene_Free would see no group neighbours and
        // free the shared data that the loaded scene still uses.
        BlockPool_Free(Scene_GetPool(), instance);
        return nullptr;
    }
    // Maps each source node to its slot, so that a parent node can be translated into the
    // instance's node in the same slot.
    std::unordered_map<const FrameNode*, u32> indexOf;
    for (u32 i = 0; i < total; ++i)
        if (loaded->frames[i]) indexOf[loaded->frames[i]] = i;
    char name[kNameCapacity];
    std::vector<u32> chain;
    for (u32 i = 0; i < total; ++i) {
        // The scene's own ancestors are made first, from the top down.
        chain.clear();
        // An item can hang on a bone, whose slot comes after all items, so slot order does not
        // guarantee parents first. If slot 1 hangs on slot 6, the chain is 1, 6 and is built
        // backwards: 6, then 1. The climb stops at a node already made or at a parent outside the
        // scene.
        for (u32 at = i; loaded->frames[at] && !instance->frames[at];) {
            chain.push_back(at);
            const auto parent = indexOf.find(FrameNode_GetParent(loaded->frames[at]));
            if (parent == indexOf.end()) break;
            at = parent->second;
        }
        for (size_t k = chain.size(); k-- > 0;) {
            const FrameNode* source = loaded->frames[chain[k]];
            const auto parent = indexOf.find(FrameNode_GetParent(source));
            FrameNode* node =
                FrameNode_Create(parent == indexOf.end() ? parentFrame : instance->frames[parent->second]);
            instance->frames[chain[k]] = node;
            if (!node) continue;
            Matrix4 local;
            FrameNode_GetMatrix(source, &local);
            FrameNode_SetMatrix(node, &local);
            if (FrameNode_GetName(source, name, sizeof(name))) FrameNode_SetName(node, name);
        }
    }
    // Meshes wait until every node exists, because binding the skin needs the instance's own bone
    // nodes.
    for (u32 i = 0; i < loaded->itemCount; ++i) {
        const SceneItem* item = &loaded->items[i];
        FrameNode* node = instance->frames[item->frameIndex];
        Mesh* mesh = item->kind == 0 ? FrameNode_GetMesh(loaded->frames[item->frameIndex]) : nullptr;
        if (!mesh || !node) continue;
        Mesh* own = Mesh_CreateInstance(mesh);
        Scene_BindInstanceSkin(loaded, instance, item, own);
        FrameNode_SetMesh(node, own);
    }
    // Lights are cloned only if the loaded scene already has some; otherwise instance->lights
    // stays null and Scene_CreateLights can still make them. Slot i belongs to item firstLight + i
    // in both records.
    if (loaded->lights) {
        instance->lights = Scene_Resize<Light*>(nullptr, 0, static_cast<u32>(loaded->lightCount));
        for (i32 i = 0; instance->lights && i < loaded->lightCount; ++i) {
            FrameNode* node = instance->frames[loaded->items[loaded->firstLight + i].frameIndex];
            if (loaded->lights[i] && node) instance->lights[i] = Light_Clone(loaded->lights[i], node);
        }
    }
    // Inserts the instance directly after the loaded scene: A, C becomes A, B, C. This is what
    // keeps the shared data alive until the last of them is freed. It is done after the early
    // returns, so a failed instance is never left in the list.
    instance->previousInGroup = loaded;
    instance->nextInGroup = loaded->nextInGroup;
    if (loaded->nextInGroup) loaded->nextInGroup->previousInGroup = instance;
    loaded->nextInGroup = instance;
    Scene_SetTime(instance, 0.0f);
    return instance;
}

void Scene_CreateLights(LwsScene* scene) {
    // Existing lights make this a no-op, so a second call does not create duplicates.
    if (!scene || scene->lights || scene->lightCount <= 0 || !scene->frames) return;
    scene->lights = Scene_Resize<Light*>(nullptr, 0, static_cast<u32>(scene->lightCount));
    if (!scene->lights) return;
    for (i32 i = 0; i < scene->lightCount; ++i) {
        const SceneItem* item = &scene->items[scene->firstLight + i];
        const SceneLightDef* def = item->light;
        if (!def) continue;
        u32 kind;
        switch (def->type) {
        case 0: kind = kLightDirectional; break;
        case 1: kind = kLightPoint; break;
        case 2: kind = kLightSoftSpot; break;
        // The slot stays null for an unsupported type, and the loops over lights check for that.
        default: continue;  // no engine light of this type
        }
        const f32 k = LightingIntensity(item) / 255.0f;
        const f32 r = ColourByte(def->colour, 16) * k, g = ColourByte(def->colour, 8) * k, b = ColourByte(def->colour, 0) * k;
        if (r == 0.0f || g == 0.0f || b == 0.0f) continue;
        Light* light = Light_Create(scene->frames[item->frameIndex], kind);
        if (!light) continue;
        Light_SetColour(light, ColourByte(def->colour, 16), ColourByte(def->colour, 8), ColourByte(def->colour, 0));
        if (def->range > 0.0f) Light_SetRadius(light, def->range);
        // Only spot lights have a cone; the definition holds degrees and the engine light is given
        // radians, so 90 becomes about 1.571.
        if (kind == kLightSpot || kind == kLightSoftSpot) Light_SetConeAngle(light, def->coneAngle * kDegreesToRadians);
        Light_SetIntensity(light, def->intensity);
        Light_SetMultiplier(light, 1.0f);
        scene->lights[i] = light;
    }
    Scene_EnableLights(scene, 1);
}

void Scene_EnableLights(LwsScene* scene, u32 on) {
    if (!scene || !scene->lights) return;
    for (i32 i = 0; i < scene->lightCount; ++i)
        if (scene->lights[i]) Light_SetOn(scene->lights[i], on);
}

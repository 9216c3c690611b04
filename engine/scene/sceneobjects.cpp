/*
 * Loads a scene just for its frame nodes, walks them under a temporary root and loads an object
 * description for each suitably named node. During the walk the current node is published in a
 * file-wide variable, which Object_PlaceAtSpawnFrame reads to position an object. The hook kept
 * beside it can take over a node before its description is loaded. After a load the variable is
 * null, so placing an object does nothing until a spawn frame is set again.
 */
#include "engine/scene/sceneobjects.h"

#include <cstdio>
#include <cstring>

#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/scene/scene.h"

namespace {

constexpr u32 kSkipNodeKind = 2;  // top byte of a node's flags from which it makes no object

struct SceneObjects {
    FrameNode* spawnFrame;
    SceneNodeHook hook;
};

SceneObjects g_sceneObjects{};

struct WalkContext {
    char folder[OBJECT_NAME_CAPACITY];
    ObjectPool* pool;
};

// The name is cut at its last underscore, so "Big_Cone_01" looks for "Big_Cone.cfg"; a name
// without one is passed over. The spawn frame is set before the hook runs, so the hook can place
// objects too.
u32 MakeNodeObject(FrameNode* node, void* arg) {
    const auto* walk = static_cast<const WalkContext*>(arg);
    g_sceneObjects.spawnFrame = node;
    FrameNode_UpdateWorld(node);
    if ((node->flags >> 24) >= kSkipNodeKind) return 0;
    char base[OBJECT_NAME_CAPACITY];
    if (!FrameNode_GetName(node, base, sizeof(base)) || !base[0]) return 0;
    char* cut = std::strrchr(base, '_');
    if (!cut) return 0;
    *cut = 0;
    if (g_sceneObjects.hook && g_sceneObjects.hook(node, base)) return 0;
    char configName[2 * OBJECT_NAME_CAPACITY + 8];
    std::snprintf(configName, sizeof(configName), "%s\\%s.cfg", walk->folder, base);
    FrameNode_SetOwner(node, ObjectDesc_Load(configName, nullptr, walk->pool));
    return 0;
}

}  // namespace

u32 Object_LoadSceneObjects(const char* sceneName, const char* folder, ObjectPool* pool) {
    WalkContext walk{};
    std::snprintf(walk.folder, sizeof(walk.folder), "%s", folder ? folder : "");
    const size_t length = std::strlen(walk.folder);
    // One trailing backslash is dropped because MakeNodeObject adds its own between folder and
    // name.
    if (length && walk.folder[length - 1] == '\\') walk.folder[length - 1] = 0;
    walk.pool = pool;
    FrameNode* root = FrameNode_Create(nullptr);
    if (!root) return 0;
    LwsScene* scene = Scene_Load(sceneName, root, SCENE_LOAD_FRAMES_ONLY);
    if (scene) {
        FrameNode_ForEach(root, MakeNodeObject, &walk);
        Scene_Free(scene);
    }
    // The nodes go with the scene: the game sets the spawn frame again
    // before it places objects by hand.
    g_sceneObjects.spawnFrame = nullptr;
    FrameNode_Destroy(root);
    return scene ? 1 : 0;
}

void Object_SetSceneNodeHook(SceneNodeHook hook) { g_sceneObjects.hook = hook; }

FrameNode* Object_GetSpawnFrame() { return g_sceneObjects.spawnFrame; }

void Object_SetSpawnFrame(FrameNode* frame) { g_sceneObjects.spawnFrame = frame; }

void Object_PlaceAtSpawnFrame(GameObject* object) {
    FrameNode* spawn = g_sceneObjects.spawnFrame;
    if (!object || !spawn) return;
    // The spawn frame's world matrix is refreshed before its position and axes are read.
    FrameNode_UpdateWorld(spawn);
    Vector3d position;
    Vector3d at;
    Vector3d up;
    FrameNode_GetWorldPosition(spawn, &position);
    FrameNode_GetWorldAxes(spawn, &at, &up);
    FrameNode_SetWorldPosition(object->frame, &position);
    FrameNode_SetWorldOrientation(object->frame, &at, &up);
    FrameNode_UpdateWorld(object->frame);
    Object_RefreshPhysics(object, OBJECT_REFRESH_ALL);
}

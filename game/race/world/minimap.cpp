/*
 * Builds, updates and frees a small 3D map view with its own camera. The map scene and the icon
 * meshes sit in one static record shared by all minimaps, which has to be loaded before an
 * instance can be created. Each update chooses a camera position and target, poses the camera's
 * node pair, hangs icons at the blips and, if the map is shown, renders it. The zoom worked out in
 * one update sets the camera distance in the next.
 */
#include "game/race/world/minimap.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/draw/camera.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "game/race/world/hud_internal.h"

namespace {

constexpr u32 MAX_ICON_MESHES = 16;
// The minimap has a key of its own, Home: the pad's action 13 changes the
// kart's weapon.
constexpr u16 KEY_MINIMAP = 199;

struct MiniMapLevel {
    // Set by the presence of "MeshCount", not by the scene, so a level can have a minimap with
    // icons but no map scene.
    u32 loaded;
    LwsScene* scene;
    u32 meshCount;
    // Indexed by a blip's icon number. An entry stays null if its key is missing, and PlaceIcons
    // passes over blips that ask for it.
    Mesh* meshes[MAX_ICON_MESHES];
};

MiniMapLevel gLevel = {};

Vector3d ReadVector(ConfigFile* cfg, const char* key, u32* found) {
    f32 v[3] = {0.0f, 0.0f, 0.0f};
    *found = Cfg_GetVector3(cfg, key, v);
    return {v[0], v[1], v[2]};
}

// The camera's node: the root's first child stands at the camera's pose and
// its own child undoes it, so that the map and the icons below keep their
// world places while the camera is placed at the posed node. (The root,
// still at the origin, keeps the posed node's world matrix current.)
void PlaceCamera(MiniMap* m, const Vector3d* position, const Vector3d* target) {
    Vector3d at;
    Vector3d_Sub(&at, target, position);
    // With position and target at the same point there is no direction to normalise, so the camera
    // looks along +z.
    if (Vector3d_LengthSquared(&at) == 0.0f) at = {0.0f, 0.0f, 1.0f};
    Vector3d_Normalize(&at);
    Vector3d up = {0.0f, 1.0f, 0.0f};
    // Looking almost straight up or down, within about 2.6 degrees, the view direction is nearly
    // parallel to the y axis and gives no usable up vector with it; the z axis takes its place.
    if (std::fabs(at.y) > 0.999f) up = {0.0f, 0.0f, 1.0f};
    Matrix4 pose, undo;
    Matrix4_FromAtUp(&pose, position, &at, &up);
    Matrix4_InvertAffine(&undo, &pose);
    FrameNode_SetMatrix(m->children[0], &pose);
    FrameNode_SetMatrix(m->children[1], &undo);
}

void PlaceIcons(MiniMap* m, const HudBlip* blips, u32 blipCount) {
    // Both sets come off: last frame's icons would show a frame late.
    for (auto& each : m->icons)
        for (FrameNode* icon : each) FrameNode_Attach(icon, nullptr);
    // The two sets take turns: the flip at the end hands the other one to the next frame.
    FrameNode** set = m->icons[m->set];
    u32 used = 0;
    // Runs from the last blip to the first, so when more than 64 can be shown the earliest ones
    // are left out. A skipped blip uses up no icon, because the counter only moves after the
    // tests.
    for (u32 b = blipCount; b-- > 0 && used < MINIMAP_ICONS;) {
        const HudBlip& blip = blips[b];
        if (blip.node == nullptr || blip.icon >= gLevel.meshCount || gLevel.meshes[blip.icon] == nullptr) continue;
        FrameNode* icon = set[used++];
        FrameNode_SetMesh(icon, gLevel.meshes[blip.icon]);
        // Below the undoing node a local matrix equals a world matrix, which is why the blip's
        // world pose can be set on the icon directly.
        FrameNode_Attach(icon, m->children[1]);
        Matrix4 pose;
        FrameNode_GetWorldMatrix(blip.node, &pose);
        // Row 3 holds the translation. With a height of 50 and a sequence of 2, a blip at y 10
        // gets its icon at y 62; the sequence separates icons that would otherwise lie at one
        // height.
        pose.m[3][1] += m->iconHeight + blip.sequence;
        FrameNode_SetMatrix(icon, &pose);
    }
    m->set ^= 1;
}

}  // namespace

// The previous level's data goes first, so calling this with null simply unloads it.
void MiniMap_LoadLevelData(ConfigFile* cfg) {
    MiniMap_FreeLevelData();
    if (cfg == nullptr) return;
    Cfg_SetSection(cfg, "MiniMap");
    Cfg_SetSubSection(cfg, nullptr);
    char name[256];
    if (Cfg_GetString(cfg, "Lws", name, sizeof(name))) gLevel.scene = Scene_Load(name, nullptr, 0);
    i32 count = 0;
    if (Cfg_GetInt(cfg, "MeshCount", &count)) {
        gLevel.loaded = 1;
        // The mesh load flag is global state: it is saved, cleared for the icon meshes, and put
        // back for later loads.
        const u32 flag = Mesh_GetLoadFlag();
        Mesh_SetLoadFlag(0);
        // The sign is tested before the cast, since a negative count would turn into a huge one.
        // -3 gives 0 meshes and 40 gives 16.
        gLevel.meshCount = count < 0 ? 0 : (static_cast<u32>(count) > MAX_ICON_MESHES ? MAX_ICON_MESHES : count);
        for (u32 i = 0; i < gLevel.meshCount; ++i) {
            char key[16];
            std::snprintf(key, sizeof(key), "Mesh%u", i);
            if (Cfg_GetString(cfg, key, name, sizeof(name))) gLevel.meshes[i] = Mesh_Load(name, 0);
        }
        Mesh_SetLoadFlag(flag);
    }
    Cfg_SetSection(cfg, nullptr);
}

void MiniMap_FreeLevelData() {
    Scene_Release(&gLevel.scene);
    for (Mesh*& mesh : gLevel.meshes) Mesh_DestroyAndClear(&mesh);
    gLevel = {};
}

u32 MiniMap_IsLoaded() { return gLevel.loaded; }

u32 MiniMap_Create(MiniMap* m, ConfigFile* cfg) {
    *m = {};
    // On failure the record is left zeroed, with active at 0, so updating, drawing or destroying
    // it does nothing.
    if (!gLevel.loaded || !Cfg_GetVector2(cfg, "Position", m->position)) return 0;
    Cfg_GetVector2(cfg, "Dimension", m->dimension);
    Cfg_GetBool(cfg, "TargetRelative", &m->targetRelative);
    Cfg_GetFloat(cfg, "IconHeight", &m->iconHeight);
    Cfg_GetInt(cfg, "ShowViewport", &m->showViewport);
    MiniMapCamera& v = m->view;
    Cfg_GetFloat(cfg, "DistanceScaler", &v.distanceScaler);
    Cfg_GetFloat(cfg, "CameraDistance", &v.cameraDistance);
    u32 found = 0;
    v.offset = ReadVector(cfg, "CameraOffset", &found);
    Vector3d_Normalize(&v.offset);
    // Giving the key is itself the switch: the found flag is stored as the lock.
    v.lockedPosition = ReadVector(cfg, "LockCameraPos", &v.lockPosition);
    v.lockedTarget = ReadVector(cfg, "LockCameraTarget", &v.lockTarget);
    u32 noSceneCamera = 0;
    Cfg_GetBool(cfg, "DisableSceneCamera", &noSceneCamera);

    m->scale = 1.0f;
    // A chain of four nodes: root, posed node, undoing node, scene. The icons join the scene below
    // the undoing node when they are placed.
    m->root = FrameNode_Create(nullptr);
    m->children[0] = FrameNode_Create(m->root);
    m->children[1] = FrameNode_Create(m->children[0]);
    m->sceneFrame = FrameNode_Create(m->children[1]);
    if (gLevel.scene) m->scene = Scene_CreateInstance(gLevel.scene, m->sceneFrame);
    for (auto& set : m->icons)
        for (FrameNode*& icon : set) icon = FrameNode_Create(nullptr);
    // "Position" is the centre of the view in 640 x 480 units, while the camera takes its corner
    // and size as fractions of the screen. A centre x of 560 with a width of 120 gives a left edge
    // of 500 / 640 = 0.78 and a width of 0.1875.
    v.camera = Camera_CreateScaled((m->position[0] - m->dimension[0] * 0.5f) / 640.0f,
                                   (m->position[1] - m->dimension[1] * 0.5f) / 480.0f, m->dimension[0] / 640.0f,
                                   m->dimension[1] / 480.0f, 0.01f, 5000.0f);
    Camera_SetAspect(v.camera, 1.0f, 1.0f);  // square pixels
    f32 fov = 0.0f;
    FrameNode* sceneCamera = !noSceneCamera && m->scene ? Scene_GetCamera(m->scene, 0, &fov) : nullptr;
    if (sceneCamera) {
        // The scene camera's pose is read once, here. MiniMap_Update uses these stored values and
        // does not follow later movement of that node.
        v.hasSceneCamera = 1;
        FrameNode_GetWorldPosition(sceneCamera, &v.scenePosition);
        FrameNode_GetWorldAxes(sceneCamera, &v.sceneAt, &v.sceneUp);
        Camera_SetFov(v.camera, fov * 0.5f);
    }
    const Colour kBackdrop = Colour_MakeARGB(140, 12, 20, 40);
    if (m->showViewport) m->backdrop = Image_Create(&kBackdrop, 8, 8);
    m->shown = 1;
    m->active = 1;
    return 1;
}

void MiniMap_Destroy(MiniMap* m) {
    if (!m->active) return;
    // The icon meshes belong to the level data, so each node lets go of its mesh before it is
    // destroyed.
    for (auto& set : m->icons)
        for (FrameNode*& icon : set) {
            FrameNode_Attach(icon, nullptr);
            FrameNode_SetMesh(icon, nullptr);
            FrameNode_Destroy(icon);
            icon = nullptr;
        }
    Camera_DestroyAndClear(&m->view.camera);
    Image_Destroy(m->backdrop);
    Scene_Release(&m->scene);
    // Children before their parents, and only after the scene below sceneFrame has been released.
    for (FrameNode* node : {m->sceneFrame, m->children[1], m->children[0], m->root}) FrameNode_Destroy(node);
    *m = {};
}

f32 MiniMap_ZoomFor(const Vector3d* followed, const HudBlip* blips, u32 blipCount) {
    f32 farthest = -1.0f;
    Vector3d offset = {};
    for (u32 i = 0; i < blipCount; ++i) {
        if (blips[i].kind != 1 || blips[i].node == nullptr) continue;
        Vector3d at, d;
        FrameNode_GetWorldPosition(blips[i].node, &at);
        Vector3d_Sub(&d, &at, followed);
        const f32 distance = Vector3d_LengthSquared(&d);
        if (distance > farthest) {
            farthest = distance;
            offset = d;
        }
    }
    // Squared distances are never negative, so the starting -1 survives only if no blip of kind 1
    // with a node was found.
    if (farthest < 0.0f) return 0.0f;
    // Distance along z counts one and a half times, and the result has a floor of 300 before
    // scaling. An offset of x 200, z 300 gives 450 and a zoom of 1260; x 100, z 100 gives 150,
    // raised to 300, and a zoom of 840.
    f32 m = std::fmax(std::fabs(offset.x), std::fabs(offset.z * 1.5f));
    if (m < 550.0f && m < 300.0f) m = 300.0f;
    return m * 2.8f;
}

void MiniMap_Update(MiniMap* m, const HudBlip* blips, u32 blipCount) {
    if (!gLevel.loaded || !m->active) return;
    InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    if (keyboard && Input_IsPressed(keyboard, KEY_MINIMAP)) m->shown ^= 1;

    const MiniMapCamera& v = m->view;
    Vector3d position, target = m->followed;
    // The scene's camera comes first, then a locked position, then the free camera. Locked values
    // are offsets from the followed point, and a locked target only counts together with a locked
    // position.
    if (v.hasSceneCamera) {
        position = v.scenePosition;
        Vector3d_Add(&target, &v.scenePosition, &v.sceneAt);
    } else if (v.lockPosition) {
        Vector3d_Add(&position, &v.lockedPosition, &m->followed);
        if (v.lockTarget) Vector3d_Add(&target, &v.lockedTarget, &m->followed);
    } else {
        // The zoom of the previous update replaces the configured distance once it exceeds 1. With
        // a scale of 1, a scaler of 200 and a zoom of 840 the camera stands 1040 away.
        const f32 distance = m->scale * v.distanceScaler + (m->zoom > 1.0f ? m->zoom : v.cameraDistance);
        Vector3d offset = v.offset;
        if (m->targetRelative && m->followedNode) {
            Vector3d at, up;
            FrameNode_GetWorldAxes(m->followedNode, &at, &up);
            const Vector3d yAxis = {0.0f, 1.0f, 0.0f};
            // Turning the offset by the node's heading keeps the camera on the same side of it as
            // it turns.
            Vector3d_RotateAxisAngle(&offset, &offset, &yAxis, Vector3d_Heading(&at));
        }
        Vector3d_Scale(&offset, &offset, distance);
        Vector3d_Add(&position, &m->followed, &offset);
    }
    PlaceCamera(m, &position, &target);

    // Computed after the camera is placed, so it takes effect in the next update. A hidden map
    // resets it to 0, and the first update after it reappears uses the configured distance.
    m->zoom = m->shown ? MiniMap_ZoomFor(&m->followed, blips, blipCount) : 0.0f;
    PlaceIcons(m, blips, blipCount);
    if (!m->shown) return;
    Camera_Clear(v.camera, 0, 1);
    Camera_RenderWorld(v.camera, Camera_GetWorld(), m->children[0], 1);
}

void MiniMap_DrawBackdrop(const MiniMap* m) {
    if (!m->active || !m->shown || m->backdrop == nullptr) return;
    // "Position" is the centre, but the rectangle begins at its top left corner.
    const f32 rect[4] = {m->position[0] - m->dimension[0] * 0.5f, m->position[1] - m->dimension[1] * 0.5f,
                         m->dimension[0], m->dimension[1]};
    Image_Draw(m->backdrop, 0, rect, 0);
}
